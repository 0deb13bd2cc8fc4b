#pragma once
// A HEX file read once, checked, and kept in memory as the reader delivers it:
// what Write PIC sends and what a verify compares is exactly what was checked,
// even if the file changes on disk afterwards. A PIC image is small.

#include <cstdint>
#include <string>
#include <vector>

#include "pic/hex_check.h"

namespace tavlo {

// One data record: its word address and words, and the line it came from.
struct HexImageRecord {
    uint32_t wordAddress = 0;
    std::vector<uint16_t> words;
    uint64_t line = 0;
};

struct HexImage {
    std::vector<HexImageRecord> records;  // data records, in file order
    uint64_t WordCount() const;
};

// One word of an image, for comparisons.
struct HexWord {
    uint32_t address = 0;
    uint16_t value = 0;
};

// Opens `path` without blocking, refuses anything that is not a regular file or
// is larger than kHexMaxFileBytes, reads it whole, checks it as Write PIC checks
// it, and on success fills `image` with its data records. On a refusal `image`
// is left empty and the result says why. `picWordsOnly` as HexFileCheck takes it.
HexCheckResult LoadHexImage(const std::string& path, HexImage& image, bool picWordsOnly = true);
// The same over text already in memory.
HexCheckResult LoadHexImageText(const std::string& text, HexImage& image, bool picWordsOnly = true);

// Every word the image names, in address order, each once.
std::vector<HexWord> HexImageWords(const HexImage& image);

// An Intel HEX file holding `words` (in address order, below word 0x8000): byte
// address = 2 x word address, low byte first, at most 16 data bytes per record,
// a new record wherever the addresses are not contiguous, then the end record.
// Write PIC and LoadHexImage take it back unchanged.
std::string FormatHexWords(const std::vector<HexWord>& words);

}  // namespace tavlo
