/*
 * Pins down the byte layouts exchanged with the PIC, the log lines, the walk through read
 * addresses, the set of words to back up and the image checksum. The functions under test are
 * called directly with literal values, and no device or file takes part. Packing is checked
 * against a buffer filled beforehand, so that bytes written by mistake show up. Words travel low
 * byte first, in commands, data reports and replies alike.
 */
#include "pic/pic_reports.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "pic/hex_image.h"

namespace tavlo {
namespace {

// Copies raw bytes into a vector, which gtest can compare and print as a whole.
std::vector<uint8_t> Bytes(const uint8_t* report, size_t n) {
    return {report, report + n};
}

// Every layout writes only the bytes it names: the rest keep the 0xEE filler.
struct PackCase {
    const char* name;
    // A plain function pointer: the lambdas in the table capture nothing and so convert to it.
    void (*pack)(uint8_t* report);
    std::vector<uint8_t> first8;  // bytes 0 to 7 afterwards
};
void PrintTo(const PackCase& c, std::ostream* os) {
    *os << c.name;
}

// The data report case packs only the first two of these, so the third would show up in byte 7 if
// the count were ignored.
const uint16_t kWords[] = {0x3412, 0x7856, 0xBC9A};

class PicReportPackTest : public testing::TestWithParam<PackCase> {};

TEST_P(PicReportPackTest, WritesOnlyItsBytes) {
    uint8_t report[16];
    // The filler is a value that no expected layout writes, so an untouched byte can be told from
    // a written one.
    std::fill(std::begin(report), std::end(report), 0xEE);
    GetParam().pack(report);
    EXPECT_EQ(Bytes(report, 8), GetParam().first8);
    // The second half of the buffer lies beyond the layouts and must come back untouched.
    EXPECT_EQ(Bytes(report + 8, 8), std::vector<uint8_t>(8, 0xEE));
}

// Byte 0 is left alone by each layout. The count in the program header is the data words plus one
// for the address word: 8 words give 9, and 255 give 256, which is stored as 0. A header for no
// words holds 0, not 1. Addresses are low byte first, so 0x2007 is sent as 07 20.
INSTANTIATE_TEST_SUITE_P(
    Layouts, PicReportPackTest,
    testing::Values(PackCase{"ReadAt2007",
                             [](uint8_t* r) { PackReadCommand(r, 0x2007); },
                             {0xEE, 0x72, 0x07, 0x20, 0xEE, 0xEE, 0xEE, 0xEE}},
                    PackCase{"EraseKeepsAddressBytes",
                             [](uint8_t* r) { PackEraseCommand(r); },
                             {0xEE, 0x77, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}},
                    PackCase{"HeaderEightWords",
                             [](uint8_t* r) { PackProgramHeader(r, 8, false); },
                             {0xEE, 0x52, 9, 0, 0xEE, 0xEE, 0xEE, 0xEE}},
                    PackCase{"HeaderTypeA",
                             [](uint8_t* r) { PackProgramHeader(r, 1, true); },
                             {0xEE, 0x52, 2, 1, 0xEE, 0xEE, 0xEE, 0xEE}},
                    PackCase{"EndHeader",
                             [](uint8_t* r) { PackProgramHeader(r, 0, true); },
                             {0xEE, 0x52, 0, 1, 0xEE, 0xEE, 0xEE, 0xEE}},
                    // 255 data words and the address word: 256 kept to 8 bits.
                    PackCase{"HeaderCountKeptTo8Bits",
                             [](uint8_t* r) { PackProgramHeader(r, 255, false); },
                             {0xEE, 0x52, 0, 0, 0xEE, 0xEE, 0xEE, 0xEE}},
                    PackCase{"DataReportLowByteFirst",
                             [](uint8_t* r) { PackDataReport(r, 0x0110, kWords, 2); },
                             {0xEE, 0x10, 0x01, 0x12, 0x34, 0x56, 0x78, 0xEE}}),
    [](const testing::TestParamInfo<PackCase>& info) { return std::string(info.param.name); });

// Three bytes go to the id and the address, and the rest is halved, rounding down: 64 - 3 = 61
// gives 30 words. A length of 256 would allow 126, so the limit applies, and lengths under 5 give
// 0 instead of wrapping below zero.
TEST(HexWordsPerReportTest, FitsTheDataReport) {
    EXPECT_EQ(HexWordsPerReport(65), 31u);  // id, two address bytes, 31 words
    EXPECT_EQ(HexWordsPerReport(64), 30u);
    EXPECT_EQ(HexWordsPerReport(256), kPicMaxWordsPerReport);
    EXPECT_EQ(HexWordsPerReport(5), 1u);
    EXPECT_EQ(HexWordsPerReport(4), 0u);
    EXPECT_EQ(HexWordsPerReport(0), 0u);
}

TEST(PicReplyTest, ReadWordsRecordReplyAndRefusalPreset) {
    // Byte 0 comes before the words, which start at byte 1: 01 00 reads as 0x0001 and FF 3F as
    // 0x3FFF.
    const uint8_t reply[] = {0, 0x01, 0x00, 0xFF, 0x3F, 0x34, 0x12, 0x78, 0x56};
    EXPECT_EQ(ReadReplyWords(reply), (std::array<uint16_t, 4>{0x0001, 0x3FFF, 0x1234, 0x5678}));
    const RecordReply record = RecordReplyOf(reply);
    EXPECT_EQ(record.status, 0x0001);
    // The number in the name is the byte offset in the reply, not the index of the word.
    EXPECT_EQ(record.word3, 0x3FFF);
    EXPECT_EQ(record.word5, 0x1234);
    uint8_t preset[4] = {0xEE, 0, 0xEE, 0xEE};
    // Only byte 1 may change, from 0 to 1; the filler around it must survive.
    PresetRefusedStatus(preset);
    EXPECT_EQ(std::vector<uint8_t>(preset, preset + 4),
              (std::vector<uint8_t>{0xEE, 1, 0xEE, 0xEE}));
}

TEST(PicReportWordTest, LowByteFirst) {
    const uint8_t reply[] = {0, 0x01, 0x00, 0xFF, 0x3F, 0x34, 0x12};
    // The second argument counts bytes, so successive words are at 1, 3 and 5.
    EXPECT_EQ(ReportWord(reply, 1), 0x0001);
    EXPECT_EQ(ReportWord(reply, 3), 0x3FFF);
    EXPECT_EQ(ReportWord(reply, 5), 0x1234);
}

struct NextCase {
    const char* name;
    uint16_t address, next;
};
void PrintTo(const NextCase& c, std::ostream* os) {
    *os << c.name;
}

class NextReadAddressTest : public testing::TestWithParam<NextCase> {};

TEST_P(NextReadAddressTest, WalksOnOrStartsAgain) {
    EXPECT_EQ(NextReadAddress(GetParam().address), GetParam().next);
}

// The address goes up by 4, with one exception: 0x1FFC, 0x1FFE and 0x1FFF lead back to 0 instead
// of on past 0x2000. 0x1FFB still steps to 0x1FFF, and a walk begun at 0x2000 carries on. Above
// that the 16-bit sum wraps, so 0xFFFC gives 0 and 0xFFFF gives 3.
INSTANTIATE_TEST_SUITE_P(
    Walk, NextReadAddressTest,
    testing::Values(NextCase{"Zero", 0x0000, 0x0004}, NextCase{"Before1FFC", 0x1FF8, 0x1FFC},
                    NextCase{"At1FFC", 0x1FFC, 0x0000}, NextCase{"At1FFE", 0x1FFE, 0x0000},
                    NextCase{"At1FFF", 0x1FFF, 0x0000}, NextCase{"Below1FFC", 0x1FFB, 0x1FFF},
                    NextCase{"ConfigBase", 0x2000, 0x2004}, NextCase{"Config2004", 0x2004, 0x2008},
                    NextCase{"FFF8", 0xFFF8, 0xFFFC}, NextCase{"EndOfRange", 0xFFFC, 0x0000},
                    NextCase{"LastAddress", 0xFFFF, 0x0003}),
    [](const testing::TestParamInfo<NextCase>& info) { return std::string(info.param.name); });

TEST(PicLogLineTest, ReadLineUpperCaseFourDigits) {
    const uint16_t words[4] = {0x0123, 0x3abc, 0x0001, 0xFFFF};
    EXPECT_EQ(FormatReadLine(0x1FFC, words), "1FFC : 0123 3ABC 0001 FFFF");
    const uint16_t zeros[4] = {};
    EXPECT_EQ(FormatReadLine(0, zeros), "0000 : 0000 0000 0000 0000");
}

TEST(PicLogLineTest, RecordLineLowerCaseAtLeastFourDigits) {
    // The first number is decimal and the others are hex, as the next case shows, where 31 comes
    // out as 001f.
    EXPECT_EQ(FormatRecordLine(250, 0x0010, 0x0010, 0x0002, 2), "250 0010 0010 0002 0002");
    EXPECT_EQ(FormatRecordLine(1984, 0x1ABC, 0xBEEF, 0, 31), "1984 1abc beef 0000 001f");
    // The address goes out in 16 bits and is logged in 16 bits; durations are signed.
    EXPECT_EQ(FormatRecordLine(-5, 0x12345, 0, 0, 1), "-5 2345 0000 0000 0001");
    // The largest signed 64-bit value must come out whole, without being cut to 32 bits.
    EXPECT_EQ(FormatRecordLine(9223372036854775807LL, 0, 0, 0, 1),
              "9223372036854775807 0000 0000 0000 0001");
}

TEST(PicBackupWordsTest, ProgramMemoryIdWordsAndConfigurationWord) {
    const std::vector<uint32_t> addresses = BackupWordAddresses();
    // 0x2000 program words, four ID words and one configuration word make 8197.
    ASSERT_EQ(addresses.size(), 0x2000u + 4 + 1);
    EXPECT_EQ(addresses.front(), 0x0000u);
    EXPECT_EQ(addresses[0x1FFF], 0x1FFFu);
    // Up to here the index equals the address. The next and last entry, at index 0x2004, already
    // holds address 0x2007.
    EXPECT_EQ(addresses[0x2003], 0x2003u);
    EXPECT_EQ(addresses.back(), 0x2007u);
    for (uint32_t address : {0x2004u, 0x2005u, 0x2006u, 0x2008u, 0x3000u}) {
        EXPECT_FALSE(IsBackupWord(address)) << std::hex << address;
    }
    for (uint32_t address : {0x0000u, 0x1FFFu, 0x2000u, 0x2003u, 0x2007u}) {
        EXPECT_TRUE(IsBackupWord(address)) << std::hex << address;
    }
}

// Program memory 0x0000-0x1FFF and the configuration word, blank where unnamed:
// 0x2001 blank words sum to 0x1FFF; a named word adds its 14 bits less 0x3FFF.
struct ChecksumCase {
    // The words a file names, as address and value, and the 16-bit sum expected for the whole
    // device.
    const char* name;
    std::vector<HexWord> words;
    uint16_t checksum;
};

class PicChecksumTest : public testing::TestWithParam<ChecksumCase> {};

TEST_P(PicChecksumTest, SumsTheDeviceWordsBlankWhereUnnamed) {
    EXPECT_EQ(ImageChecksum(GetParam().words), GetParam().checksum);
}

// Sums are kept to 16 bits: one word of 1 gives 0x1FFF - 0x3FFF + 1, which wraps to 0xE001. The
// casts are needed because a negative constant cannot initialise a uint16_t inside braces. 0xC001
// gives the same sum as 0x0001, since only the low 14 bits count.
const ChecksumCase kChecksumCases[] = {
    {"NothingNamedIsABlankPic", {}, 0x1FFF},
    {"BlankWordsNamedChangeNothing", {{0x0000, 0x3FFF}, {0x2007, 0x3FFF}}, 0x1FFF},
    {"OneWord", {{0x0010, 0x0001}}, static_cast<uint16_t>(0x1FFF - 0x3FFF + 1)},
    // The two upper bits of a file's word never reach the PIC.
    {"UpperBitsDropped", {{0x0000, 0xC001}}, static_cast<uint16_t>(0x1FFF - 0x3FFF + 1)},
    {"LastProgramWordAndConfigurationWord",
     {{0x1FFF, 0x0000}, {0x2007, 0x3F72}},
     static_cast<uint16_t>(0x1FFF - 0x3FFF - 0x3FFF + 0x3F72)},
    // ID words, the three words after them and data EEPROM are not summed.
    {"IdAndBeyondNotSummed", {{0x2000, 0x0001}, {0x2005, 0x0000}, {0x2100, 0x0055}}, 0x1FFF},
    {"WholeProgramMemoryZero",
     [] {
         // Names all 0x2000 program words as 0, so only the blank configuration word is left to
         // count, 0x3FFF.
         std::vector<HexWord> zeros;
         for (uint32_t address = 0; address < 0x2000; ++address) {
             zeros.push_back({address, 0});
         }
         return zeros;
     }(),
     0x3FFF},
};

INSTANTIATE_TEST_SUITE_P(Images, PicChecksumTest, testing::ValuesIn(kChecksumCases),
                         [](const testing::TestParamInfo<ChecksumCase>& info) {
                             // gtest accepts only letters, digits and underscores here, and each
                             // name must be unique within the table.
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace tavlo
