/*
 * Checks the decision whether clipboard text may be pasted into a number field. CheckPasteText
 * weighs the text against the field's content and selection, so the same text can be accepted in
 * one place and refused in another. PasteAllowed combines that check with what is known of the
 * clipboard, including the case where its text could not be read.
 */
#include "hexedit/paste_check.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using tavlo::CheckPasteText;
using tavlo::ClipboardPeek;
using tavlo::FieldState;
using tavlo::PasteAllowed;

struct PasteCase {
    const char* name;
    FieldState field;
    std::string paste;
    bool accepted;
};

class PasteCheckTest : public testing::TestWithParam<PasteCase> {};

TEST_P(PasteCheckTest, Decides) {
    const PasteCase& c = GetParam();
    EXPECT_EQ(CheckPasteText(c.field, c.paste), c.accepted);
}

// A prefixed text must land at the very front, with no prefix of the field left behind it: over
// the 0x of "0x34" it gives "0x1234", but after it "0x0x1234". A lone x needs a 0 just before it,
// so "x5" fits after "0" and not after "5". Even an empty text is refused between the 0 and the x.
INSTANTIATE_TEST_SUITE_P(
    Cases, PasteCheckTest,
    testing::Values(PasteCase{"PrefixedIntoEmpty", {u"", 0, 0}, "0x12", true},
                    PasteCase{"PrefixedAfterFieldPrefix", {u"0x34", 2, 2}, "0x12", false},
                    PasteCase{"PrefixedOverFieldPrefix", {u"0x34", 0, 2}, "0x12", true},
                    PasteCase{"PrefixedInFrontOfDecimal", {u"34", 0, 0}, "0X12", true},
                    PasteCase{"PrefixedInsideDecimal", {u"34", 1, 1}, "0x12", false},
                    PasteCase{"LoneXAfterZero", {u"0", 1, 1}, "x5", true},
                    PasteCase{"LoneXAfterOtherDigit", {u"5", 1, 1}, "x5", false},
                    PasteCase{"LoneXReplacingX", {u"0x34", 1, 2}, "X5", true},
                    PasteCase{"LoneXAfterPrefix", {u"0x34", 4, 4}, "x", false},
                    PasteCase{"LoneXIntoEmpty", {u"", 0, 0}, "x", false},
                    PasteCase{"InsideFieldPrefix", {u"0x34", 1, 1}, "5", false},
                    PasteCase{"InFrontOfFieldPrefix", {u"0x34", 0, 0}, "5", false},
                    PasteCase{"FirstCharacterSelected", {u"0x34", 0, 1}, "5", false},
                    PasteCase{"DigitsEitherCase", {u"0x34", 4, 4}, "aBc09F", true},
                    PasteCase{"NotAHexDigit", {u"", 0, 0}, "12G", false},
                    PasteCase{"Blank", {u"", 0, 0}, " 12", false},
                    PasteCase{"Sign", {u"", 0, 0}, "-1", false},
                    PasteCase{"LineEnd", {u"", 0, 0}, "12\n", false},
                    PasteCase{"Accented", {u"", 0, 0}, "\xc3\xa9", false},
                    PasteCase{"SecondPrefix", {u"", 0, 0}, "0x0x1", false},
                    PasteCase{"Empty", {u"12", 1, 1}, "", true},
                    PasteCase{"EmptyInsidePrefix", {u"0x12", 1, 1}, "", false}),
    [](const testing::TestParamInfo<PasteCase>& info) { return info.param.name; });

TEST(PasteAllowedTest, NeedsOfferedTextThatPassesTheCheckWhenRead) {
    const FieldState field{u"12", 2, 2};
    // Without an offer the answer is no, even though the clipboard opened.
    EXPECT_FALSE(PasteAllowed(field, ClipboardPeek{false, true, std::nullopt}));
    EXPECT_TRUE(PasteAllowed(field, ClipboardPeek{true, true, "34"}));
    EXPECT_FALSE(PasteAllowed(field, ClipboardPeek{true, true, "3G"}));
    // A clipboard that would not open, or gave no text, leaves only the offer.
    EXPECT_TRUE(PasteAllowed(field, ClipboardPeek{true, false, std::nullopt}));
    // There is no text for CheckPasteText to judge here, so true means only that text was offered.
    EXPECT_TRUE(PasteAllowed(field, ClipboardPeek{true, true, std::nullopt}));
}

}  // namespace
