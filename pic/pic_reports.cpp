/*
 * Packs the host's PIC commands into report buffers, unpacks the replies and formats them as log
 * lines. Nothing here keeps state or does I/O, so the order lies with the caller: a programming
 * header, then the data report it announces, then that report's reply. The packing functions get
 * no buffer length, so the caller must size the report for the words it passes.
 */
#include "pic/pic_reports.h"

#include <algorithm>
#include <cstdio>

namespace tavlo {

void PackReadCommand(uint8_t* report, uint16_t address) {
    report[1] = kPicReadCommand;
    report[2] = static_cast<uint8_t>(address);
    report[3] = static_cast<uint8_t>(address >> 8);
}

void PackEraseCommand(uint8_t* report) {
    report[1] = kPicEraseCommand;
}

void PackProgramHeader(uint8_t* report, uint32_t dataWords, bool typeA) {
    report[1] = kPicProgramCommand;
    // The count includes the address word, so 31 data words go out as 32. Zero stays 0, since 1
    // would announce a data report holding only an address.
    report[2] = dataWords ? static_cast<uint8_t>(dataWords + 1) : 0;
    report[3] = typeA ? 1 : 0;
}

void PackDataReport(uint8_t* report, uint16_t address, const uint16_t* words, uint32_t count) {
    report[1] = static_cast<uint8_t>(address);
    report[2] = static_cast<uint8_t>(address >> 8);
    for (uint32_t k = 0; k < count; ++k) {
        report[3 + 2 * k] = static_cast<uint8_t>(words[k]);
        report[4 + 2 * k] = static_cast<uint8_t>(words[k] >> 8);
    }
}

uint32_t HexWordsPerReport(uint32_t outputReportLength) {
    // Tested first because the unsigned subtraction below would wrap to a huge count.
    if (outputReportLength < 3) {
        return 0;
    }
    // A 65-byte report gives (65 - 3) / 2 = 31 words; the cap first cuts at 69 bytes.
    return std::min(kPicMaxWordsPerReport, (outputReportLength - 3) / 2);
}

uint16_t ReportWord(const uint8_t* report, unsigned lowByte) {
    return static_cast<uint16_t>(report[lowByte] | report[lowByte + 1] << 8);
}

std::array<uint16_t, 4> ReadReplyWords(const uint8_t* reply) {
    std::array<uint16_t, 4> words{};
    for (unsigned i = 0; i < words.size(); ++i) {
        words[i] = ReportWord(reply, 1 + 2 * i);
    }
    return words;
}

RecordReply RecordReplyOf(const uint8_t* reply) {
    return {ReportWord(reply, 1), ReportWord(reply, 3), ReportWord(reply, 5)};
}

void PresetRefusedStatus(uint8_t* reply) {
    reply[1] = 1;
}

uint16_t NextReadAddress(uint16_t address) {
    // The 16-bit subtraction tests both ends of the range at once: 0x1FFC gives 0 and restarts,
    // while 0x1FFB wraps to 0xFFFF and walks on.
    if (static_cast<uint16_t>(address - (kPicConfigBase - kPicReadWords)) < kPicReadWords) {
        return 0;
    }
    return static_cast<uint16_t>(address + kPicReadWords);
}

std::string FormatReadLine(uint16_t address, const uint16_t words[4]) {
    char line[32];
    std::snprintf(line, sizeof line, "%04X : %04X %04X %04X %04X", address, words[0], words[1],
                  words[2], words[3]);
    return line;
}

std::string FormatRecordLine(int64_t micros, uint32_t address, uint16_t replyWord3,
                             uint16_t replyWord5, uint32_t count) {
    char line[64];
    std::snprintf(line, sizeof line, "%lld %04x %04x %04x %04x", static_cast<long long>(micros),
                  address & 0xFFFFu, replyWord3, replyWord5, count);
    return line;
}

}  // namespace tavlo
