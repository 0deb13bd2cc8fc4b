#pragma once
// One line of an Intel HEX file taken apart: byte count, address, type, data,
// checksum verdict and, when the line is malformed, what is wrong and where.
// No I/O and no allocation, so the reader, the file check and the fuzzer all
// share the one decoding.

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
    NotARecord,    // the line does not begin with ':'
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

// Decodes the `length` characters at `text`. Line terminators (CR, LF) and
// blanks at the end belong to no field; digits may be upper or lower case.
// Scanning stops at the first fault, which is returned and kept in `record`.
HexLineError ParseHexLine(const char* text, std::size_t length, HexRecord& record);

}  // namespace tavlo
