/*
 * Checks the upper-casing of clipboard text and the two functions that work on a clipboard, using
 * a fake that records calls made in the wrong state. NormalizeClipboardText is handed a clipboard
 * that is already open and closes it, while PeekClipboard opens and closes it by itself. An empty
 * misuse list shows that no text was read or replaced while it was closed.
 */
#include "hexedit/clipboard_text.h"

#include <gtest/gtest.h>

#include <string>

#include "fake_clipboard.h"

namespace {

using tavlo::test::FakeClipboard;

// The letter x ends up in lower case wherever it stands, not only in a 0x prefix: "Xa" becomes
// "xA".
TEST(RewriteClipboardTextTest, UpperCasesAsciiLettersAndKeepsTheXLowerCase) {
    EXPECT_EQ(tavlo::RewriteClipboardText("hello"), "HELLO");
    EXPECT_EQ(tavlo::RewriteClipboardText("0x1f"), "0x1F");
    EXPECT_EQ(tavlo::RewriteClipboardText("0X1F"), "0x1F");
    EXPECT_EQ(tavlo::RewriteClipboardText("xyz Xa"), "xYZ xA");
    // Only a to z change: UTF-8 sequences and everything else stay byte for byte.
    EXPECT_EQ(tavlo::RewriteClipboardText("stra\xc3\x9f"
                                          "e \xc3\xa0!\n"),
              "STRA\xc3\x9f"
              "E \xc3\xa0!\n");
    EXPECT_EQ(tavlo::RewriteClipboardText(""), "");
}

TEST(NormalizeClipboardTextTest, RewritesTheTextAndCloses) {
    FakeClipboard clipboard;
    clipboard.text = "hello";
    // Opening is the caller's part; without it the read would be noted as misuse.
    ASSERT_TRUE(clipboard.Open());
    tavlo::NormalizeClipboardText(clipboard);
    EXPECT_EQ(clipboard.text, "HELLO");
    EXPECT_FALSE(clipboard.isOpen);
    EXPECT_TRUE(clipboard.misuse.empty());
}

TEST(NormalizeClipboardTextTest, WithoutTextOnlyCloses) {
    FakeClipboard clipboard;
    ASSERT_TRUE(clipboard.Open());
    tavlo::NormalizeClipboardText(clipboard);
    // Still no value rather than an empty string: nothing was written back.
    EXPECT_FALSE(clipboard.text.has_value());
    EXPECT_FALSE(clipboard.isOpen);
    EXPECT_TRUE(clipboard.misuse.empty());
}

TEST(PeekClipboardTest, ReadsTheTextAndClosesAgain) {
    FakeClipboard clipboard;
    clipboard.text = "0x12";
    const tavlo::ClipboardPeek peek = tavlo::PeekClipboard(clipboard);
    EXPECT_TRUE(peek.offersText);
    EXPECT_TRUE(peek.opened);
    EXPECT_EQ(peek.text, "0x12");
    EXPECT_FALSE(clipboard.isOpen);
    EXPECT_EQ(clipboard.opens, 1);
    EXPECT_TRUE(clipboard.misuse.empty());
}

// Whether text is on offer can be asked without opening, so a refusal loses only the text itself.
TEST(PeekClipboardTest, ARefusingClipboardStillTellsWhetherItOffersText) {
    FakeClipboard clipboard;
    clipboard.text = "0x12";
    clipboard.refuseOpen = true;
    const tavlo::ClipboardPeek peek = tavlo::PeekClipboard(clipboard);
    EXPECT_TRUE(peek.offersText);
    EXPECT_FALSE(peek.opened);
    EXPECT_FALSE(peek.text.has_value());
    EXPECT_TRUE(clipboard.misuse.empty());
}

}  // namespace
