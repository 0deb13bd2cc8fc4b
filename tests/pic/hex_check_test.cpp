#include "pic/hex_check.h"

#include <gtest/gtest.h>

#include <string>

#include "pic/hex_test_files.h"

namespace tavlo {
namespace {

using R = HexCheckReason;

struct LineCase {
    const char* name;
    std::string line;
    HexCheckReason reason;
};

void PrintTo(const LineCase& c, std::ostream* out) {
    *out << c.name;
}

class CheckHexLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(CheckHexLineTest, Verdict) {
    const LineCase& c = GetParam();
    EXPECT_EQ(CheckHexLine(c.line.data(), c.line.size()), c.reason);
}

const LineCase kLineCases[] = {
    {"Data", ":0400100012345678D8\r\n", R::None},
    {"EmptyData", ":0000000000\n", R::None},
    {"EndOfFile", ":00000001FF\n", R::None},
    {"NotARecord", "; :zz\n", R::None},
    {"ZeroExtendedLinear", ":020000040000FA\n", R::None},
    {"ZeroExtendedSegment", ":020000020000FC\n", R::None},
    {"StartSegment", ":0400000300001234B3\n", R::None},
    {"StartLinear", ":0400000500001234B1\n", R::None},
    {"BadDigit", ":04001000123X5678D8\n", R::BadDigit},
    {"TooShort", ":04001000123456\n", R::TooShort},
    {"ChecksumMissing", ":0400100012345678\n", R::TooShort},
    {"TrailingText", ":0400100012345678D8 x\n", R::TrailingText},
    {"BadChecksum", ":0400100012345678D9\n", R::BadChecksum},
    {"UnknownType", ":02000006AABB93\n", R::UnknownType},
    {"OddByteCount", ":03000000AABBCCCC\n", R::OddByteCount},
    {"ByteCountOne", ":01000200CC31\n", R::OddByteCount},
    {"OddAddress", ":02001100AABB88\n", R::OddAddress},
    {"NonzeroExtendedLinear", ":020000040001F9\n", R::ExtendedAddressOutOfRange},
    {"NonzeroExtendedSegment", ":020000021000EC\n", R::ExtendedAddressOutOfRange},
    {"EndWithData", ":01000001AA54\n", R::EndWithData},
    {"ExtendedAddressOfThreeBytes", ":03000004000000F9\n", R::BadLength},
    {"StartAddressOfTwoBytes", ":020000030000FB\n", R::BadLength},
};

INSTANTIATE_TEST_SUITE_P(Lines, CheckHexLineTest, ::testing::ValuesIn(kLineCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct FileCase {
    const char* name;
    std::string text;
    HexCheckReason reason;
    uint64_t line;
};

void PrintTo(const FileCase& c, std::ostream* out) {
    *out << c.name;
}

class CheckHexFileTest : public ::testing::TestWithParam<FileCase> {};

TEST_P(CheckHexFileTest, Verdict) {
    const FileCase& c = GetParam();
    const HexCheckResult result = CheckHexFile(test::WriteHexTestFile(c.name, c.text));
    EXPECT_EQ(result.reason, c.reason);
    EXPECT_EQ(result.line, c.line);
}

const std::string kLongComment(3000, ';');

const FileCase kFileCases[] = {
    {"Good",
     "; made by hand\n:020000040000FA\n:0400100012345678D8\n\n:02001400AABB85\n:00000001FF\n",
     R::None, 0},
    {"GoodWithCrLf", ":0400100012345678D8\r\n:00000001FF\r\n", R::None, 0},
    {"OnlyTheEnd", ":00000001FF", R::None, 0},
    {"LineNumberCountsEveryLine",
     "; comment\n\n:0400100012345678D8\n:0400100012345678D9\n:00000001FF\n", R::BadChecksum, 4},
    {"FirstFaultWins", ":0400100012345678D8\n:01000200CC31\n:0400100012345678D9\n", R::OddByteCount,
     2},
    {"RefusedEvenAfterTheEnd", ":00000001FF\n:02001100AABB88\n", R::OddAddress, 2},
    // A long line counts once; its pieces are checked as the reader takes them.
    {"LongLineCountsOnce", kLongComment + "\n:0400100012345678D9\n", R::BadChecksum, 2},
    {"RecordHiddenInALongLine", std::string(1023, ';') + ":01000200CC31\n:00000001FF\n",
     R::OddByteCount, 1},
    {"OverlongRecordLine", ":0400100012345678D8" + std::string(2000, '0') + "\n", R::TrailingText,
     1},
    {"Empty", "", R::NoRecord, 0},
    {"NotHex", "PK\x03\x04 some binary\n\nand text\n", R::NoRecord, 0},
    {"CutShort", ":0400100012345678D8\n:02001400AABB85\n", R::MissingEnd, 0},
};

INSTANTIATE_TEST_SUITE_P(Files, CheckHexFileTest, ::testing::ValuesIn(kFileCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CheckHexFileErrors, UnopenableAndUnreadableFiles) {
    EXPECT_EQ(CheckHexFile(::testing::TempDir() + "no/such/file.hex").reason, R::CannotOpen);
    EXPECT_EQ(CheckHexFile(::testing::TempDir()).reason, R::ReadError);  // a directory
}

TEST(HexCheckMessageTest, NamesTheLineAndTheReason) {
    EXPECT_EQ(HexCheckMessage({R::BadChecksum, 12}),
              "Fichier HEX refusé.\r\n\r\nLigne 12 : somme de contrôle incorrecte.");
    EXPECT_EQ(HexCheckMessage({R::CannotOpen, 0}),
              "Fichier HEX refusé.\r\n\r\nLe fichier ne peut pas être ouvert.");
    EXPECT_EQ(HexCheckMessage({}), "");
}

TEST(HexCheckMessageTest, EveryReasonHasAText) {
    for (int r = static_cast<int>(R::CannotOpen); r <= static_cast<int>(R::BadLength); ++r) {
        const HexCheckReason reason = static_cast<HexCheckReason>(r);
        EXPECT_NE(std::string(HexCheckReasonText(reason)), "") << r;
        EXPECT_EQ(HexCheckMessage({reason, 0}).substr(0, 24), "Fichier HEX refusé.\r\n\r\n");
    }
}

}  // namespace
}  // namespace tavlo
