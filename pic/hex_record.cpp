/*
 * Decodes one line of HEX text into a HexRecord, using a digit table built at compile time.
 * ParseHexLine trims the line, finds the colon and scans byte after byte, raising the completeness
 * flags as it passes each stage, so a caller can still use the part before a fault. The two other
 * functions inspect raw text and need no record.
 */
#include "pic/hex_record.h"

#include <array>

namespace tavlo {
namespace {

// -1 for every character that is not a hexadecimal digit.
constexpr std::array<int8_t, 256> MakeDigitTable() {
    std::array<int8_t, 256> table{};
    for (auto& value : table) {
        value = -1;
    }
    for (int c = '0'; c <= '9'; ++c) {
        table[c] = static_cast<int8_t>(c - '0');
    }
    for (int c = 'A'; c <= 'F'; ++c) {
        table[c] = static_cast<int8_t>(c - 'A' + 10);
        table[c + ('a' - 'A')] = static_cast<int8_t>(c - 'A' + 10);
    }
    return table;
}

constexpr std::array<int8_t, 256> kDigitValue = MakeDigitTable();

bool IsLineEndOrBlank(char c) {
    return c == '\r' || c == '\n' || c == ' ' || c == '\t';
}

}  // namespace

HexLineError ParseHexLine(const char* text, std::size_t length, HexRecord& record) {
    // Cleared first because the record may be reused and every early return relies on it. Bytes
    // not reached by the scan keep their values from the previous line.
    record.checksumOk = false;
    record.headerComplete = false;
    record.dataComplete = false;

    std::size_t end = length;  // the record's characters end here
    while (end > 0 && IsLineEndOrBlank(text[end - 1])) {
        --end;
    }

    // A line of nothing but blanks has been trimmed to `end` 0 by now, so the search stops at once
    // and the text is not read.
    std::size_t colon = 0;
    while (colon < end && (text[colon] == ' ' || text[colon] == '\t')) {
        ++colon;
    }
    if (colon == end || text[colon] != ':') {
        record.error = HexLineError::NotARecord;
        return record.error;
    }
    // Plain char may be signed; a byte of 0x80 or more would then give a negative table index.
    const auto* digits = reinterpret_cast<const unsigned char*>(text);
    std::size_t column = colon + 1;
    // Scans the byte at `column`; false with the fault recorded when it cannot be.
    auto scanByte = [&](uint8_t& out) {
        // Both digits are checked before anything is stored, so on a fault `out` and `column` keep
        // their values. "A7" gives 10 << 4 | 7 = 0xA7.
        for (std::size_t i = column; i < column + 2; ++i) {
            if (i >= end) {
                record.error = HexLineError::TooShort;
                return false;
            }
            if (kDigitValue[digits[i]] < 0) {
                record.error = HexLineError::BadDigit;
                return false;
            }
        }
        out = static_cast<uint8_t>(kDigitValue[digits[column]] << 4 |
                                   kDigitValue[digits[column + 1]]);
        column += 2;
        return true;
    };

    if (!scanByte(record.byteCount) || !scanByte(record.addressHigh) ||
        !scanByte(record.addressLow) || !scanByte(record.recordType)) {
        return record.error;
    }
    record.headerComplete = true;
    unsigned sum = record.byteCount + record.addressHigh + record.addressLow + record.recordType;
    for (unsigned i = 0; i < record.byteCount; ++i) {
        if (!scanByte(record.data[i])) {
            return record.error;
        }
        sum += record.data[i];
    }
    record.dataComplete = true;
    if (!scanByte(record.checksum)) {
        return record.error;
    }
    // For ":0100000055AA" the sum is 0x01 + 0x55 = 0x56, and adding 0xAA gives 0x100, whose low
    // byte is 0. A mismatch is not reported as an error, so callers must look at checksumOk
    // themselves.
    record.checksumOk = ((sum + record.checksum) & 0xFF) == 0;
    if (column != end) {
        record.error = HexLineError::TrailingText;
        return record.error;
    }
    record.error = HexLineError::None;
    return record.error;
}

std::size_t ByteOrderMarkLength(const char* text, std::size_t length) {
    return length >= 3 && text[0] == '\xEF' && text[1] == '\xBB' && text[2] == '\xBF' ? 3 : 0;
}

bool HasControlCharacter(const char* text, std::size_t length) {
    for (std::size_t i = 0; i < length; ++i) {
        // Without the cast, bytes of 0x80 and above could be negative and pass for control
        // characters.
        const auto c = static_cast<unsigned char>(text[i]);
        if ((c < 0x20 && c != '\t' && c != '\r' && c != '\n') || c == 0x7F) {
            return true;
        }
    }
    return false;
}

}  // namespace tavlo
