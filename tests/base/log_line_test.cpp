/*
 * Checks two text helpers: one cuts a line to 99 characters, counted as UTF-8 characters and not
 * as bytes, and the other turns Windows-1252 bytes into UTF-8. The line cases run from a table
 * through one parameterized test, while the byte conversions are compared directly.
 */
#include "base/log_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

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

// ThreeByteLast begins as 100 characters in 104 bytes: 98 letters and two euro signs. The first
// sign is character 99 and stays whole, the second is dropped.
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
    // A hex escape takes in as many hex digits as follow it; here the t, the spaces and the
    // closing quote end them.
    EXPECT_EQ(Cp1252ToUtf8("\xE9t\xE9 \x80 \x96 \xFF"), "été € – ÿ");
    EXPECT_EQ(Cp1252ToUtf8("\x81"), "\xEF\xBF\xBD");  // unassigned: U+FFFD
}

}  // namespace
}  // namespace tavlo
