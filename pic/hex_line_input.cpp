#include "pic/hex_line_input.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace tavlo {

std::FILE* OpenRegularFile(const std::string& path, HexOpenError& error) {
    error = HexOpenError::None;
    // O_NONBLOCK: opening a FIFO for reading then returns at once, writer or not.
    // It means nothing for a regular file, the only kind read from here on.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        error = HexOpenError::CannotOpen;
        return nullptr;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        ::close(fd);
        error = HexOpenError::CannotOpen;
        return nullptr;
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        error = HexOpenError::NotRegularFile;
        return nullptr;
    }
    if (static_cast<std::uint64_t>(info.st_size) > kHexMaxFileBytes) {
        ::close(fd);
        error = HexOpenError::TooLarge;
        return nullptr;
    }
    std::FILE* file = ::fdopen(fd, "r");
    if (file == nullptr) {
        ::close(fd);
        error = HexOpenError::CannotOpen;
    }
    return file;
}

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
