/*
 * Table-driven checks that turn the text of a number field into 32-bit values and back. One table
 * covers the hex, unsigned and signed scanners, one the detected mode, value and converted text of
 * a field, and one the padded hex display of signed values. The field and format tests feed the
 * produced text back into the reading functions, so a change in writing can show up as a failure
 * in reading. Produced text is narrow and gets widened character by character first, which is
 * enough because the expected texts are ASCII.
 */
#include "hexedit/hex_text.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>

#include "case_names.h"
#include "hexedit/number_scan.h"

namespace {

using tavlo::ConvertFieldText;
using tavlo::FieldValue;
using tavlo::FormatFieldValue;
using tavlo::IsHexMode;

struct ScanCase {
    std::u16string text;
    uint32_t hex;      // "%x"
    uint32_t decimal;  // "%u", and "%d" as the same bits
};

class ScanTest : public testing::TestWithParam<ScanCase> {};

TEST_P(ScanTest, ReadsLikeTheCLibraryWithLow32BitsKept) {
    const ScanCase& c = GetParam();
    EXPECT_EQ(tavlo::ScanHex(c.text), c.hex);
    EXPECT_EQ(tavlo::ScanUnsigned(c.text), c.decimal);
    // The cast keeps the bits: 0x80000000 in the decimal column is expected as INT32_MIN from the
    // signed scan, and 0xFFFFFFFF as -1.
    EXPECT_EQ(tavlo::ScanSigned(c.text), static_cast<int32_t>(c.decimal));
}

// Reading stops at the first character that does not fit the base, so "1A" is 1 in decimal and
// "0x0x5" is 0. Overlong numbers wrap: 99999999999 less 23 times 2^32 leaves 1215752191. In hex,
// "-2147483648" keeps 0x47483648 and negates it to 0xB8B7C9B8.
INSTANTIATE_TEST_SUITE_P(
    Texts, ScanTest,
    testing::Values(ScanCase{u"", 0, 0}, ScanCase{u"0x", 0, 0}, ScanCase{u"-", 0, 0},
                    ScanCase{u"zz", 0, 0}, ScanCase{u" \t\r\n\v\f12", 0x12, 12},
                    ScanCase{u"+7", 7, 7}, ScanCase{u"-1", 0xFFFFFFFF, 0xFFFFFFFF},
                    ScanCase{u"-0x10", 0xFFFFFFF0, 0}, ScanCase{u"0X1f", 0x1F, 0},
                    ScanCase{u"0x0x5", 0, 0}, ScanCase{u"1A", 0x1A, 1}, ScanCase{u"ab", 0xAB, 0},
                    ScanCase{u"12 34", 0x12, 12}, ScanCase{u"- 5", 0, 0}, ScanCase{u"+-5", 0, 0},
                    // Too long for 32 bits: the low 32 bits stay.
                    ScanCase{u"123456789", 0x23456789, 123456789},
                    ScanCase{u"4294967296", 0x94967296, 0},
                    ScanCase{u"99999999999", 0x99999999, 1215752191},
                    ScanCase{u"-2147483648", 0xB8B7C9B8, 0x80000000},
                    // Only ASCII blanks and digits count.
                    ScanCase{u"\u00a01", 0, 0}, ScanCase{u"\uff11", 0, 0}),
    [](const testing::TestParamInfo<ScanCase>& info) {
        return tavlo::test::TextName(info.param.text);
    });

struct FieldCase {
    std::u16string text;
    bool hexMode;
    uint32_t value;         // what GetValue gives
    std::string converted;  // what the conversion shows
};

class FieldTextTest : public testing::TestWithParam<FieldCase> {};

TEST_P(FieldTextTest, ModeValueAndConversion) {
    const FieldCase& c = GetParam();
    const bool hexMode = IsHexMode(c.text);
    EXPECT_EQ(hexMode, c.hexMode);
    // The detected mode goes in here, not the expected one, so a wrong detection also shows in the
    // value and in the conversion.
    EXPECT_EQ(FieldValue(c.text, hexMode), c.value);
    const std::string converted = ConvertFieldText(c.text, hexMode);
    EXPECT_EQ(converted, c.converted);
    // The conversion changes how the number is shown, never the number.
    const std::u16string back(converted.begin(), converted.end());
    // Conversion switches the base, so the mode has to be detected afresh: "0x0100" becomes "256",
    // which must now count as decimal to give 256 again.
    EXPECT_EQ(FieldValue(back, IsHexMode(back)), c.value);
}

// An upper-case hex letter selects hex mode even without a prefix, so "1A" is 26. Bits above the
// low 32 are gone before conversion: "0x123456789" keeps 0x23456789 and is shown as 591751049.
INSTANTIATE_TEST_SUITE_P(
    Texts, FieldTextTest,
    testing::Values(FieldCase{u"0x0100", true, 256, "256"}, FieldCase{u"256", false, 256, "0x100"},
                    FieldCase{u"0x1A", true, 26, "26"}, FieldCase{u"26", false, 26, "0x1A"},
                    FieldCase{u"1A", true, 26, "26"}, FieldCase{u"0x0000", true, 0, "0"},
                    FieldCase{u"0", false, 0, "0x0"},
                    // Lower-case letters alone do not make hexadecimal.
                    FieldCase{u"ab", false, 0, "0x0"}, FieldCase{u"AB", true, 171, "171"},
                    FieldCase{u"01F", true, 31, "31"}, FieldCase{u"0x", true, 0, "0"},
                    FieldCase{u"", false, 0, "0x0"},
                    // Only a lower-case x makes the prefix; 0X10 reads as decimal 0.
                    FieldCase{u"0X10", false, 0, "0x0"},
                    FieldCase{u"0x123456789", true, 0x23456789, "591751049"},
                    FieldCase{u"4294967295", false, 0xFFFFFFFF, "0xFFFFFFFF"},
                    FieldCase{u"4294967296", false, 0, "0x0"},
                    FieldCase{u"-1", false, 0xFFFFFFFF, "0xFFFFFFFF"},
                    FieldCase{u"0xffffffff", true, 0xFFFFFFFF, "4294967295"}),
    [](const testing::TestParamInfo<FieldCase>& info) {
        return tavlo::test::TextName(info.param.text);
    });

struct FormatCase {
    int32_t value;
    std::string text;
};

class FormatTest : public testing::TestWithParam<FormatCase> {};

// The digits come out in lower case here, unlike in the converted texts above, and lower-case
// letters do not select hex mode. The 0x in front is therefore what makes "0x00ff" read back as
// 255.
TEST_P(FormatTest, ShowsHexWithAtLeastFourDigitsAndReadsBack) {
    const FormatCase& c = GetParam();
    const std::string text = FormatFieldValue(c.value);
    EXPECT_EQ(text, c.text);
    const std::u16string shown(text.begin(), text.end());
    EXPECT_TRUE(IsHexMode(shown));
    // Negative values are compared as bit patterns: -4 is shown as 0xfffffffc and reads back as
    // 4294967292.
    EXPECT_EQ(FieldValue(shown, true), static_cast<uint32_t>(c.value));
}

INSTANTIATE_TEST_SUITE_P(Values, FormatTest,
                         testing::Values(FormatCase{0, "0x0000"}, FormatCase{4, "0x0004"},
                                         FormatCase{255, "0x00ff"}, FormatCase{0x1FFC, "0x1ffc"},
                                         FormatCase{0x12345, "0x12345"},
                                         FormatCase{-1, "0xffffffff"}, FormatCase{-4, "0xfffffffc"},
                                         FormatCase{INT32_MIN, "0x80000000"},
                                         FormatCase{INT32_MAX, "0x7fffffff"}),
                         [](const testing::TestParamInfo<FormatCase>& info) {
                             // Named after the text it should give: "0x00ff" is Shows0x00ff.
                             return "Shows" + info.param.text;
                         });

}  // namespace
