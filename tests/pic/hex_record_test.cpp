/*
 * Checks how one line of text is decoded into a HexRecord, from good records to lines broken off
 * or spoilt at each stage. Each row names the expected error and three flags that tell how far
 * decoding got: header, data, checksum. The fields of a stage are compared only when its flag is
 * set, so a row for a broken line still pins down what was decoded before the break. A last test
 * sends the longest possible record through FormatHexRecord and back through ParseHexLine.
 */
#include "pic/hex_record.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pic/hex_writer.h"

namespace tavlo {
namespace {

// A line and what must come of it. The last four fields have defaults because they are not
// compared when headerComplete or dataComplete is false.
struct ParseCase {
    const char* name;
    std::string line;
    HexLineError error;
    bool headerComplete;
    bool dataComplete;
    bool checksumOk;
    uint8_t byteCount = 0;
    uint16_t address = 0;
    uint8_t recordType = 0;
    std::vector<uint8_t> data = {};

    void PrintTo(const ParseCase& c, std::ostream* out) { *out << c.name; }
};

class ParseHexLineTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseHexLineTest, Decodes) {
    const ParseCase& c = GetParam();
    HexRecord record;
    // The error is both returned and kept in the record, and the two must agree.
    EXPECT_EQ(ParseHexLine(c.line.data(), c.line.size(), record), c.error);
    EXPECT_EQ(record.error, c.error);
    EXPECT_EQ(record.headerComplete, c.headerComplete);
    EXPECT_EQ(record.dataComplete, c.dataComplete);
    EXPECT_EQ(record.checksumOk, c.checksumOk);
    // Without a complete header the count, address and type are not compared.
    if (c.headerComplete) {
        EXPECT_EQ(record.byteCount, c.byteCount);
        EXPECT_EQ(record.Address(), c.address);
        EXPECT_EQ(record.recordType, c.recordType);
    }
    if (c.dataComplete) {
        // byteCount bounds the valid part of record.data; what lies beyond it is not looked at.
        EXPECT_EQ(std::vector<uint8_t>(record.data, record.data + record.byteCount), c.data);
    }
}

using E = HexLineError;
// The bytes of ":0400100012345678D8" before the checksum sum to 0x128, so the checksum is 0x100 -
// 0x28 = 0xD8. With D9 the record is still decoded and the error stays None; only checksumOk is
// false. In NulInsideData the literal is split after \0, since the digits 6 and 7 would otherwise
// join the octal escape, and the length 19 is given because the text holds a NUL.
const ParseCase kParseCases[] = {
    {"Data",
     ":0400100012345678D8",
     E::None,
     true,
     true,
     true,
     4,
     0x0010,
     0,
     {0x12, 0x34, 0x56, 0x78}},
    {"EndOfFile", ":00000001FF", E::None, true, true, true, 0, 0, 1},
    {"LowerCaseWithCrLf",
     ":02002000abcd66\r\n",
     E::None,
     true,
     true,
     true,
     2,
     0x0020,
     0,
     {0xAB, 0xCD}},
    {"BlanksAtTheEnd", ":00000001FF \t \n", E::None, true, true, true, 0, 0, 1},
    {"WrongChecksumStillDecoded",
     ":0400100012345678D9",
     E::None,
     true,
     true,
     false,
     4,
     0x0010,
     0,
     {0x12, 0x34, 0x56, 0x78}},
    {"BadDigitInHeader", ":0G00100012345678D8", E::BadDigit, false, false, false},
    {"BadDigitInData", ":04001000123X5678D8", E::BadDigit, true, false, false, 4, 0x0010, 0},
    {"BlankInsideData", ":04001000 12345678D8", E::BadDigit, true, false, false, 4, 0x0010, 0},
    {"NulInsideData",
     std::string(":040010001234\0"
                 "678D8",
                 19),
     E::BadDigit, true, false, false, 4, 0x0010, 0},
    {"BadDigitInChecksum",
     ":0400100012345678DZ",
     E::BadDigit,
     true,
     true,
     false,
     4,
     0x0010,
     0,
     {0x12, 0x34, 0x56, 0x78}},
    {"ColonOnly", ":\n", E::TooShort, false, false, false},
    {"HeaderCut", ":040010\r\n", E::TooShort, false, false, false},
    {"DataCut", ":04001000123456\n", E::TooShort, true, false, false, 4, 0x0010, 0},
    {"ChecksumMissing",
     ":0400100012345678\n",
     E::TooShort,
     true,
     true,
     false,
     4,
     0x0010,
     0,
     {0x12, 0x34, 0x56, 0x78}},
    {"HalfChecksum",
     ":0400100012345678D\n",
     E::TooShort,
     true,
     true,
     false,
     4,
     0x0010,
     0,
     {0x12, 0x34, 0x56, 0x78}},
    {"TextAfterChecksum", ":00000001FF;end\n", E::TrailingText, true, true, true, 0, 0, 1},
    // An indented record is a record, never a comment that hides it.
    {"BlanksBeforeColon", " \t :00000001FF", E::None, true, true, true, 0, 0, 1},
    {"BlanksOnly", " \t \r\n", E::NotARecord, false, false, false},
    {"ColonNotFirst", "; note: :00000001FF", E::NotARecord, false, false, false},
    {"Empty", "", E::NotARecord, false, false, false},
};

INSTANTIATE_TEST_SUITE_P(Lines, ParseHexLineTest, ::testing::ValuesIn(kParseCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ParseHexLineLongest, TakesAll255DataBytes) {
    uint8_t data[kHexMaxDataBytes];
    for (unsigned i = 0; i < kHexMaxDataBytes; ++i) {
        // Kept to 8 bits, so the pattern wraps: index 37 gives 259, stored as 3.
        data[i] = static_cast<uint8_t>(i * 7);
    }
    // The address is near the top of its 16 bits, and 255 bytes from there would run past 0xFFFF;
    // the parser must still give back the address as written.
    const std::string line = FormatHexRecord(kHexData, 0xFFFE, data, sizeof data);
    // One colon, 2 digits of count, 4 of address, 2 of type, 510 of data and 2 of checksum make
    // 521.
    ASSERT_EQ(line.size(), 522u);  // 521 characters and the newline

    HexRecord record;
    ASSERT_EQ(ParseHexLine(line.data(), line.size(), record), HexLineError::None);
    EXPECT_TRUE(record.checksumOk);
    EXPECT_EQ(record.byteCount, 255);
    EXPECT_EQ(record.Address(), 0xFFFE);
    EXPECT_EQ(std::vector<uint8_t>(record.data, record.data + 255),
              std::vector<uint8_t>(data, data + 255));
}

}  // namespace
}  // namespace tavlo
