/*
 * Compares the command line's text helpers with exact values and strings: parsing and range checks
 * of numbers, the choice of words for a backup, and the printed forms of reads, boards,
 * differences and progress. The tests pass in plain values and look at what comes back, so they
 * share no state and can run in any order. ParseNumber is driven by a table of named cases;
 * CheckNumber is tested mainly for the message it builds when a number is refused. Most strings
 * are compared whole, so a change of wording or spacing in a helper has to be made here too.
 */
#include "cli/cli_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tavlo::cli {
namespace {

// One row of the parsing table; nullopt as the value means that the text must be refused.
struct NumberCase {
    const char* name;
    const char* text;
    bool allowHex;
    std::optional<uint64_t> value;
};

// GoogleTest finds this through the argument's namespace, so it has to stay beside NumberCase.
// Without it a failing case would be shown as a dump of its bytes.
void PrintTo(const NumberCase& c, std::ostream* os) {
    *os << c.name;
}

class ParseNumberTest : public testing::TestWithParam<NumberCase> {};

// The optionals are compared whole, so a refused text cannot pass for a parsed zero.
TEST_P(ParseNumberTest, ReadsOnlyWhatItShould) {
    const NumberCase& c = GetParam();
    EXPECT_EQ(ParseNumber(c.text, c.allowHex), c.value);
}

// The lambda turns each case's name into part of the test name, so the names must be unique and
// free of blanks and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseNumberTest,
    testing::Values(NumberCase{"Decimal", "96", false, 96},
                    // A leading zero is not octal: "010" is ten, as typed.
                    NumberCase{"LeadingZeroIsDecimal", "010", true, 10},
                    NumberCase{"Hex", "0x1FfC", true, 0x1FFC},
                    NumberCase{"HexWhereOnlyDecimal", "0x10", false, std::nullopt},
                    NumberCase{"HexPrefixAlone", "0x", true, std::nullopt},
                    NumberCase{"Empty", "", true, std::nullopt},
                    NumberCase{"Negative", "-1", false, std::nullopt},
                    NumberCase{"Plus", "+1", false, std::nullopt},
                    NumberCase{"Blank", " 1", false, std::nullopt},
                    NumberCase{"HexLettersWithoutPrefix", "1F", true, std::nullopt},
                    NumberCase{"Max64", "18446744073709551615", false, UINT64_MAX},
                    NumberCase{"Beyond64", "18446744073709551616", false, std::nullopt}),
    [](const testing::TestParamInfo<NumberCase>& info) { return std::string(info.param.name); });

// Both bounds belong to the range: with 1 to 128, 128 is accepted while 129 and 0 are refused.
TEST(CheckNumber, SaysWhichOptionAndWhy) {
    EXPECT_EQ(CheckNumber("--steps", "128", false, 1, 128).value, 128u);
    EXPECT_EQ(CheckNumber("--steps", "129", false, 1, 128).error,
              "--steps: 129 is out of range 1 to 128");
    EXPECT_EQ(CheckNumber("--steps", "0", false, 1, 128).error,
              "--steps: 0 is out of range 1 to 128");
    EXPECT_EQ(CheckNumber("--from", "x1", true, 0, 10).error,
              "--from: 'x1' is not a number (decimal, or hexadecimal with 0x)");
    // Past 64 bits a number is out of range like any other, never wrapped.
    EXPECT_EQ(CheckNumber("--repeat", "18446744073709551616", false, 0, 4294967295).error,
              "--repeat: 18446744073709551616 is out of range 0 to 4294967295");
    // This is 2 to the 64th, one more than 64 bits hold. The message repeats it as typed instead
    // of a wrapped value.
    EXPECT_EQ(CheckNumber("--from", "0x10000000000000000", true, 0, 0x2007).error,
              "--from: 0x10000000000000000 is out of range 0x0000 to 0x2007");
    // 4294967297 is 2^32 + 1. Narrowed to 32 bits before the check it would become 1 and pass as a
    // valid value.
    EXPECT_EQ(CheckNumber("--motors", "4294967297", false, 0, 255).error,
              "--motors: 4294967297 is out of range 0 to 255");
    // A long value is cut: the message stays readable.
    EXPECT_EQ(CheckNumber("--steps", std::string(5000, 'x'), false, 1, 128).error,
              "--steps: '" + std::string(37, 'x') + "...' is not a decimal number");
}

TEST(BackupWords, KeepsOnlyWordsThatExist) {
    // Reading 0x1FFE..0x2008 crosses into the ID words, the three missing
    // words and the configuration word.
    std::vector<uint16_t> words(10);
    // Each value carries its own index, so a word paired with the wrong address shows up.
    for (size_t i = 0; i < words.size(); ++i) {
        words[i] = static_cast<uint16_t>(0x100 + i);
    }
    const std::vector<HexWord> kept = BackupWords(0x1FFE, words);
    std::vector<uint32_t> addresses;
    for (const HexWord& word : kept) {
        addresses.push_back(word.address);
    }
    // Ten words go in and seven come out: indexes 6 to 8, which are 0x2004 to 0x2006, are dropped.
    EXPECT_EQ(addresses,
              (std::vector<uint32_t>{0x1FFE, 0x1FFF, 0x2000, 0x2001, 0x2002, 0x2003, 0x2007}));
    // 0x2007 - 0x1FFE is 9, so the last word must still hold 0x100 + 9 after the gap before it.
    EXPECT_EQ(kept.back().value, 0x109);
}

// A line holds four words, so the fifth starts a new one at 0x1FFC + 4 = 0x2000. No words give no
// text at all, not even a line end.
TEST(FormatReadLines, WindowFormatWithShortLastLine) {
    EXPECT_EQ(FormatReadLines(0x1FFC, {0x3FFF, 0x0001, 0x00AB, 0x2800, 0x0007}),
              "1FFC : 3FFF 0001 00AB 2800\n2000 : 0007\n");
    EXPECT_EQ(FormatReadLines(0, {}), "");
}

// The dash keeps an empty serial or product from leaving an empty column, so a line keeps its five
// fields.
TEST(FormatBoardLine, TabSeparatedWithDashForMissing) {
    EXPECT_EQ(FormatBoardLine("/dev/hidraw2", "", "", 65, 33), "/dev/hidraw2\t-\t-\t65\t33\n");
    EXPECT_EQ(FormatBoardLine("/dev/hidraw3", "KT-7", "KOTAR interface", 9, 9),
              "/dev/hidraw3\tKT-7\tKOTAR interface\t9\t9\n");
}

TEST(FormatDifferences, CountThenFirstOnes) {
    std::vector<ops::WordDifference> differences;
    // The addresses run from 0x10 to 0x1B. Ten are listed, up to 0x19, which leaves two for the
    // closing count.
    for (uint32_t i = 0; i < 12; ++i) {
        differences.push_back({0x10 + i, 0x1234, 0x3FFF});
    }
    const std::string text = FormatDifferences(differences);
    EXPECT_EQ(text.substr(0, text.find('\n')), "verify: 12 words differ (address: file, PIC)");
    EXPECT_NE(text.find("  0x0010: 0x1234, 0x3FFF\n"), std::string::npos);
    EXPECT_NE(text.find("  0x0019: 0x1234, 0x3FFF\n"), std::string::npos);
    EXPECT_EQ(text.find("0x001A:"), std::string::npos);  // only the first ten
    EXPECT_NE(text.find("... and 2 more"), std::string::npos);
    EXPECT_EQ(FormatDifferences({{0x2007, 1, 2}}),
              "verify: 1 word differs (address: file, PIC)\n  0x2007: 0x0001, 0x0002\n");
}

TEST(ProgressBarText, FillsInProportion) {
    EXPECT_EQ(ProgressBarText(0, 8200, "words", 10), "[          ]   0%  0/8200 words");
    EXPECT_EQ(ProgressBarText(4100, 8200, "words", 10), "[#####     ]  50%  4100/8200 words");
    // A count above the total is held at the total, in the figures as well as in the bar. A total
    // of zero counts as finished, as there is no proportion to work out.
    EXPECT_EQ(ProgressBarText(9000, 8200, "words", 10), "[##########] 100%  8200/8200 words");
    EXPECT_EQ(ProgressBarText(0, 0, "words", 4), "[####] 100%  0/0 words");
}

TEST(ProgressLineText, ShowsTimesAndNeverWraps) {
    struct Case {
        const char* name;
        uint64_t done;
        uint64_t elapsed;
        unsigned columns;
        const char* expected;
    };
    const Case cases[] = {
        {"WideTerminalFullBar", 4100, 12, 200,
         "[###############               ]  50%  4100/8200 words  0:12, 0:12 left"},
        {"NoPaceYet", 0, 0, 200, "[                              ]   0%  0/8200 words  0:00"},
        {"NarrowBarFirst", 4100, 75, 60,
         "[#########         ]  50%  4100/8200 words  1:15, 1:15 left"},
        {"TooNarrowCutsTheLine", 4100, 75, 20, "[]  50%  4100/8200 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string line = ProgressLineText(c.done, 8200, "words", c.elapsed, c.columns);
        EXPECT_EQ(line, c.expected);
        // Strictly less: a line that fills the last column can make a terminal move on to the next
        // row.
        EXPECT_LT(line.size(), c.columns);
    }
}

// One past the highest address allowed. The bounds appear as four hexadecimal digits here, where
// --steps has them in decimal.
TEST(CheckNumber, AddressRangesInHex) {
    EXPECT_EQ(CheckNumber("--from", "0x2008", true, 0, 0x2007).error,
              "--from: 0x2008 is out of range 0x0000 to 0x2007");
}

}  // namespace
}  // namespace tavlo::cli
