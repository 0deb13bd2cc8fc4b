#pragma once
// The PIC boot loader's report layouts, the Read PIC walk and the texts its
// replies are logged as. Works on report buffers the caller owns; bytes a
// layout does not name are left as they are (the boot loader never looks at
// them, and the wire has always carried what the buffer last held).

#include <array>
#include <cstdint>
#include <string>

#include "pic/pic_memory_map.h"

namespace tavlo {

inline constexpr uint8_t kPicReadCommand = 0x72;     // 'r'
inline constexpr uint8_t kPicEraseCommand = 0x77;    // 'w'
inline constexpr uint8_t kPicProgramCommand = 0x52;  // 'R'

// Words one read command returns.
inline constexpr uint32_t kPicReadWords = 4;
// The most words one data report carries, however long the board's reports are.
inline constexpr uint32_t kPicMaxWordsPerReport = 32;

// Read command: byte 1 'r', bytes 2-3 the word address, low byte first.
void PackReadCommand(uint8_t* report, uint16_t address);
// Erase command: byte 1 'w' only; bytes 2-3 keep what the read before left (0).
void PackEraseCommand(uint8_t* report);
// Programming header: byte 1 'R', byte 2 the words of the data report that
// follows (the address word included, kept to 8 bits; 0 ends programming),
// byte 3 the type-A flag.
void PackProgramHeader(uint8_t* report, uint32_t dataWords, bool typeA);
// Data report: bytes 1-2 the word address, then each word low byte first.
void PackDataReport(uint8_t* report, uint16_t address, const uint16_t* words, uint32_t count);

// The most data words a data report of `outputReportLength` bytes (report id
// byte included) carries after the id and the word address, capped at
// kPicMaxWordsPerReport. 0 when the report is too short to carry one.
uint32_t HexWordsPerReport(uint32_t outputReportLength);

// The 16-bit word whose low byte is report[lowByte].
uint16_t ReportWord(const uint8_t* report, unsigned lowByte);

// A read reply: the four words from byte 1 on.
std::array<uint16_t, 4> ReadReplyWords(const uint8_t* reply);
// A data report's reply: the status at bytes 1-2 (0: programmed), and the words
// at bytes 3-4 and 5-6 that the record line logs.
struct RecordReply {
    uint16_t status = 0;
    uint16_t word3 = 0;
    uint16_t word5 = 0;
};
RecordReply RecordReplyOf(const uint8_t* reply);
// Sets the reply's status to a refusal (1) before the exchange, so a reply that
// never comes does not read as programmed.
void PresetRefusedStatus(uint8_t* reply);

// Where Read PIC goes after reading four words at `address`: four words on,
// except that past the last program words (0x1FFC..0x1FFF) and past the end of
// the 16-bit range the walk starts again at 0.
uint16_t NextReadAddress(uint16_t address);

// "%04X : %04X %04X %04X %04X": a read's address and its four words.
std::string FormatReadLine(uint16_t address, const uint16_t words[4]);
// "%lld %04x %04x %04x %04x": a programmed piece's duration, word address
// (low 16 bits), the reply words at bytes 3-4 and 5-6, and its word count.
std::string FormatRecordLine(int64_t micros, uint32_t address, uint16_t replyWord3,
                             uint16_t replyWord5, uint32_t count);

}  // namespace tavlo
