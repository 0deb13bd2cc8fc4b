#include "pic/hex_image.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pic/hex_reader.h"
#include "pic/hex_test_files.h"
#include "pic/hex_writer.h"

namespace tavlo {
namespace {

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
        records.push_back({record.wordAddress, {words.begin(), words.end()}, record.line});
    }
    return records;
}

// What the reader delivers in pieces of `maxWords`, the pieces of one line joined.
std::vector<Record> ReaderRecords(const std::string& path, uint32_t maxWords) {
    HexFileReader reader;
    EXPECT_TRUE(OpenHexFile(reader, path));
    reader.maxWords = maxWords;
    std::vector<Record> records;
    uint32_t address = 0;
    const uint16_t* words = nullptr;
    while (const uint32_t count = NextHexRecord(reader, address, words)) {
        if (!records.empty() && records.back().line == reader.recordLine) {
            records.back().words.insert(records.back().words.end(), words, words + count);
        } else {
            records.push_back({address, {words, words + count}, reader.recordLine});
        }
    }
    return records;
}

std::vector<uint16_t> CountingWords(uint32_t count) {
    std::vector<uint16_t> words;
    for (uint32_t i = 0; i < count; ++i) {
        words.push_back(static_cast<uint16_t>((2 * i) | (2 * i + 1) << 8));
    }
    return words;
}

TEST(LoadHexImageTest, KeepsEachFileRecordWithItsLineAsTheReaderDeliversIt) {
    uint8_t longest[254];  // 127 words: more than one piece of the reader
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
    EXPECT_EQ(image.WordCount(), 1u + 127 + 2 + 1 + 2);
    EXPECT_EQ(ReaderRecords(path, 31), expected);
    EXPECT_EQ(ReaderRecords(path, 1), expected);
}

TEST(LoadHexImageTest, RefusedTextLeavesTheImageEmpty) {
    HexImage image;
    ASSERT_TRUE(LoadHexImageText(":020000000506F3\n:00000001FF\n", image).Ok());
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
    EXPECT_EQ(image.records.back().wordAddress, 0x2007u);
    EXPECT_EQ(Records(image).back().words, std::vector<uint16_t>{0x3F72});
}

}  // namespace
}  // namespace tavlo
