#pragma once
// The PIC boot loader's operations (jumper in programming position): read four
// words, the read preamble, erase, program one record, the end header, and on
// top of them a word range read, a compare against expected words and a whole
// image programmed.

#include <array>
#include <cstdint>
#include <vector>

#include "ops/operation.h"
#include "pic/hex_image.h"
#include "pic/pic_reports.h"

namespace tavlo::ops {

// Three reads of address 0, which put the boot loader at the start of memory.
Result ReadPreamble();
// One read: the four words from `address` on (their micros timed).
Result ReadWords(uint16_t address, std::array<uint16_t, 4>& words);
// Erase: the command alone, bytes 2-3 as the preamble left them (0).
Result Erase();

// One record: the header ('R', count + 1, type-A flag), the data report (address,
// words) and its reply. `count` is 1 to the report's capacity
// (HexWordsPerReport); any other count sends nothing and ends TransferFailed.
// Refused when the status is not 0.
Result ProgramRecord(uint16_t address, const uint16_t* words, uint32_t count, bool typeA,
                     RecordReply& reply);
// The header with 0 words that ends programming.
Result EndHeader(bool typeA);

// Programs every record of `image` in file order, split into pieces of at most
// HexWordsPerReport(output length) words, logging one line per piece in the
// window's format, then the end header. Done only when every report reached the
// board and every status was 0. Progress(words done, words total) after each piece.
Result ProgramImage(const HexImage& image, bool typeA, Host& host);

// Reads `count` words from `first` on, four per exchange (the caller has done
// the preamble and the operator's RESET). Progress(words done, count) after each
// exchange. `words` holds what was read, also when the outcome is not Done. A
// read never straddles 0x2000, and the range stops at 0xFFFF: past it the walk
// would come back into program memory, which needs the operator's RESET first
// (then `words` holds fewer than `count` words).
Result ReadRange(uint32_t first, uint32_t count, std::vector<uint16_t>& words, Host& host);

struct WordDifference {
    uint32_t address = 0;
    uint16_t expected = 0;
    uint16_t actual = 0;
};
// Reads back every expected word (in as few exchanges as four-word reads allow,
// program memory before the ID/configuration words) and lists those that differ,
// in address order, comparing the 14 bits a PIC word holds. Progress(words
// compared, expected.size()).
Result CompareWords(const std::vector<HexWord>& expected, std::vector<WordDifference>& differences,
                    Host& host);

}  // namespace tavlo::ops
