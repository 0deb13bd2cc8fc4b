#include "pic/hex_check.h"

#include <algorithm>
#include <cstdio>

#include "pic/hex_line_input.h"
#include "pic/pic_memory_map.h"

namespace tavlo {
namespace {

HexCheckReason CheckRecord(const HexRecord& record) {
    switch (record.error) {
        case HexLineError::None:
            break;
        case HexLineError::NotARecord:
            return HexCheckReason::None;
        case HexLineError::BadDigit:
            return HexCheckReason::BadDigit;
        case HexLineError::TooShort:
            return HexCheckReason::TooShort;
        case HexLineError::TrailingText:
            return HexCheckReason::TrailingText;
    }
    if (!record.checksumOk) {
        return HexCheckReason::BadChecksum;
    }
    switch (record.recordType) {
        case kHexData:
            // The boot loader takes whole words; a byte count of 1 would even end
            // the data early and still report success.
            if (record.byteCount % 2 != 0) {
                return HexCheckReason::OddByteCount;
            }
            if (record.addressLow % 2 != 0) {
                return HexCheckReason::OddAddress;
            }
            return HexCheckReason::None;
        case kHexEndOfFile:
            return record.byteCount == 0 ? HexCheckReason::None : HexCheckReason::EndWithData;
        case kHexExtendedSegment:
        case kHexExtendedLinear:
            if (record.byteCount != 2) {
                return HexCheckReason::BadLength;
            }
            return (record.data[0] | record.data[1]) == 0
                       ? HexCheckReason::None
                       : HexCheckReason::ExtendedAddressOutOfRange;
        case kHexStartSegment:
        case kHexStartLinear:
            return record.byteCount == 4 ? HexCheckReason::None : HexCheckReason::BadLength;
        default:
            return HexCheckReason::UnknownType;
    }
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

bool AllHexDigits(const char* text, std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end; ++i) {
        if (!IsHexDigit(text[i])) {
            return false;
        }
    }
    return true;
}

// The longest record line with its colon: 1 + 2 x (4 + 255 + 1) characters.
constexpr std::size_t kLongestRecord = 1 + 2 * (4 + kHexMaxDataBytes + 1);

// Whether ':' followed by the hexadecimal digits text[begin, end) reads as a
// record of the right length (whatever its checksum); `good` says whether it
// is a good one as well.
bool DigitsMakeARecord(const char* text, std::size_t begin, std::size_t end, bool* good = nullptr) {
    if (end - begin + 1 > kLongestRecord || !AllHexDigits(text, begin, end)) {
        return false;
    }
    char withColon[kLongestRecord];
    withColon[0] = ':';
    std::copy(text + begin, text + end, withColon + 1);
    HexRecord record;
    ParseHexLine(withColon, end - begin + 1, record);
    if (good != nullptr) {
        *good = record.error == HexLineError::None && CheckRecord(record) == HexCheckReason::None;
    }
    return record.error == HexLineError::None;
}

// How many bytes the UTF-8 character at `text` takes (1 for a byte that begins
// none, so that a stray byte is shown alone).
std::size_t CharacterLength(const char* text, std::size_t length) {
    const auto lead = static_cast<unsigned char>(text[0]);
    const std::size_t size = lead < 0xC2   ? 1
                             : lead < 0xE0 ? 2
                             : lead < 0xF0 ? 3
                             : lead < 0xF5 ? 4
                                           : 1;
    if (size > length) {
        return 1;
    }
    for (std::size_t i = 1; i < size; ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            return 1;
        }
    }
    return size;
}

// A line that is no record as it stands but is one in disguise, which passed
// over would leave its words out: hexadecimal digits only (a record whose ':'
// was lost, or a damaged one), a record whose first character stands where
// its ':' belongs (';' or 'X' for ':'), a record behind a byte-order mark
// (blanks before or after it aside). None for a line that is plainly not a
// record. `lookalike` gets the character that took the ':''s place.
HexCheckReason Disguise(const char* text, std::size_t length, std::string* lookalike) {
    std::size_t begin = 0;
    while (begin < length && IsBlank(text[begin])) {
        ++begin;
    }
    std::size_t end = length;
    while (end > begin &&
           (IsBlank(text[end - 1]) || text[end - 1] == '\r' || text[end - 1] == '\n')) {
        --end;
    }
    if (begin == end) {
        return HexCheckReason::None;
    }
    if (AllHexDigits(text, begin, end)) {
        bool good = false;
        return DigitsMakeARecord(text, begin, end, &good) && good ? HexCheckReason::MissingColon
                                                                  : HexCheckReason::HexDigitsOnly;
    }
    std::size_t first = begin;
    bool marked = false;
    for (std::size_t mark; (mark = ByteOrderMarkLength(text + first, end - first)) > 0;) {
        marked = true;
        first += mark;
        while (first < end && IsBlank(text[first])) {
            ++first;
        }
    }
    if (marked && first < end && text[first] == ':') {
        return HexCheckReason::BehindByteOrderMark;
    }
    const std::size_t size = CharacterLength(text + first, end - first);
    if (first + size < end && DigitsMakeARecord(text, first + size, end)) {
        if (lookalike != nullptr) {
            lookalike->assign(text + first, size);
        }
        return HexCheckReason::ColonReplaced;
    }
    return HexCheckReason::None;
}

// The verdict on one piece without regard to the rest of the file. A good
// record holds no control character (its blanks and terminator are allowed), so
// only lines that are not good records are searched for one.
HexCheckReason CheckPiece(const char* text, std::size_t length, HexRecord& record,
                          std::string* lookalike = nullptr) {
    ParseHexLine(text, length, record);
    const HexCheckReason reason = CheckRecord(record);
    if (record.error != HexLineError::None && HasControlCharacter(text, length)) {
        return HexCheckReason::ControlCharacter;
    }
    if (record.error == HexLineError::NotARecord) {
        return Disguise(text, length, lookalike);
    }
    return reason;
}

bool IsBlankLine(const char* text, std::size_t length) {
    for (std::size_t i = 0; i < length; ++i) {
        if (!IsBlank(text[i]) && text[i] != '\r' && text[i] != '\n') {
            return false;
        }
    }
    return true;
}

}  // namespace

HexCheckReason CheckHexLine(const char* text, std::size_t length) {
    HexRecord record;
    return CheckPiece(text, length, record);
}

// Word addresses are 16 bits wide on the wire; a record at the top of the byte
// range reaches a little past 0x7FFF words, still inside the table.
struct HexFileCheck::WordTable {
    static constexpr std::size_t kWords = 0x10000;
    uint16_t value[kWords] = {};
    uint64_t line[kWords] = {};
};

HexFileCheck::HexFileCheck(bool picWordsOnly) : m_picWordsOnly(picWordsOnly) {}
HexFileCheck::~HexFileCheck() = default;

HexCheckResult HexFileCheck::Piece(const char* text, std::size_t length, bool complete) {
    // Every piece of a line is checked as a line of its own, as HexLineInput
    // delivers it; the number given is the line of the file it stands on.
    const bool fileStart = m_lineNumber == 0;
    if (m_startsLine) {
        ++m_lineNumber;
    }
    m_startsLine = complete;
    if (fileStart) {
        const std::size_t mark = ByteOrderMarkLength(text, length);
        text += mark;
        length -= mark;
    }
    std::string lookalike;
    const HexCheckReason reason = CheckPiece(text, length, m_record, &lookalike);
    if (reason != HexCheckReason::None) {
        HexCheckResult result{reason, m_lineNumber};
        result.lookalike = std::move(lookalike);
        return result;
    }
    if (m_record.error == HexLineError::NotARecord) {
        if (!IsBlankLine(text, length) &&
            (m_passedOver.empty() || m_passedOver.back() != m_lineNumber)) {
            m_passedOver.push_back(m_lineNumber);
        }
        return {};
    }
    if (m_endSeen) {
        // Whatever follows the end record would never be programmed: refused.
        return {HexCheckReason::AfterEnd, m_lineNumber};
    }
    m_anyRecord = true;
    m_endSeen = m_record.recordType == kHexEndOfFile;
    if (m_record.recordType != kHexData || m_record.byteCount == 0) {
        return {};
    }
    if (!m_words) {
        m_words = std::make_unique<WordTable>();
    }
    // Programmed in file order, the later value would silently win over the
    // earlier; which one the operator meant, only the operator knows.
    const uint32_t first = m_record.Address() / 2u;
    // A word the PIC lacks would be refused by the boot loader in the middle of
    // the run, after the records before it were programmed.
    for (uint32_t i = 0; m_picWordsOnly && i < m_record.byteCount / 2u; ++i) {
        const uint32_t word = first + i;
        if (!IsBackupWord(word)) {
            HexCheckResult result{word >= kDataEepromFirstWord && word <= kDataEepromLastWord
                                      ? HexCheckReason::DataEeprom
                                      : HexCheckReason::OutsideMemory,
                                  m_lineNumber};
            result.word = word;
            return result;
        }
    }
    m_anyWord = true;
    for (uint32_t i = 0; i < m_record.byteCount / 2u; ++i) {
        const uint32_t word = first + i;
        const auto value =
            static_cast<uint16_t>(m_record.data[2 * i] | m_record.data[2 * i + 1] << 8);
        uint64_t& given = m_words->line[word];
        if (given == 0) {
            given = m_lineNumber;
            m_words->value[word] = value;
        } else if (m_words->value[word] != value) {
            HexCheckResult result{HexCheckReason::ConflictingValue, m_lineNumber};
            result.word = word;
            result.otherLine = given;
            return result;
        }
    }
    return {};
}

HexCheckResult HexFileCheck::Finish() const {
    if (!m_anyRecord) {
        return {HexCheckReason::NoRecord};
    }
    if (!m_endSeen) {
        return {HexCheckReason::MissingEnd};
    }
    if (m_picWordsOnly && !m_anyWord) {
        return {HexCheckReason::NoWords};
    }
    return {};
}

HexCheckResult CheckHexFile(const std::string& path) {
    HexOpenError error = HexOpenError::None;
    std::FILE* file = OpenRegularFile(path, error);
    HexCheckResult result;
    if (file == nullptr) {
        result.reason = OpenRefusalReason(error);
    } else {
        result = CheckHexStream(file);
        std::fclose(file);
    }
    result.path = path;
    return result;
}

namespace {

// The check over what `input` gives from `file` (none when it reads a text).
HexCheckResult CheckLines(HexLineInput& input, std::FILE* file, bool picWordsOnly) {
    HexFileCheck check(picWordsOnly);
    std::string line;
    while (input.ReadWholeLine(file, line)) {
        HexCheckResult result = check.Piece(line.data(), line.size(), true);
        if (!result.Ok()) {
            return result;
        }
    }
    if (input.Failed()) {
        return {HexCheckReason::ReadError};
    }
    return check.Finish();
}

}  // namespace

HexCheckResult CheckHexStream(std::FILE* file, bool picWordsOnly) {
    if (file == nullptr) {
        return {HexCheckReason::CannotOpen};
    }
    HexLineInput input;
    return CheckLines(input, file, picWordsOnly);
}

HexCheckResult CheckHexText(std::string_view text, bool picWordsOnly) {
    HexLineInput input;
    input.ReadFrom(text);
    return CheckLines(input, nullptr, picWordsOnly);
}

HexCheckReason OpenRefusalReason(HexOpenError error) {
    switch (error) {
        case HexOpenError::NotRegularFile:
            return HexCheckReason::NotRegularFile;
        case HexOpenError::TooLarge:
            return HexCheckReason::TooLarge;
        default:
            return HexCheckReason::CannotOpen;
    }
}

std::string LookalikeText(const std::string& lookalike, const char* open, const char* close,
                          const char* bytePrefix) {
    const auto first = static_cast<unsigned char>(lookalike.empty() ? 0 : lookalike[0]);
    if (lookalike.size() == 1 && (first < 0x20 || first >= 0x7F)) {
        char text[48];
        std::snprintf(text, sizeof text, "%s0x%02X", bytePrefix, first);
        return text;
    }
    return open + lookalike + close;
}

std::string HexCheckMessage(const HexCheckResult& result) {
    if (result.Ok()) {
        return {};
    }
    std::string text = "Fichier HEX refusé.\r\n\r\n";
    if (result.reason == HexCheckReason::NotRegularFile && !result.path.empty()) {
        return text + result.path + " n'est pas un fichier ordinaire.";
    }
    // The cases that name one word: "Ligne N : le mot 0x…" and what is wrong with it.
    const std::string fault = HexWordFaultText(result);
    if (!fault.empty()) {
        char word[64];
        std::snprintf(word, sizeof word, "Ligne %llu : le mot 0x%04x ",
                      static_cast<unsigned long long>(result.line), result.word);
        return text + word + fault + ".";
    }
    if (result.reason == HexCheckReason::ColonReplaced) {
        return text + "Ligne " + std::to_string(result.line) +
               " : enregistrement dont le « : » est " + "devenu " +
               LookalikeText(result.lookalike, "« ", " »", "l'octet ") + ".";
    }
    std::string reason = HexCheckReasonText(result.reason);
    if (result.line == 0) {
        reason[0] = static_cast<char>(reason[0] - 'a' + 'A');  // every such text begins in ASCII
        text += reason;
    } else {
        text += "Ligne " + std::to_string(result.line) + " : " + reason;
    }
    return text + ".";
}

}  // namespace tavlo
