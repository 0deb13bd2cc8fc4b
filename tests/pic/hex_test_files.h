#pragma once
// Writes test input for the HEX reader and check into gtest's temporary directory.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>

namespace tavlo::test {

// Writes `text` byte for byte (no newline translation) and returns the path. The
// process id keeps tests that run side by side (ctest -j) off each other's files.
inline std::string WriteHexTestFile(const std::string& name, const std::string& text) {
    const std::string path =
        ::testing::TempDir() + "tavlo_" + std::to_string(::getpid()) + "_" + name + ".hex";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    EXPECT_NE(file, nullptr) << path;
    if (file != nullptr) {
        EXPECT_EQ(std::fwrite(text.data(), 1, text.size(), file), text.size());
        std::fclose(file);
    }
    return path;
}

}  // namespace tavlo::test
