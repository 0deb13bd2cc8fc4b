/*
 * Opens HEX files under the size cap and cuts their bytes, or those of a text in memory, into
 * lines. ReadLine refills a window, m_begin to m_end within m_data, whenever it runs empty, and
 * copies out of it up to a newline or the caller's room; ReadWholeLine joins such pieces. The
 * window and the end flags last from call to call, so Reset or ReadFrom must come before a change
 * of source.
 */
#include "pic/hex_line_input.h"

#include <algorithm>
#include <cstring>

#include "base/file_io.h"

namespace tavlo {

std::FILE* OpenRegularFile(const std::string& path, HexOpenError& error, std::uint64_t* size) {
    // Every word of a file is kept: above the cap it is refused from its size alone.
    FileRefusal refusal = FileRefusal::None;
    std::FILE* file = OpenFileForReading(path, refusal, kHexMaxFileBytes, size);
    switch (refusal) {
        case FileRefusal::None:
            error = HexOpenError::None;
            break;
        case FileRefusal::NotRegularFile:
            error = HexOpenError::NotRegularFile;
            break;
        case FileRefusal::TooLarge:
            error = HexOpenError::TooLarge;
            break;
        case FileRefusal::CannotOpen:
            error = HexOpenError::CannotOpen;
            break;
    }
    return file;
}

// At least 1: with 0, fread would return 0, which is not below the chunk size, so the end would
// never be noted and ReadLine would loop forever.
HexLineInput::HexLineInput(std::size_t chunkSize)
    : m_chunkSize(std::max<std::size_t>(chunkSize, 1)) {}

void HexLineInput::Reset() {
    m_begin = m_end = 0;
    m_atEnd = m_failed = false;
    m_fromText = false;
    m_text = {};
}

void HexLineInput::ReadFrom(std::string_view text) {
    Reset();
    // Set after Reset, which empties m_text and clears m_fromText.
    m_text = text;
    m_fromText = true;
}

bool HexLineInput::ReadLine(std::FILE* file, char* line, std::size_t capacity, std::size_t& length,
                            bool& complete) {
    length = 0;
    complete = false;
    if (capacity < 2 || (file == nullptr && !m_fromText)) {
        return false;
    }
    const std::size_t room = capacity - 1;
    while (length < room) {
        if (m_begin == m_end) {
            if (m_atEnd) {
                break;
            }
            if (m_fromText) {
                // The whole text is one chunk, and the last.
                m_data = m_text.data();
                m_begin = 0;
                m_end = m_text.size();
                m_atEnd = true;
                continue;
            }
            if (!m_chunk) {
                m_chunk = std::make_unique<char[]>(m_chunkSize);
            }
            m_data = m_chunk.get();
            m_begin = 0;
            m_end = std::fread(m_chunk.get(), 1, m_chunkSize, file);
            if (m_end < m_chunkSize) {
                // A short read is the end of the file or an error; either way
                // nothing more will come.
                m_atEnd = true;
                m_failed = std::ferror(file) != 0;
            }
            continue;
        }
        const char* start = m_data + m_begin;
        // Bounded by both the window and the caller's room, so a line that crosses two chunks is
        // gathered over several turns of the loop.
        const std::size_t available = std::min(m_end - m_begin, room - length);
        const void* newline = std::memchr(start, '\n', available);
        const std::size_t take =
            newline ? static_cast<const char*>(newline) - start + 1 : available;
        std::memcpy(line + length, start, take);
        length += take;
        m_begin += take;
        if (newline) {
            complete = true;
            break;
        }
    }
    line[length] = '\0';
    if (!complete && m_begin == m_end && m_atEnd) {
        complete = true;  // the last line of a file without a final terminator
    }
    return length > 0;
}

bool HexLineInput::ReadWholeLine(std::FILE* file, std::string& line) {
    line.clear();
    char piece[4096];
    std::size_t length = 0;
    bool complete = false;
    // A piece holds at most 4095 characters, so a line of 5000 comes as 4095 and 905. `complete`
    // stops the loop before it takes in the next line.
    while (!complete && ReadLine(file, piece, sizeof piece, length, complete)) {
        line.append(piece, length);
    }
    return !line.empty();
}

}  // namespace tavlo
