#include "pic/hex_line_input.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "pic/hex_test_files.h"

namespace tavlo {
namespace {

using Pieces = std::vector<std::pair<std::string, bool>>;

// The pieces `input` gives, as (text, complete), with a line capacity of 8 (7
// characters); `file` is null when it reads a text.
Pieces Drain(HexLineInput& input, std::FILE* file) {
    Pieces pieces;
    char line[8];
    std::size_t length = 0;
    bool complete = false;
    while (input.ReadLine(file, line, sizeof line, length, complete)) {
        EXPECT_EQ(line[length], '\0');
        pieces.emplace_back(std::string(line, length), complete);
    }
    EXPECT_FALSE(input.Failed());
    return pieces;
}

Pieces ReadPieces(const std::string& text, std::size_t chunkSize) {
    std::FILE* file = std::tmpfile();
    EXPECT_NE(file, nullptr);
    EXPECT_EQ(std::fwrite(text.data(), 1, text.size(), file), text.size());
    std::rewind(file);
    HexLineInput input(chunkSize);
    Pieces pieces = Drain(input, file);
    std::fclose(file);
    return pieces;
}

class HexLineInputChunks : public ::testing::TestWithParam<std::size_t> {};

// Every chunk size, down to a byte at a time, gives the same pieces: lines keep
// their terminators and NULs, a long line comes in pieces of which only the last
// is complete, and a last line without a terminator still counts.
TEST_P(HexLineInputChunks, SplitsLinesTheSameWay) {
    const std::string text = std::string("ab\r\n0123456789ABCDEF\n\nx\0y\n", 26) + "tail";
    const Pieces expected = {
        {"ab\r\n", true}, {"0123456", false}, {"789ABCD", false},
        {"EF\n", true},   {"\n", true},       {std::string("x\0y\n", 4), true},
        {"tail", true},
    };
    EXPECT_EQ(ReadPieces(text, GetParam()), expected);
}

INSTANTIATE_TEST_SUITE_P(ChunkSizes, HexLineInputChunks,
                         ::testing::Values(1, 2, 3, 5, 16, HexLineInput::kDefaultChunkSize),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                             return "ChunkOf" + std::to_string(info.param);
                         });

TEST(HexLineInputTest, EmptyFileGivesNothing) {
    EXPECT_TRUE(ReadPieces("", 16).empty());
}

// A text in memory is read as the same file would be, and Reset returns the
// input to files.
TEST(HexLineInputTest, TextGivesWhatTheFileGives) {
    const std::string text = std::string("ab\r\n0123456789ABCDEF\n\nx\0y\n", 26) + "tail";
    HexLineInput input(3);
    input.ReadFrom(text);
    EXPECT_EQ(Drain(input, nullptr), ReadPieces(text, 3));
    input.ReadFrom("");
    EXPECT_TRUE(Drain(input, nullptr).empty());
    input.Reset();
    EXPECT_TRUE(Drain(input, nullptr).empty());
}

TEST(HexLineInputTest, ReadErrorIsToldFromTheEnd) {
#ifdef _WIN32
    // Folders cannot be opened as streams there.
    test::UnreadableStream unreadable("line_input_unreadable");
    std::FILE* file = unreadable.Release();
    ASSERT_NE(file, nullptr);
#else
    // Opening a directory for reading works; reading it fails.
    std::FILE* file = std::fopen(::testing::TempDir().c_str(), "r");
    ASSERT_NE(file, nullptr);
#endif
    HexLineInput input;
    char line[8];
    std::size_t length = 0;
    bool complete = false;
    EXPECT_FALSE(input.ReadLine(file, line, sizeof line, length, complete));
    EXPECT_TRUE(input.Failed());
    std::fclose(file);
}

}  // namespace
}  // namespace tavlo
