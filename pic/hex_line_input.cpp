#include "pic/hex_line_input.h"

#include <algorithm>
#include <cstring>

namespace tavlo {

HexLineInput::HexLineInput(std::size_t chunkSize)
    : m_chunkSize(std::max<std::size_t>(chunkSize, 1)) {}

void HexLineInput::Reset() {
    m_begin = m_end = 0;
    m_atEnd = m_failed = false;
}

bool HexLineInput::ReadLine(std::FILE* file, char* line, std::size_t capacity, std::size_t& length,
                            bool& complete) {
    length = 0;
    complete = false;
    if (capacity < 2 || file == nullptr) {
        return false;
    }
    const std::size_t room = capacity - 1;
    while (length < room) {
        if (m_begin == m_end) {
            if (m_atEnd) {
                break;
            }
            if (!m_chunk) {
                m_chunk = std::make_unique<char[]>(m_chunkSize);
            }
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
        const char* start = m_chunk.get() + m_begin;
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

}  // namespace tavlo
