#pragma once
// The Intel HEX reader behind Write PIC: hands the file's data records to the
// programming loop one at a time, in file order, as a word address and a run of
// 16-bit words (the first byte of each pair is the low byte). Nothing is sorted,
// merged or filled; one line and one record are held at a time.
//
// The reader is lenient by design: run CheckHexFile on the same file first, which
// refuses everything the reader would pass over or misread.

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>

#include "pic/hex_check.h"
#include "pic/hex_line_input.h"
#include "pic/hex_record.h"

namespace tavlo {

// The most words one NextHexRecord call delivers.
inline constexpr uint32_t kHexMaxWords = 32;

struct HexFileReader {
    HexFileReader() = default;
    ~HexFileReader();  // closes the file
    HexFileReader(const HexFileReader&) = delete;
    HexFileReader& operator=(const HexFileReader&) = delete;

    std::FILE* file = nullptr;  // none before opening and after a failed open
    std::string path;           // full path of the opened file
    // Why the last OpenHexFile found no file to read: CannotOpen, or NotRegularFile
    // (a FIFO, a device, a directory), each with the path, for HexCheckMessage.
    // None after a success and when the chooser was cancelled.
    HexCheckResult refusal;
    uint32_t address = 0;    // word address of the words last returned
    uint32_t wordCount = 0;  // number of words last returned; 0 at the end
    unsigned byteCount = 0;  // fields of the record last scanned
    unsigned addressHigh = 0;
    unsigned addressLow = 0;
    unsigned recordType = 0;
    char line[kHexLineCapacity] = {};  // the current line, terminator included
    std::array<uint16_t, kHexMaxWords> words{};

    // The largest piece one call may deliver, 1 to kHexMaxWords; set it from
    // HexWordsPerReport (pic/pic_reports.h) before reading. A record with more words comes in
    // consecutive pieces, one per call.
    uint32_t maxWords = kHexMaxWords;
    // Set when the reading ended on a read error rather than at the end of the file.
    bool readError = false;

    // Reading state.
    HexRecord record;              // the record being delivered
    uint32_t recordAddress = 0;    // its word address
    uint64_t recordLine = 0;       // the line of the file it stands on (1-based)
    uint64_t lineNumber = 0;       // lines read so far; the pieces of a long line count once
    bool startsLine = true;        // the next piece begins a line of the file
    uint32_t recordWords = 0;      // its words
    uint32_t deliveredWords = 0;   // how many of them went out already
    bool beyondWordRange = false;  // an extended address record set a nonzero base
    bool ended = false;            // a byte count of 1 ended the data
    HexLineInput input;
};

// Opens `path` for reading without blocking; false when it cannot be opened or
// is not a regular file (see `refusal`).
bool OpenHexFile(HexFileReader& reader, const std::string& path);

// Delivers the next piece of data: returns its number of words (0 at the end),
// sets `address` to its word address and `words` to the reader's `words`, which
// stay valid until the next call. A UTF-8 byte-order mark at the start of the
// file and blanks before a record's ':' are passed over; so are comment lines
// (no ':' first but for blanks) and records that are not data. After a byte count of 1 every call
// returns 0. Data placed by a nonzero extended address (beyond 16-bit word addresses) are passed
// over, as are records whose data cannot be scanned; checksums are not consulted.
uint32_t NextHexRecord(HexFileReader& reader, uint32_t& address, const uint16_t*& words);

// Closes the file if one is open; safe to call again.
void CloseHexFile(HexFileReader& reader);

}  // namespace tavlo
