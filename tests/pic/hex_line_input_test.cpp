#include "pic/hex_line_input.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace tavlo {
namespace {

// Pieces as (text, complete), read with a line capacity of 8 (7 characters).
std::vector<std::pair<std::string, bool>> ReadPieces(const std::string& text,
                                                     std::size_t chunkSize) {
    std::FILE* file = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
    EXPECT_NE(file, nullptr);
    HexLineInput input(chunkSize);
    std::vector<std::pair<std::string, bool>> pieces;
    char line[8];
    std::size_t length = 0;
    bool complete = false;
    while (input.ReadLine(file, line, sizeof line, length, complete)) {
        EXPECT_EQ(line[length], '\0');
        pieces.emplace_back(std::string(line, length), complete);
    }
    EXPECT_FALSE(input.Failed());
    std::fclose(file);
    return pieces;
}

class HexLineInputChunks : public ::testing::TestWithParam<std::size_t> {};

// Every chunk size, down to a byte at a time, gives the same pieces: lines keep
// their terminators and NULs, a long line comes in pieces of which only the last
// is complete, and a last line without a terminator still counts.
TEST_P(HexLineInputChunks, SplitsLinesTheSameWay) {
    const std::string text = std::string("ab\r\n0123456789ABCDEF\n\nx\0y\n", 26) + "tail";
    const std::vector<std::pair<std::string, bool>> expected = {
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

TEST(HexLineInputTest, ReadErrorIsToldFromTheEnd) {
    // Opening a directory for reading works; reading it fails.
    std::FILE* file = std::fopen(::testing::TempDir().c_str(), "r");
    ASSERT_NE(file, nullptr);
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
