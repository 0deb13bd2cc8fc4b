#pragma once
// Writes test input for the HEX reader and check into gtest's temporary directory.

#include <gtest/gtest.h>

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

}  // namespace tavlo::test
