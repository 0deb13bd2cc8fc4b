#pragma once
// Writes Intel HEX text: single records, and whole files of generated words for
// the sample file, the benchmarks and the tests (the hexgen tool is a thin
// command line over WriteHexWords).

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace tavlo {

// The longest record line: colon, 4 + 255 bytes, checksum, "\n".
inline constexpr std::size_t kHexMaxRecordText = 1 + 2 * (4 + 255 + 1) + 1;

// Formats one record with its checksum, upper-case digits and a final "\n" into
// `out` (room for kHexMaxRecordText characters); returns its length.
std::size_t FormatHexRecord(char* out, uint8_t recordType, uint16_t address, const uint8_t* data,
                            std::size_t count);
std::string FormatHexRecord(uint8_t recordType, uint16_t address, const uint8_t* data,
                            std::size_t count);

struct HexWordsOptions {
    uint32_t wordAddress = 0;   // first word address
    uint32_t words = 256;       // how many words
    uint32_t recordBytes = 16;  // data bytes per record, even, 2 to 254
    // 0: every word holds its own word address (low 16 bits); otherwise a
    // pseudo-random sequence drawn from the seed.
    uint32_t seed = 1;
    // Begin with an extended linear address record even when the upper address
    // is 0. One is written anyway wherever the upper 16 bits of the byte address
    // change (first from 0).
    bool extendedAtStart = false;
};

// The value of word `index` (0 for the first word) that WriteHexWords writes.
uint16_t HexGeneratedWord(const HexWordsOptions& options, uint32_t index);

// Why the options cannot be written, or nullptr when they can.
const char* HexWordsOptionsError(const HexWordsOptions& options);

// Writes the records and the end-of-file record; false when the options are
// refused by HexWordsOptionsError or writing failed.
bool WriteHexWords(std::FILE* out, const HexWordsOptions& options);

}  // namespace tavlo
