#include "pic/hex_writer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "pic/hex_check.h"
#include "pic/hex_reader.h"
#include "pic/hex_record.h"
#include "pic/hex_test_files.h"

namespace tavlo {
namespace {

TEST(FormatHexRecordTest, WritesKnownLines) {
    const uint8_t data[] = {0x12, 0x34, 0x56, 0x78};
    const uint8_t upper[] = {0x00, 0x01};
    EXPECT_EQ(FormatHexRecord(kHexData, 0x0010, data, 4), ":0400100012345678D8\n");
    EXPECT_EQ(FormatHexRecord(kHexEndOfFile, 0, nullptr, 0), ":00000001FF\n");
    EXPECT_EQ(FormatHexRecord(kHexExtendedLinear, 0, upper, 2), ":020000040001F9\n");
}

std::string WriteGenerated(const std::string& name, const HexWordsOptions& options) {
    const std::string path = test::WriteHexTestFile(name, "");
    std::FILE* file = std::fopen(path.c_str(), "wb");
    EXPECT_NE(file, nullptr);
    EXPECT_TRUE(WriteHexWords(file, options));
    std::fclose(file);
    return path;
}

struct RoundTrip {
    const char* name;
    HexWordsOptions options;
    uint32_t maxWords;
};

void PrintTo(const RoundTrip& c, std::ostream* out) {
    *out << c.name;
}

class HexRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

// What the generator writes, the check accepts and the reader gives back word for
// word at consecutive addresses, whatever the record and piece sizes.
TEST_P(HexRoundTrip, ReaderGivesBackTheGeneratedWords) {
    const RoundTrip& c = GetParam();
    const std::string path = WriteGenerated(c.name, c.options);
    // Every word allowed: the generator's range goes past the PIC's memory.
    std::FILE* file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    const HexCheckResult check = CheckHexStream(file, false);
    std::fclose(file);
    EXPECT_TRUE(check.Ok()) << HexCheckMessage(check);

    HexFileReader reader;
    reader.maxWords = c.maxWords;
    ASSERT_TRUE(OpenHexFile(reader, path));
    uint32_t index = 0;
    uint32_t address = 0;
    const uint16_t* words = nullptr;
    while (uint32_t n = NextHexRecord(reader, address, words)) {
        ASSERT_LE(n, c.maxWords);
        ASSERT_EQ(address, c.options.wordAddress + index);
        for (uint32_t i = 0; i < n; ++i, ++index) {
            ASSERT_EQ(words[i], HexGeneratedWord(c.options, index)) << "word " << index;
        }
    }
    EXPECT_EQ(index, c.options.words);
}

INSTANTIATE_TEST_SUITE_P(
    Options, HexRoundTrip,
    ::testing::Values(RoundTrip{"Demo", {0, 256, 16, 1, false}, 32},
                      RoundTrip{"OddStartLongRecordsSmallPieces", {3, 1000, 254, 7, true}, 30},
                      RoundTrip{"CountingPatternUpToTheTop", {0x7F00, 0x100, 2, 0, false}, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// Words past word address 0x7FFF need an extended address: the generator writes
// one, the check refuses the file there, and the reader does not deliver them.
TEST(HexWriterBeyondWordRange, ExtendedAddressIsRefusedAndNotDelivered) {
    const HexWordsOptions options{0x7FF8, 16, 16, 0, false};
    const std::string path = WriteGenerated("beyond", options);
    // Word 0x7FF8 is none the PIC has: the file check stops at line 1 already;
    // with every word allowed, the extended address is refused at line 2.
    EXPECT_EQ(CheckHexFile(path).reason, HexCheckReason::OutsideMemory);
    std::FILE* file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    const HexCheckResult check = CheckHexStream(file, false);
    std::fclose(file);
    EXPECT_EQ(check.reason, HexCheckReason::ExtendedAddressOutOfRange);
    EXPECT_EQ(check.line, 2u);

    HexFileReader reader;
    ASSERT_TRUE(OpenHexFile(reader, path));
    uint32_t address = 0;
    const uint16_t* words = nullptr;
    EXPECT_EQ(NextHexRecord(reader, address, words), 8u);
    EXPECT_EQ(address, 0x7FF8u);
    EXPECT_EQ(NextHexRecord(reader, address, words), 0u);
}

TEST(HexWordsOptionsErrorTest, RefusesWhatCannotBeWritten) {
    EXPECT_EQ(HexWordsOptionsError({}), nullptr);
    EXPECT_NE(HexWordsOptionsError({0, 1, 3, 1, false}), nullptr);    // half words
    EXPECT_NE(HexWordsOptionsError({0, 1, 256, 1, false}), nullptr);  // more than a byte count
    EXPECT_NE(HexWordsOptionsError({0x7FFFFFFF, 2, 16, 1, false}), nullptr);
}

}  // namespace
}  // namespace tavlo
