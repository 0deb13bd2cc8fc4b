#include "base/log_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/field_transfer.h"

namespace tavlo {
namespace {

std::string Repeat(const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) {
        out += piece;
    }
    return out;
}

struct LogLineCase {
    const char* name;
    std::string in, out;
};

class LogLineTest : public testing::TestWithParam<LogLineCase> {};

TEST_P(LogLineTest, KeepsAtMost99CharactersAndNeverSplitsOne) {
    EXPECT_EQ(LogLine(GetParam().in), GetParam().out);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, LogLineTest,
    testing::Values(LogLineCase{"Empty", "", ""},
                    LogLineCase{"Exactly99", Repeat("a", 99), Repeat("a", 99)},
                    LogLineCase{"Cut", Repeat("a", 150), Repeat("a", 99)},
                    // Two-byte characters: 99 of them are 198 bytes and stay whole.
                    LogLineCase{"TwoByte", Repeat("é", 120), Repeat("é", 99)},
                    LogLineCase{"ThreeByteLast", Repeat("a", 98) + "€€", Repeat("a", 98) + "€"},
                    LogLineCase{"FourByteLast", Repeat("a", 98) + "😀b", Repeat("a", 98) + "😀"},
                    LogLineCase{"NinetyNineMixed", Repeat("µ", 50) + Repeat("b", 49),
                                Repeat("µ", 50) + Repeat("b", 49)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Cp1252ToUtf8Test, BoardBytesBecomeTheirCharacters) {
    EXPECT_EQ(Cp1252ToUtf8("V2.4"), "V2.4");
    EXPECT_EQ(Cp1252ToUtf8("\xE9t\xE9 \x80 \x96 \xFF"), "été € – ÿ");
    EXPECT_EQ(Cp1252ToUtf8("\x81"), "\xEF\xBF\xBD");  // unassigned: U+FFFD
}

struct ScanCase {
    std::string text;
    std::optional<uint32_t> value;
};

class ScanFieldNumberTest : public testing::TestWithParam<ScanCase> {};

// The number fields read their text as the C library's "%u" does.
TEST_P(ScanFieldNumberTest, ReadsTheNumberAtTheStart) {
    EXPECT_EQ(ScanFieldNumber(GetParam().text), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(Texts, ScanFieldNumberTest,
                         testing::Values(ScanCase{"96", 96u}, ScanCase{"  42abc", 42u},
                                         ScanCase{"\t7 8", 7u}, ScanCase{"", std::nullopt},
                                         ScanCase{"   ", std::nullopt},
                                         ScanCase{"x1", std::nullopt}, ScanCase{"+5", 5u},
                                         ScanCase{"-1", 4294967295u}, ScanCase{"4294967296", 0u},
                                         ScanCase{"99999999999", 1215752191u},
                                         // Only the first 63 characters are read.
                                         ScanCase{std::string(62, '0') + "12", 1u}));

TEST(SaveFieldTest, RangeFailureKeepsTheValueTypedAndNotANumberKeepsNone) {
    const FieldCheck steps{true, 1, 128};
    FieldOutcome outcome = SaveField("129", steps);
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.value, 129u);
    EXPECT_EQ(outcome.message, "Please enter an integer between 1 and 128.");
    outcome = SaveField("", steps);
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.value, std::nullopt);
    EXPECT_EQ(outcome.message, "Please enter a positive integer.");
    EXPECT_TRUE(SaveField("4294967295", FieldCheck{}).ok);
}

}  // namespace
}  // namespace tavlo
