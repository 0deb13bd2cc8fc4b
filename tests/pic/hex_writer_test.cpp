#include "pic/hex_writer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "pic/hex_check.h"
#include "pic/hex_image.h"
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
};

void PrintTo(const RoundTrip& c, std::ostream* out) {
    *out << c.name;
}

class HexRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

// What the generator writes, the loader takes and gives back word for word at
// consecutive addresses, whatever the record size.
TEST_P(HexRoundTrip, LoaderGivesBackTheGeneratedWords) {
    const RoundTrip& c = GetParam();
    const std::string path = WriteGenerated(c.name, c.options);
    HexImage image;
    // Every word allowed: the generator's range goes past the PIC's memory.
    const HexCheckResult loaded = LoadHexImage(path, image, false);
    ASSERT_TRUE(loaded.Ok()) << HexCheckMessage(loaded);
    const std::vector<HexWord> words = HexImageWords(image);
    ASSERT_EQ(words.size(), c.options.words);
    for (uint32_t i = 0; i < words.size(); ++i) {
        ASSERT_EQ(words[i].address, c.options.wordAddress + i);
        ASSERT_EQ(words[i].value, HexGeneratedWord(c.options, i)) << "word " << i;
    }
    EXPECT_EQ(image.WordCount(), c.options.words) << "each word once";
}

INSTANTIATE_TEST_SUITE_P(
    Options, HexRoundTrip,
    ::testing::Values(RoundTrip{"Demo", {0, 256, 16, 1, false}},
                      RoundTrip{"OddStartLongRecords", {3, 1000, 254, 7, true}},
                      RoundTrip{"CountingPatternUpToTheTop", {0x7F00, 0x100, 2, 0, false}}),
    [](const auto& info) { return std::string(info.param.name); });

// Words past word address 0x7FFF need an extended address: the generator writes
// one, and the loader refuses the file there, keeping nothing.
TEST(HexWriterBeyondWordRange, ExtendedAddressIsRefused) {
    const HexWordsOptions options{0x7FF8, 16, 16, 0, false};
    const std::string path = WriteGenerated("beyond", options);
    // Word 0x7FF8 is none the PIC has: the file check stops at line 1 already;
    // with every word allowed, the extended address is refused at line 2.
    EXPECT_EQ(CheckHexFile(path).reason, HexCheckReason::OutsideMemory);
    HexImage image;
    const HexCheckResult loaded = LoadHexImage(path, image, false);
    EXPECT_EQ(loaded.reason, HexCheckReason::ExtendedAddressOutOfRange);
    EXPECT_EQ(loaded.line, 2u);
    EXPECT_TRUE(image.records.empty());
}

TEST(HexWordsOptionsErrorTest, RefusesWhatCannotBeWritten) {
    EXPECT_EQ(HexWordsOptionsError({}), nullptr);
    EXPECT_NE(HexWordsOptionsError({0, 1, 3, 1, false}), nullptr);    // half words
    EXPECT_NE(HexWordsOptionsError({0, 1, 256, 1, false}), nullptr);  // more than a byte count
    EXPECT_NE(HexWordsOptionsError({0x7FFFFFFF, 2, 16, 1, false}), nullptr);
}

}  // namespace
}  // namespace tavlo
