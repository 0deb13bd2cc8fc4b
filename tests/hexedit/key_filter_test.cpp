/*
 * Checks the keyboard filter that keeps a leading 0x in a number field intact. FilterCharacter
 * judges one typed character and FilterKeyDown judges Ctrl+X, Ctrl+V and Delete, both from the
 * text and the selection before the edit. The typing tests run whole sequences through a small
 * model of the field, whose text and caret after one character are the input for the next verdict,
 * and compare the final text. The other tests look at single verdicts.
 */
#include "hexedit/key_filter.h"

#include <gtest/gtest.h>

#include "case_names.h"

#include <string>

namespace {

using tavlo::FieldState;
using tavlo::FilterAction;
using tavlo::FilterCharacter;
using tavlo::FilterKeyDown;
using tavlo::WatchedKey;

// The field as the line edit holds it, with what it does to the characters
// that the filter lets through: insert in place of the selection, or erase for
// Backspace.
struct Field {
    std::u16string text;
    // The selection runs from start up to but not including end, and equal values mean a bare
    // caret. Type relies on 0 <= start <= end <= text.size().
    int start = 0;
    int end = 0;

    void Type(char32_t code) {
        // The filter has to see the field before any change, because its verdict depends on what
        // the character would replace.
        const tavlo::CharacterVerdict verdict = FilterCharacter(code, {text, start, end});
        if (verdict.action == FilterAction::Eat) {
            return;
        }
        // With a bare caret, Backspace first widens the selection by one to the left, so that the
        // erase below removes that character. At position 0 the range stays empty and nothing is
        // erased.
        if (code == tavlo::kBackspaceCode) {
            if (start == end && start > 0) {
                --start;
            }
        } else {
            // Inserting at the end of the selection keeps start and end valid for the erase:
            // typing 5 over the prefix of "0x1F" gives "0x51F", and erasing 0 to 2 leaves "51F".
            // The verdict's character is stored, not the typed one, since the filter may change
            // its case.
            text.insert(static_cast<size_t>(end), 1, static_cast<char16_t>(verdict.character));
        }
        text.erase(static_cast<size_t>(start), static_cast<size_t>(end - start));
        start = end = code == tavlo::kBackspaceCode ? start : start + 1;
    }
};

struct TypingCase {
    const char* name;
    Field before;
    std::u32string typed;  // \b is Backspace
    std::u16string after;
};

class TypingTest : public testing::TestWithParam<TypingCase> {};

TEST_P(TypingTest, GivesTheText) {
    // Type edits the field in place and the test parameter is const, so the sequence runs on a
    // copy.
    Field field = GetParam().before;
    for (char32_t c : GetParam().typed) {
        field.Type(c);
    }
    EXPECT_EQ(field.text, GetParam().after);
}

// The prefix may be removed whole or lose its x, but not its 0 alone. With only the 0 of "0x1F"
// selected, 5 would give "5x1F" and Backspace "x1F", so both are eaten, while Backspace behind the
// x passes and leaves "01F".
INSTANTIATE_TEST_SUITE_P(
    Sequences, TypingTest,
    testing::Values(
        TypingCase{"PrefixThenDigits", {u"", 0, 0}, U"0x1f", u"0x1F"},
        TypingCase{"XIntoEmptyField", {u"", 0, 0}, U"xX", u""},
        TypingCase{"XAfterAnotherDigit", {u"5", 1, 1}, U"x", u"5"},
        TypingCase{"XNotAtPositionOne", {u"00", 2, 2}, U"x", u"00"},
        TypingCase{"UpperXStoredLower", {u"0", 1, 1}, U"X", u"0x"},
        TypingCase{"SecondXAfterPrefix", {u"0x", 2, 2}, U"x", u"0x"},
        TypingCase{"XReplacesTheX", {u"0x1F", 1, 2}, U"X", u"0x1F"},
        TypingCase{"LettersUpperCased", {u"0x1F", 4, 4}, U"ab", u"0x1FAB"},
        TypingCase{"FirstCharacterSelected", {u"0x1F", 0, 1}, U"5\b", u"0x1F"},
        TypingCase{"PrefixSelected", {u"0x1F", 0, 2}, U"5", u"51F"},
        TypingCase{"AllSelected", {u"0x1F", 0, 4}, U"7", u"7"},
        TypingCase{"BackspaceAfterTheZero", {u"0x1F", 1, 1}, U"\b", u"0x1F"},
        TypingCase{"BackspaceAfterTheX", {u"0x1F", 2, 2}, U"\b", u"01F"},
        TypingCase{"BackspaceOverPrefix", {u"0x1F", 0, 2}, U"\b", u"1F"},
        // The Backspace guard needs the 0 in front.
        TypingCase{"BackspaceWithoutZero", {u"1x", 1, 1}, U"\b", u"x"},
        TypingCase{"RefusedCharacters", {u"12", 2, 2}, U"g- +G\u00e9\u20ac\U0001F600\x7f", u"12"},
        TypingCase{"DecimalDigits", {u"", 0, 0}, U"4096", u"4096"}),
    [](const testing::TestParamInfo<TypingCase>& info) { return info.param.name; });

// Caret 0 is in front of the 0 and caret 1 between the 0 and the x. The range includes hex digits
// and x, which are accepted elsewhere, so it is the position that refuses them here.
TEST(KeyFilterTest, NothingPrintableGoesInFrontOfOrInsideThePrefix) {
    for (int caret : {0, 1}) {
        for (char32_t c = 32; c < 256; ++c) {
            EXPECT_EQ(FilterCharacter(c, {u"0x1F", caret, caret}).action, FilterAction::Eat)
                << "caret " << caret << " code " << static_cast<int>(c);
        }
    }
}

TEST(KeyFilterTest, ControlCharactersOtherThanGuardedBackspacePass) {
    // Only the 0 is selected, the same state in which Backspace is eaten, so these codes are shown
    // to pass where the guard is active.
    for (char32_t c : {U'\t', U'\r', U'\x1b', U'\x03', U'\x16', U'\x18'}) {
        const tavlo::CharacterVerdict verdict = FilterCharacter(c, {u"0x1F", 0, 1});
        EXPECT_EQ(verdict.action, FilterAction::Pass);
        EXPECT_EQ(verdict.character, c);
    }
}

struct KeyDownCase {
    WatchedKey key;
    FieldState field;
    // This decides the Ctrl+V rows. The Ctrl+X and Delete rows carry false throughout and still
    // expect both verdicts.
    bool pasteAllowed;
    FilterAction expected;
};

class KeyDownTest : public testing::TestWithParam<KeyDownCase> {};

TEST_P(KeyDownTest, EatsOnlyWhatWouldBreakThePrefix) {
    const KeyDownCase& c = GetParam();
    EXPECT_EQ(FilterKeyDown(c.key, c.field, c.pasteAllowed), c.expected);
}

// Delete with a bare caret takes the character behind it, so at caret 0 it would turn "0x1F" into
// "x1F" and is eaten. At caret 1 it takes the x and passes.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyDownTest,
    testing::Values(KeyDownCase{WatchedKey::CtrlX, {u"0x1F", 0, 1}, false, FilterAction::Eat},
                    KeyDownCase{WatchedKey::CtrlX, {u"0x1F", 0, 2}, false, FilterAction::Pass},
                    KeyDownCase{WatchedKey::CtrlX, {u"0x1F", 1, 2}, false, FilterAction::Pass},
                    KeyDownCase{WatchedKey::CtrlX, {u"01F", 0, 1}, false, FilterAction::Pass},
                    KeyDownCase{WatchedKey::Delete, {u"0x1F", 0, 0}, false, FilterAction::Eat},
                    KeyDownCase{WatchedKey::Delete, {u"0x1F", 0, 1}, false, FilterAction::Eat},
                    KeyDownCase{WatchedKey::Delete, {u"0x1F", 1, 1}, false, FilterAction::Pass},
                    KeyDownCase{WatchedKey::Delete, {u"0x1F", 0, 2}, false, FilterAction::Pass},
                    KeyDownCase{WatchedKey::Delete, {u"12", 0, 0}, false, FilterAction::Pass},
                    KeyDownCase{WatchedKey::CtrlV, {u"0x1F", 4, 4}, true, FilterAction::Pass},
                    KeyDownCase{WatchedKey::CtrlV, {u"0x1F", 4, 4}, false, FilterAction::Eat}),
    [](const testing::TestParamInfo<KeyDownCase>& info) {
        // "Delete_0x1F_0_1": the key, the field's text and its selection.
        const KeyDownCase& c = info.param;
        const char* key = c.key == WatchedKey::CtrlX   ? "CtrlX"
                          : c.key == WatchedKey::CtrlV ? "CtrlV"
                                                       : "Delete";
        // GoogleTest needs distinct names within a suite. Several rows share key and text, and the
        // two Ctrl+V rows differ only in the paste flag, so each of these parts is needed.
        return std::string(key) + "_" + tavlo::test::TextName(c.field.text) + "_" +
               std::to_string(c.field.start) + "_" + std::to_string(c.field.end) +
               (c.pasteAllowed ? "_PasteAllowed" : "");
    });

}  // namespace
