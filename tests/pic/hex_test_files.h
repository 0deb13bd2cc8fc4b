#pragma once
// Writes test input for the HEX reader and check into gtest's temporary directory.

#include <gtest/gtest.h>

#include <unistd.h>
#ifdef _WIN32
#include <io.h>
#include <windows.h>
#endif

#include <cstdio>
#include <string>

#include "support/temp_files.h"

namespace tavlo::test {

// Writes `text` byte for byte (no newline translation) and returns the path,
// which is removed when the test program ends.
inline std::string WriteHexTestFile(const std::string& name, const std::string& text) {
    const std::string path = TempPath(name + ".hex");
    std::FILE* file = std::fopen(path.c_str(), "wb");
    EXPECT_NE(file, nullptr) << path;
    if (file != nullptr) {
        EXPECT_EQ(std::fwrite(text.data(), 1, text.size(), file), text.size());
        std::fclose(file);
    }
    return path;
}

// A stream every read of which fails. On POSIX, a stream open for writing only;
// on Windows, where such a read only looks like the end of the file, a stream
// whose system handle was closed under it.
class UnreadableStream {
public:
    explicit UnreadableStream(const std::string& name) {
#ifdef _WIN32
        m_file = std::fopen(WriteHexTestFile(name, ":00000001FF\n").c_str(), "rb");
        if (m_file != nullptr) {
            CloseHandle(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(m_file))));
        }
#else
        m_file = std::fopen(WriteHexTestFile(name, "").c_str(), "w");
#endif
        EXPECT_NE(m_file, nullptr) << name;
    }
    ~UnreadableStream() {
        if (m_file != nullptr) {
            std::fclose(m_file);
        }
    }
    UnreadableStream(const UnreadableStream&) = delete;
    UnreadableStream& operator=(const UnreadableStream&) = delete;

    std::FILE* get() const {
        return m_file;
    }
    // For an owner that closes the stream itself.
    std::FILE* Release() {
        std::FILE* file = m_file;
        m_file = nullptr;
        return file;
    }

private:
    std::FILE* m_file = nullptr;
};

}  // namespace tavlo::test
