#pragma once
// Reads a text stream one line at a time through a buffer of its own: one large
// read per chunk and no allocation per line, so a file of many megabytes goes by
// quickly in memory that does not grow with it. Lines keep their terminator and
// any NUL bytes they hold.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace tavlo {

enum class HexOpenError { None, CannotOpen, NotRegularFile, TooLarge };

// The largest file taken: a PIC image is a few hundred kilobytes of text at
// most, and every word a file holds is kept in memory.
inline constexpr std::uint64_t kHexMaxFileBytes = 16u << 20;

// Opens `path` for reading in binary mode without ever blocking, and refuses
// anything that is not a regular file: a FIFO without a writer would block the
// open, and a device such as /dev/zero never ends. Null on a refusal, with the
// reason in `error`; otherwise the file's size in `size` when one is given.
std::FILE* OpenRegularFile(const std::string& path, HexOpenError& error,
                           std::uint64_t* size = nullptr);

// Room for the longest record the format allows (a colon, 4 + 255 bytes in
// hexadecimal, the checksum: 521 characters) with its terminator and blanks to
// spare: a buffer for ReadLine that gives every record whole.
inline constexpr std::size_t kHexLineCapacity = 1024;

class HexLineInput {
public:
    static constexpr std::size_t kDefaultChunkSize = 64 * 1024;

    explicit HexLineInput(std::size_t chunkSize = kDefaultChunkSize);

    // Copies the next line of `file`, terminator included, into `line`, at most
    // capacity - 1 characters followed by a NUL; `length` excludes the NUL. A
    // longer line comes in pieces, one per call: `complete` is true only for the
    // piece that ends its line (with '\n' or with the end of the file). Returns
    // false when nothing more can be read: at the end of the file, or after a
    // read error, which Failed() then tells. Keep to one file between Reset calls.
    bool ReadLine(std::FILE* file, char* line, std::size_t capacity, std::size_t& length,
                  bool& complete);

    // The next line whole, however long, terminator included, into `line`
    // (its earlier content replaced, its room kept for the next). False as
    // ReadLine is.
    bool ReadWholeLine(std::FILE* file, std::string& line);

    bool Failed() const { return m_failed; }

    // Forgets what was buffered, ready for another file.
    void Reset();
    // Takes its lines from `text` instead of a file (ReadLine is then given
    // none); the text must outlive the reading. Reset returns to files.
    void ReadFrom(std::string_view text);

private:
    std::size_t m_chunkSize;
    std::unique_ptr<char[]> m_chunk;  // allocated at the first read
    const char* m_data = nullptr;     // the chunk, or the text read from
    std::string_view m_text;
    bool m_fromText = false;
    std::size_t m_begin = 0;
    std::size_t m_end = 0;
    bool m_atEnd = false;
    bool m_failed = false;
};

}  // namespace tavlo
