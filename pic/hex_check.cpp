#include "pic/hex_check.h"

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

// A line of hexadecimal digits only (blanks and terminator aside) that reads as
// a good record with ':' before it: a record whose colon was lost in a transfer
// or an editor, not a comment. Passed over, it would leave its words out.
bool LostItsColon(const char* text, std::size_t length) {
    std::size_t begin = 0;
    while (begin < length && (text[begin] == ' ' || text[begin] == '\t')) {
        ++begin;
    }
    std::size_t end = length;
    while (end > begin && (text[end - 1] == '\r' || text[end - 1] == '\n' || text[end - 1] == ' ' ||
                           text[end - 1] == '\t')) {
        --end;
    }
    if (end == begin || end - begin + 1 >= kHexLineCapacity) {
        return false;
    }
    char withColon[kHexLineCapacity];
    withColon[0] = ':';
    for (std::size_t i = begin; i < end; ++i) {
        const char c = text[i];
        const bool digit =
            (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
        if (!digit) {
            return false;
        }
        withColon[1 + i - begin] = c;
    }
    HexRecord record;
    ParseHexLine(withColon, end - begin + 1, record);
    return record.error == HexLineError::None && CheckRecord(record) == HexCheckReason::None;
}

// The verdict on one piece without regard to the rest of the file. A good
// record holds no control character (its blanks and terminator are allowed), so
// only lines that are not good records are searched for one.
HexCheckReason CheckPiece(const char* text, std::size_t length, HexRecord& record) {
    ParseHexLine(text, length, record);
    const HexCheckReason reason = CheckRecord(record);
    if (record.error == HexLineError::NotARecord && LostItsColon(text, length)) {
        return HexCheckReason::MissingColon;
    }
    if (record.error != HexLineError::None && HasControlCharacter(text, length)) {
        return HexCheckReason::ControlCharacter;
    }
    return reason;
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
    const HexCheckReason reason = CheckPiece(text, length, m_record);
    if (reason != HexCheckReason::None) {
        return {reason, m_lineNumber};
    }
    if (m_record.error == HexLineError::NotARecord) {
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
    char line[kHexLineCapacity];
    std::size_t length = 0;
    bool complete = true;
    while (input.ReadLine(file, line, sizeof line, length, complete)) {
        HexCheckResult result = check.Piece(line, length, complete);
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
