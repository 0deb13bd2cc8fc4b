// The file layer's open for reading, on whichever system the tests run: what it
// takes, and what it refuses before reading a byte.

#include "base/file_io.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/temp_files.h"

namespace tavlo {
namespace {

struct OpenCase {
    const char* name;
    const char* content;  // written to the file; nullptr: no file at all
    bool folder;          // a folder in the file's place
    std::uint64_t maxBytes;
    FileRefusal refusal;
};

void PrintTo(const OpenCase& c, std::ostream* os) {
    *os << c.name;
}

class OpenFileForReadingTest : public testing::TestWithParam<OpenCase> {};

TEST_P(OpenFileForReadingTest, TakesOrRefusesBeforeReading) {
    const OpenCase& c = GetParam();
    const std::string path = test::TempPath(std::string("open_") + c.name);
    std::filesystem::remove_all(path);
    if (c.folder) {
        std::filesystem::create_directory(path);
    } else if (c.content != nullptr) {
        std::ofstream(path, std::ios::binary) << c.content;
    }
    FileRefusal refusal = FileRefusal::None;
    std::FILE* file = OpenFileForReading(path, refusal, c.maxBytes);
    EXPECT_EQ(refusal, c.refusal);
    EXPECT_EQ(file != nullptr, c.refusal == FileRefusal::None);
    if (file != nullptr) {
        std::string read(64, '\0');
        read.resize(std::fread(read.data(), 1, read.size(), file));
        EXPECT_EQ(read, c.content);
        std::fclose(file);
    }
    std::filesystem::remove_all(path);
}

INSTANTIATE_TEST_SUITE_P(
    Files, OpenFileForReadingTest,
    testing::Values(OpenCase{"AtTheCap", "12345", false, 5, FileRefusal::None},
                    OpenCase{"OneByteAboveTheCap", "123456", false, 5, FileRefusal::TooLarge},
                    OpenCase{"EmptyUnderAZeroCap", "", false, 0, FileRefusal::None},
                    OpenCase{"Folder", nullptr, true, 5, FileRefusal::NotRegularFile},
                    OpenCase{"Missing", nullptr, false, 5, FileRefusal::CannotOpen}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tavlo
