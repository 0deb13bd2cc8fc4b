/*
 * Loads Intel HEX text into an image and compares the records it holds, with their word addresses,
 * values and line numbers, to what was written. An image keeps its words apart from its records,
 * so a helper first copies them into plain structs that can be compared and printed. Refused text
 * is checked as well: it must give a reason and leave the image empty, even if it held records
 * before. Further tests write words out and load them back, and count the words of an address
 * range that a backup keeps.
 */
#include "pic/hex_image.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pic/hex_test_files.h"
#include "pic/hex_writer.h"
#include "pic/pic_memory_map.h"

namespace tavlo {
namespace {

// A copy of one image record that holds its own words. The defaulted comparison takes in the line
// as well, so a record with the right words but the wrong line fails.
struct Record {
    uint32_t wordAddress;
    std::vector<uint16_t> words;
    uint64_t line;
    bool operator==(const Record&) const = default;
};

void PrintTo(const Record& record, std::ostream* out) {
    *out << "{line " << record.line << std::hex << " at 0x" << record.wordAddress << ":";
    for (uint16_t word : record.words) {
        *out << " " << word;
    }
    *out << "}";
}

std::vector<Record> Records(const HexImage& image) {
    std::vector<Record> records;
    for (const HexImageRecord& record : image.records) {
        const std::span<const uint16_t> words = image.WordsOf(record);
        // WordsOf gives a span, which owns nothing, so the words are copied to stay valid apart
        // from the image.
        records.push_back({record.wordAddress, {words.begin(), words.end()}, record.line});
    }
    return records;
}

std::vector<uint16_t> CountingWords(uint32_t count) {
    std::vector<uint16_t> words;
    for (uint32_t i = 0; i < count; ++i) {
        // The low byte is 2i and the high byte 2i + 1, as when bytes 00, 01, 02 and so on are read
        // in pairs: word 0 is 0x0100 and word 1 is 0x0302. Up to 128 words the bytes stay below
        // 256; beyond that they would run into each other.
        words.push_back(static_cast<uint16_t>((2 * i) | (2 * i + 1) << 8));
    }
    return words;
}

TEST(LoadHexImageTest, KeepsEachFileRecordWithItsLine) {
    // The byte count of a record is a single byte, and it must be even here, so 254 is the most
    // one record can carry.
    uint8_t longest[254];  // 127 words: more than one data report
    for (unsigned i = 0; i < sizeof longest; ++i) {
        longest[i] = static_cast<uint8_t>(i);
    }
    const std::string text =
        "\xEF\xBB\xBF:02002000abcd66\n"
        "; made by hand\n" +
        FormatHexRecord(kHexData, 0x0100, longest, sizeof longest) +
        "\n"
        "  :0400100012345678D8\n"
        ":020000000506F3\n"
        "\t:0400100012345678D8\n"
        ":00000001FF\n";
    const std::string path = test::WriteHexTestFile("image_lines", text);

    HexImage image;
    const HexCheckResult result = LoadHexImage(path, image);
    ASSERT_TRUE(result.Ok()) << HexCheckMessage(result);
    const std::vector<Record> expected = {
        {0x10, {0xCDAB}, 1}, {0x80, CountingWords(127), 3}, {8, {0x3412, 0x7856}, 5},
        {0, {0x0605}, 6},    {8, {0x3412, 0x7856}, 7},
    };
    EXPECT_EQ(Records(image), expected);
    // Counts words as they stand in the records: the pair at word 8 is in the file twice and
    // counts twice.
    EXPECT_EQ(image.WordCount(), 1u + 127 + 2 + 1 + 2);
}

// What a file gives: its data records in file order, each word made of a low and
// a high byte, or the reason and line it is refused at (and then nothing).
struct LoadCase {
    const char* name;
    std::string text;
    std::vector<Record> expected;
    // The defaults describe an accepted file, so the rows that load give only the name, text and
    // records.
    HexCheckReason refusal = HexCheckReason::None;
    uint64_t line = 0;
};

void PrintTo(const LoadCase& c, std::ostream* out) {
    *out << c.name;
}

class LoadHexImageCases : public ::testing::TestWithParam<LoadCase> {};

TEST_P(LoadHexImageCases, TakesTheRecordsOrRefuses) {
    const LoadCase& c = GetParam();
    HexImage image;
    const HexCheckResult result = LoadHexImage(test::WriteHexTestFile(c.name, c.text), image);
    EXPECT_EQ(result.reason, c.refusal) << HexCheckMessage(result);
    EXPECT_EQ(result.line, c.line);
    EXPECT_EQ(Records(image), c.expected);
}

using R = HexCheckReason;
const LoadCase kLoadCases[] = {
    {"LowByteFirst", ":0400100012345678D8\n:00000001FF\n", {{8, {0x3412, 0x7856}, 1}}},
    {"SixteenBytes",
     ":10002000101112131415161718191A1B1C1D1E1F58\n:00000001FF\n",
     {{0x10, {0x1110, 0x1312, 0x1514, 0x1716, 0x1918, 0x1B1A, 0x1D1C, 0x1F1E}, 1}}},
    {"CommentsAndBlankLinesPassedOver",
     "\n; comment :02000000AABB99\n   \nrandom text\n:0400100012345678D8\n\n"
     ":02000000AABB99\n:00000001FF\n",
     {{8, {0x3412, 0x7856}, 5}, {0, {0xBBAA}, 7}}},
    {"ByteOrderMarkAndIndentedRecords",
     "\xEF\xBB\xBF:0400100012345678D8\n  :02000000AABB99\n\t:02002000abcd66\n:00000001FF\n",
     {{8, {0x3412, 0x7856}, 1}, {0, {0xBBAA}, 2}, {0x10, {0xCDAB}, 3}}},
    {"ByteOrderMarkBeforeAComment",
     "\xEF\xBB\xBF; made by hand\n:02002000abcd66\n:00000001FF\n",
     {{0x10, {0xCDAB}, 2}}},
    {"FileOrderNotSortedAndARepeatedWord",
     ":020040000102BB\n:020020000304D7\n:020000000506F3\n:020040000102BB\n:00000001FF\n",
     {{0x20, {0x0201}, 1}, {0x10, {0x0403}, 2}, {0, {0x0605}, 3}, {0x20, {0x0201}, 4}}},
    {"CrLfLowerCaseAndNoFinalNewline",
     ":0400100012345678d8\r\n:02002000abcd66\r\n:00000001ff",
     {{8, {0x3412, 0x7856}, 1}, {0x10, {0xCDAB}, 2}}},
    {"StartAndZeroExtendedAddressesPassedOver",
     ":0400000300001234B3\n:0400000500001234B1\n:020000040000FA\n:020000020000FC\n"
     ":020008001122C3\n:00000001FF\n",
     {{4, {0x2211}, 5}}},
    {"WrongChecksum", ":0400100012345678D9\n:00000001FF\n", {}, R::BadChecksum, 1},
    {"OddAddress", ":02001100AABB88\n:00000001FF\n", {}, R::OddAddress, 1},
    {"OddByteCount", ":03000000AABBCCCC\n:00000001FF\n", {}, R::OddByteCount, 1},
    {"RecordAfterTheEnd", ":00000001FF\n:02000000AABB99\n", {}, R::AfterEnd, 2},
    {"ColonLost", ":02000000AABB99\n0400100012345678D8\n:00000001FF\n", {}, R::MissingColon, 2},
    {"NonzeroExtendedAddress",
     ":020000040001F9\n:02000000AABB99\n:00000001FF\n",
     {},
     R::ExtendedAddressOutOfRange,
     1},
    {"UnscannableData", ":04001000123X5678D8\n:00000001FF\n", {}, R::BadDigit, 1},
    {"NoDataWords", ":0400000300001234B3\n:00000001FF\n", {}, R::NoWords, 0},
    {"NoEnd", ":020000000506F3\n", {}, R::MissingEnd, 0},
};

INSTANTIATE_TEST_SUITE_P(Files, LoadHexImageCases, ::testing::ValuesIn(kLoadCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LoadHexImageTest, RefusedTextLeavesTheImageEmpty) {
    HexImage image;
    ASSERT_TRUE(LoadHexImageText(":020000000506F3\n:00000001FF\n", image).Ok());
    // Makes sure the image holds something, or finding it empty after the refusal would prove
    // nothing.
    ASSERT_EQ(image.records.size(), 1u);

    const HexCheckResult result =
        LoadHexImageText(":020000000506F3\n:02000000050AEF\n:00000001FF\n", image);
    EXPECT_EQ(result.reason, HexCheckReason::ConflictingValue);
    EXPECT_EQ(result.line, 2u);
    EXPECT_EQ(result.otherLine, 1u);
    EXPECT_TRUE(image.records.empty());
}

TEST(FormatHexWordsTest, RoundTripsASparseSetOfWords) {
    std::vector<HexWord> words;
    for (uint32_t address = 0x0000; address <= 0x2003; ++address) {
        // The multiplier is odd, so the low 14 bits do not repeat within 16384 addresses. No two
        // of these words are alike, and one that ends up at the wrong address is noticed.
        words.push_back({address, static_cast<uint16_t>((address * 0x9E37u + 0x1234u) & 0x3FFF)});
    }
    words.push_back({0x2007, 0x3F72});  // alone, past a gap

    const std::string text = FormatHexWords(words);
    HexImage image;
    const HexCheckResult result = LoadHexImageText(text, image);
    ASSERT_TRUE(result.Ok()) << HexCheckMessage(result);

    const std::vector<HexWord> back = HexImageWords(image);
    ASSERT_EQ(back.size(), words.size());
    for (size_t i = 0; i < words.size(); ++i) {
        EXPECT_EQ(back[i].address, words[i].address) << i;
        EXPECT_EQ(back[i].value, words[i].value) << std::hex << words[i].address;
    }
    // No record runs across the gap.
    ASSERT_GE(image.records.size(), 2u);
    // Addresses 0x2004 to 0x2006 were not given, so the last word has to start a record of its
    // own.
    EXPECT_EQ(image.records.back().wordAddress, 0x2007u);
    EXPECT_EQ(Records(image).back().words, std::vector<uint16_t>{0x3F72});
}

}  // namespace
}  // namespace tavlo

// The words a backup keeps of a run of addresses: the three the PIC lacks
// (0x2004-0x2006) and anything past the configuration word are not counted.
TEST(BackupWordsIn, CountsOnlyTheWordsABackupKeeps) {
    struct Case {
        const char* name;
        uint64_t first, count, kept;
    };
    // The second number is a count, not an end address. From 0, 0x2008 words are 8200, less the
    // three in the gap: 8197. From 0x2000, 8 words reach 0x2007 and leave four ID words and the
    // configuration word, so 5. From 0x2007, 4 words reach 0x200A, and just the first is kept.
    for (const Case& c :
         {Case{"WholeMemory", 0, 0x2008, 8197}, Case{"ProgramMemoryOnly", 0, 0x2000, 0x2000},
          Case{"IdWordsAndConfig", 0x2000, 8, 5}, Case{"InsideTheGap", 0x2005, 1, 0},
          Case{"PastTheConfigWord", 0x2007, 4, 1}, Case{"Nothing", 0x100, 0, 0}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(tavlo::BackupWordsIn(c.first, c.count), c.kept);
    }
}
