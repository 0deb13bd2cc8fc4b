#pragma once
// The whole HEX file checked once before anything is sent to the boot loader, so
// that a damaged or unsuitable file is refused up front instead of being half
// programmed. It refuses bad digits, short lines, wrong checksums, unknown
// record types, half words, addresses beyond the boot loader's 16-bit word
// addresses, damaged lines, two records that give one word different values,
// and every line that is a record in disguise: hexadecimal digits only, a
// record whose ':' became another character, a record behind a byte-order mark
// that is not the file's first. The only lines passed over are those that are
// plainly not records (comments, blank lines), and they are counted.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pic/hex_line_input.h"
#include "pic/hex_record.h"
#include "pic/pic_memory_map.h"

namespace tavlo {

enum class HexCheckReason {
    None,
    CannotOpen,
    ReadError,
    NoRecord,    // no line is a record (not a HEX file at all)
    MissingEnd,  // no end-of-file record: the file may have been cut short
    BadDigit,
    TooShort,
    TrailingText,
    BadChecksum,
    UnknownType,
    OddByteCount,  // a data record that ends with half a word
    OddAddress,    // a data record that begins with half a word
    ExtendedAddressOutOfRange,
    EndWithData,
    BadLength,            // an address record with the wrong number of bytes
    ControlCharacter,     // NUL or another control character: a damaged line
    ConflictingValue,     // a word given another value than an earlier record gave it
    NotRegularFile,       // a FIFO, a device, a directory: could block or never end
    TooLarge,             // above kHexMaxFileBytes
    OutsideMemory,        // a word the PIC does not have (`word`)
    DataEeprom,           // a word where PIC tools put data EEPROM (`word`)
    NoWords,              // records, but not one data word: nothing to program or compare
    MissingColon,         // only hexadecimal digits, a good record once ':' is put before them
    AfterEnd,             // a record after the end-of-file record
    HexDigitsOnly,        // only hexadecimal digits, but no good record even with ':' before them
    ColonReplaced,        // a record once its first character (`lookalike`) is taken for ':'
    BehindByteOrderMark,  // a record behind a byte-order mark that does not begin the file
};

struct HexCheckResult {
    HexCheckResult() = default;
    HexCheckResult(HexCheckReason why, uint64_t lineNumber = 0) : reason(why), line(lineNumber) {}

    HexCheckReason reason = HexCheckReason::None;
    uint64_t line = 0;  // 1-based; 0 when the reason concerns the whole file
    // ConflictingValue: the word, and the earlier line that gave it its first value.
    // OutsideMemory, DataEeprom: the first word of the line that is not taken.
    uint32_t word = 0;
    uint64_t otherLine = 0;
    std::string path;  // the file checked, when the check was given a path
    // ColonReplaced: the character that stands where the ':' belongs, as the
    // file has it (one UTF-8 character, or one byte that is none).
    std::string lookalike;

    bool Ok() const { return reason == HexCheckReason::None; }
};

// The verdict on one line; None for a good record and for a line that is
// plainly not one (blank, or a comment that no record hides in).
HexCheckReason CheckHexLine(const char* text, std::size_t length);

// The whole-file check fed one line at a time, for callers that read the file
// themselves (HexLineInput::ReadWholeLine). Remembers which line gave each word
// its value, in a table of every 16-bit word address: bounded, however long the
// file.
class HexFileCheck {
public:
    // `picWordsOnly`: the file is meant for the PIC. Words outside the memory
    // the utility reads and backs up (program memory, ID words, configuration
    // word) refuse it, and so does a file without a single data word (a write
    // would erase the PIC and program nothing).
    explicit HexFileCheck(bool picWordsOnly = true);
    ~HexFileCheck();
    HexFileCheck(const HexFileCheck&) = delete;
    HexFileCheck& operator=(const HexFileCheck&) = delete;

    // The verdict on the next piece; `complete` as HexLineInput gives it. Line
    // numbers are the file's: the pieces of a long line count once. Give every
    // line whole (complete), or a record can hide in the second piece of a
    // long comment.
    HexCheckResult Piece(const char* text, std::size_t length, bool complete);
    // After the last piece: the verdict on the file as a whole.
    HexCheckResult Finish() const;
    // The last piece as a record, and the file line it stands on: a piece the
    // check passed whose record is data is a record of the image (LoadHexImage).
    const HexRecord& LastRecord() const { return m_record; }
    uint64_t LineNumber() const { return m_lineNumber; }
    // The lines passed over as plainly not records, blank lines aside, in order.
    const std::vector<uint64_t>& PassedOver() const { return m_passedOver; }

private:
    // The words' values and the lines that gave them (0: not given yet), made at
    // the first data record.
    struct WordTable;
    std::unique_ptr<WordTable> m_words;
    std::vector<uint64_t> m_passedOver;
    HexRecord m_record;
    uint64_t m_lineNumber = 0;
    bool m_startsLine = true;
    bool m_anyRecord = false;
    bool m_endSeen = false;
    bool m_anyWord = false;
    bool m_picWordsOnly = true;
};

// Opens `path` without blocking and checks it; anything but a regular file is
// refused (NotRegularFile). The result carries `path`.
HexCheckResult CheckHexFile(const std::string& path);
// Checks `file` from where it stands to its end; the caller keeps it open.
HexCheckResult CheckHexStream(std::FILE* file, bool picWordsOnly = true);
// Checks a file's content already in memory.
HexCheckResult CheckHexText(std::string_view text, bool picWordsOnly = true);

// The reason in French, lower case and without a final stop.
const char* HexCheckReasonText(HexCheckReason reason);
// What is wrong with the one word a refusal names, after "le mot 0x…"; empty
// when the reason names no word.
std::string HexWordFaultText(const HexCheckResult& result);

// The character that took a ':''s place as a message shows it: between `open`
// and `close`, or after `bytePrefix` in hexadecimal for a control character or
// a byte that begins no UTF-8 character.
std::string LookalikeText(const std::string& lookalike, const char* open, const char* close,
                          const char* bytePrefix);

// Why a file that OpenRegularFile would not open is refused.
HexCheckReason OpenRefusalReason(HexOpenError error);
// The text of the box that refuses the file, e.g.
// "Fichier HEX refusé.\r\n\r\nLigne 12 : somme de contrôle incorrecte.", naming
// both lines of a conflict and the path of a file that is not a regular file.
std::string HexCheckMessage(const HexCheckResult& result);

}  // namespace tavlo
