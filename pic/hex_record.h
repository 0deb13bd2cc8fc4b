#pragma once
// One line of an Intel HEX file taken apart: byte count, address, type, data,
// checksum verdict and, when the line is malformed, what is wrong and where.
// No I/O and no allocation, so the image loader, the file check and the fuzzers
// all share the one decoding.

#include <cstddef>
#include <cstdint>

namespace tavlo {

// The byte count field is one byte wide.
inline constexpr std::size_t kHexMaxDataBytes = 255;

// Record types.
inline constexpr uint8_t kHexData = 0x00;
inline constexpr uint8_t kHexEndOfFile = 0x01;
inline constexpr uint8_t kHexExtendedSegment = 0x02;
inline constexpr uint8_t kHexStartSegment = 0x03;
inline constexpr uint8_t kHexExtendedLinear = 0x04;
inline constexpr uint8_t kHexStartLinear = 0x05;

enum class HexLineError : uint8_t {
    None,
    NotARecord,    // the first character that is not a blank is not ':'
    BadDigit,      // a character that is not a hexadecimal digit where one belongs
    TooShort,      // the line ends before the data and checksum that its byte count announces
    TrailingText,  // something other than blanks after the checksum
};

struct HexRecord {
    uint8_t byteCount = 0;
    uint8_t addressHigh = 0;
    uint8_t addressLow = 0;
    uint8_t recordType = 0;
    uint8_t checksum = 0;
    // The checksum makes every byte of the record sum to 0 (mod 256). Only
    // meaningful when the whole record could be scanned.
    bool checksumOk = false;
    HexLineError error = HexLineError::None;
    // How far scanning got: the four header fields, then every data byte as well
    // (a record whose checksum is missing or bad can still have complete data).
    bool headerComplete = false;
    bool dataComplete = false;
    uint8_t data[kHexMaxDataBytes] = {};

    uint16_t Address() const { return static_cast<uint16_t>(addressHigh << 8 | addressLow); }
};

// Decodes the `length` characters at `text`. Blanks (space, tab) before the
// colon, and line terminators (CR, LF) and blanks at the end, belong to no field:
// an indented record is still a record, never a comment. Digits may be upper or
// lower case. Scanning stops at the first fault, which is returned and kept in
// `record`.
HexLineError ParseHexLine(const char* text, std::size_t length, HexRecord& record);

// 3 when `text` begins with a UTF-8 byte-order mark, else 0. Some editors put
// one at the start of a text file; the first line is a record all the same.
std::size_t ByteOrderMarkLength(const char* text, std::size_t length);

// True when the line holds a control character that has no place in a text
// file: anything below 0x20 but tab, CR and LF, and DEL. A line overwritten
// with NUL bytes is damage, not a comment.
bool HasControlCharacter(const char* text, std::size_t length);

}  // namespace tavlo
