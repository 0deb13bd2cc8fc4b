#pragma once
// A HEX file read once, checked, and kept in memory:
// what Write PIC sends and what a verify compares is exactly what was checked,
// even if the file changes on disk afterwards. The words of every record sit in
// one array, so the largest file taken costs little more than its words.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "pic/hex_check.h"

namespace tavlo {

// One data record: its word address, where its words are in the image's array,
// and the line it came from. The text an image is loaded from is at most
// kHexMaxFileBytes, so a line number fits in 32 bits.
struct HexImageRecord {
    uint32_t wordAddress = 0;
    uint32_t first = 0;  // index of its first word in HexImage::words
    uint32_t line = 0;
    uint16_t count = 0;  // a record holds at most 127 words
};

struct HexImage {
    std::vector<HexImageRecord> records;  // data records, in file order
    std::vector<uint16_t> words;          // the records' words, one record after another
    // The lines passed over as plainly not records (comments; blank lines aside).
    std::vector<uint64_t> passedOver;

    void Add(uint32_t wordAddress, std::span<const uint16_t> recordWords, uint64_t line);
    std::span<const uint16_t> WordsOf(const HexImageRecord& record) const {
        return std::span<const uint16_t>(words).subspan(record.first, record.count);
    }
    uint64_t WordCount() const { return words.size(); }
    void Clear();
};

// One word of an image, for comparisons.
struct HexWord {
    uint32_t address = 0;
    uint16_t value = 0;
};

// Opens `path` without blocking, refuses anything that is not a regular file or
// is larger than kHexMaxFileBytes, reads it line by line, checks it as Write PIC checks
// it, and on success fills `image` with its data records. On a refusal `image`
// is left empty and the result says why. `picWordsOnly` as HexFileCheck takes it.
HexCheckResult LoadHexImage(const std::string& path, HexImage& image, bool picWordsOnly = true);
// The same over text already in memory, refused as too large above kHexMaxFileBytes.
HexCheckResult LoadHexImageText(const std::string& text, HexImage& image, bool picWordsOnly = true);

// Every word the image names, in address order, each once.
std::vector<HexWord> HexImageWords(const HexImage& image);

// An Intel HEX file holding `words` (in address order, below word 0x8000): byte
// address = 2 x word address, low byte first, at most 16 data bytes per record,
// a new record wherever the addresses are not contiguous, then the end record.
// Write PIC and LoadHexImage take it back unchanged.
std::string FormatHexWords(const std::vector<HexWord>& words);

// The words read from `first` on that a whole-memory backup keeps
// (IsBackupWord), with their addresses.
std::vector<HexWord> BackupWords(uint32_t first, const std::vector<uint16_t>& words);

// The device checksum PIC tools print to compare a chip with a file at a glance,
// the one figure of both front ends: the 16-bit sum of program memory
// 0x0000-0x1FFF and the configuration word 0x2007, each word as the PIC holds it
// (14 bits), every one of those words that `words` does not name counted as
// blank (0x3FFF). The ID words and anything beyond are not summed. So a file and
// the PIC it was written to after an erase give the same figure; a blank PIC
// gives 0x1FFF.
uint16_t ImageChecksum(const std::vector<HexWord>& words);

}  // namespace tavlo
