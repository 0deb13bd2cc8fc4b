/*
 * Drives a real CHexEdit with key, mouse, input method and menu events, then checks its text,
 * caret, hex mode, value and message boxes. Text enters by paths with different rules: typing and
 * input method commits are filtered and upper-cased, Ctrl+V and the middle click insert accepted
 * text as it is, and the menu's paste rewrites the clipboard first. setText goes round the filter,
 * which lets a test start from any text. A FakeClipboard set through SetClipboard serves the
 * field's own checks, while the line edit's paste still takes its text from Qt's clipboard.
 */
#include "hexedit/hex_edit.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QImage>
#include <QInputMethodEvent>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QTimer>

#include <memory>
#include <optional>
#include <string>

#include "fake_clipboard.h"
#include "hexedit/context_menu.h"
#include "support/recording_ui.h"

namespace {

// The clipboard belongs to the application object, which must exist before a test runs; callers do
// not delete it.
QClipboard* Clipboard() {
    return QGuiApplication::clipboard();
}

class HexEditTest : public testing::Test {
protected:
    // The clipboard outlives each fixture, so text left by an earlier test would change what the
    // next one pastes or finds enabled in the menu.
    HexEditTest() {
        Clipboard()->clear();
        edit.SetMessageBoxService(&ui);
        edit.show();
    }

    // The end is exclusive, while Qt wants a length: Select(2, 4) on "0x1F" selects "1F".
    void Select(int start, int end) { edit.setSelection(start, end - start); }
    void Caret(int position) { edit.setCursorPosition(position); }
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(&edit, key, modifiers);
    }
    // The menu's entries by command id: enabled or not.
    std::map<int, bool> MenuStates() {
        // The caller owns the menu, and its actions go with it, so only plain ids and states are
        // returned. Building it also looks at the clipboard: one that refuses to open adds a
        // message box per call.
        std::unique_ptr<QMenu> menu(edit.BuildContextMenu());
        std::map<int, bool> states;
        for (QAction* action : menu->actions()) {
            if (!action->isSeparator()) {
                states[action->data().toInt()] = action->isEnabled();
            }
        }
        return states;
    }

    // Declared before the field so that it is destroyed after it: the field is given a pointer to
    // it.
    tavlo::test::RecordingUi ui;
    CHexEdit edit;
};

TEST_F(HexEditTest, TypingBuildsAPrefixedNumberAndGuardsThePrefix) {
    EXPECT_FALSE(edit.IsHexMode());
    QTest::keyClicks(&edit, "0x1f");
    EXPECT_EQ(edit.text(), "0x1F");
    EXPECT_EQ(edit.cursorPosition(), 4);
    EXPECT_TRUE(edit.IsHexMode());
    EXPECT_EQ(edit.GetValue(), 0x1Fu);

    // None of these may go in after "0x1F": a second x, a letter that is no hexadecimal digit, a
    // sign, a blank or an accented letter.
    QTest::keyClicks(&edit, "xg- ");
    QTest::sendKeyEvent(QTest::Click, &edit, Qt::Key_Eacute, QString::fromUtf8("é"),
                        Qt::NoModifier);
    EXPECT_EQ(edit.text(), "0x1F");

    // Four attempts on the prefix: deleting the 0 from in front, typing before it, deleting it
    // from behind, and typing between 0 and x. All must leave the text alone.
    Caret(0);
    Key(Qt::Key_Delete);
    QTest::keyClicks(&edit, "7");
    Caret(1);
    Key(Qt::Key_Backspace);
    QTest::keyClicks(&edit, "7");
    EXPECT_EQ(edit.text(), "0x1F");

    // The x itself may be removed. The caret then stands after the 0, the one place where typing X
    // forms the prefix again, in lower case.
    Caret(2);
    Key(Qt::Key_Backspace);
    EXPECT_EQ(edit.text(), "01F");
    EXPECT_EQ(edit.cursorPosition(), 1);
    EXPECT_TRUE(edit.IsHexMode());  // because of its F
    QTest::keyClick(&edit, 'X');
    EXPECT_EQ(edit.text(), "0x1F");
    EXPECT_EQ(edit.cursorPosition(), 2);
}

TEST_F(HexEditTest, AReplacedLetterGoesInLikeTypingAndCanBeUndone) {
    edit.setText("12");
    QTest::keyClick(&edit, 'a');
    EXPECT_EQ(edit.text(), "12A");
    EXPECT_EQ(edit.cursorPosition(), 3);
    EXPECT_TRUE(edit.IsHexMode());
    // A single undo takes the whole letter back, and the mode follows the restored text.
    edit.undo();
    EXPECT_EQ(edit.text(), "12");
    EXPECT_FALSE(edit.IsHexMode());
}

TEST_F(HexEditTest, TheFirstCharacterAloneCannotBeRemovedOrReplaced) {
    edit.setText("0x1F");
    Select(0, 1);
    Key(Qt::Key_X, Qt::ControlModifier);
    Key(Qt::Key_Delete, Qt::ShiftModifier);
    Key(Qt::Key_Backspace);
    QTest::keyClicks(&edit, "5");
    EXPECT_EQ(edit.text(), "0x1F");
    EXPECT_EQ(edit.selectedText(), "0");
    // Ctrl+X was refused as a whole: it did not even copy the selected 0.
    EXPECT_TRUE(Clipboard()->text().isEmpty());
    const auto states = MenuStates();
    EXPECT_FALSE(states.at(tavlo::kMenuCutCommand));
    EXPECT_FALSE(states.at(tavlo::kMenuClearCommand));
    EXPECT_TRUE(states.at(tavlo::kMenuCopyCommand));

    // With the x selected as well, no broken prefix would remain, so the replacement is allowed.
    Select(0, 2);
    QTest::keyClicks(&edit, "5");
    EXPECT_EQ(edit.text(), "51F");
}

TEST_F(HexEditTest, CtrlVPastesTheClipboardTextUnchangedWhenTheCheckPasses) {
    Clipboard()->setText("ab");
    Key(Qt::Key_V, Qt::ControlModifier);
    // Pasted letters keep their case, and lower-case digits without a prefix do not count as
    // hexadecimal: the mode stays off and the value is 0.
    EXPECT_EQ(edit.text(), "ab");
    EXPECT_FALSE(edit.IsHexMode());
    EXPECT_EQ(edit.GetValue(), 0u);
    EXPECT_EQ(Clipboard()->text(), "ab");

    // At caret 2 the paste would put a second prefix inside the number, so it is refused without a
    // message. With the old prefix selected it replaces that, and "0x12" joins the remaining "34".
    edit.setText("0x34");
    Clipboard()->setText("0x12");
    Caret(2);
    Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit.text(), "0x34");
    Select(0, 2);
    Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit.text(), "0x1234");
    EXPECT_TRUE(ui.boxes.empty());
}

// Unlike Ctrl+V, the menu's paste changes the clipboard itself, so "ab" arrives as "AB" and counts
// as hexadecimal: 10 * 16 + 11 = 171.
TEST_F(HexEditTest, MenuPasteUpperCasesTheClipboardFirst) {
    Clipboard()->setText("ab");
    ASSERT_TRUE(MenuStates().at(tavlo::kMenuPasteCommand));
    EXPECT_TRUE(edit.OnCommand(tavlo::kMenuPasteCommand));
    EXPECT_EQ(Clipboard()->text(), "AB");
    EXPECT_EQ(edit.text(), "AB");
    EXPECT_TRUE(edit.IsHexMode());
    EXPECT_EQ(edit.GetValue(), 171u);
}

TEST_F(HexEditTest, MenuRewriteKeepsTheClipboardsOtherFormats) {
    // Not deleted here, because setMimeData takes ownership of it.
    auto data = new QMimeData;
    data->setText("hello");
    data->setHtml("<b>hello</b>");
    data->setData("application/x-tavlo-test", QByteArray("\x01\x02", 2));
    QImage image(2, 2, QImage::Format_RGB32);
    image.fill(Qt::red);
    data->setImageData(image);
    Clipboard()->setMimeData(data);

    edit.setText("0x1F");
    Select(2, 4);
    // Clearing needs nothing from the clipboard, yet the text there is rewritten before this menu
    // command too.
    EXPECT_TRUE(edit.OnCommand(tavlo::kMenuClearCommand));
    EXPECT_EQ(edit.text(), "0x");

    const QMimeData* now = Clipboard()->mimeData();
    EXPECT_EQ(now->text(), "HELLO");
    EXPECT_EQ(now->html(), "<b>hello</b>");
    EXPECT_EQ(now->data("application/x-tavlo-test"), QByteArray("\x01\x02", 2));
    ASSERT_TRUE(now->hasImage());
    EXPECT_EQ(qvariant_cast<QImage>(now->imageData()).pixelColor(0, 0), QColor(Qt::red));
}

TEST_F(HexEditTest, MenuHasTheTenEntriesInOrder) {
    edit.setText("0x");
    Caret(2);
    std::unique_ptr<QMenu> menu(edit.BuildContextMenu());
    const QList<QAction*> actions = menu->actions();
    ASSERT_EQ(actions.size(), 10);
    const char* const texts[] = {"&Annuler", nullptr,      "&Couper", "Copi&er",
                                 "C&oller",  "&Supprimer", nullptr,   "Sélectio&nner tout",
                                 nullptr,    "Con&vertir"};
    // Runs parallel to the texts: a null text and an id of 0 mark a separator.
    const int ids[] = {199, 0, 768, 769, 770, 771, 0, 2816, 0, 2817};
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(actions[i]->isSeparator(), texts[i] == nullptr);
        if (texts[i] != nullptr) {
            EXPECT_EQ(actions[i]->text(), QString::fromUtf8(texts[i]));
            EXPECT_EQ(actions[i]->data().toInt(), ids[i]);
        }
    }
    // "0x" holds no number to convert; the whole text is not selected.
    EXPECT_FALSE(actions[9]->isEnabled());
    EXPECT_TRUE(actions[7]->isEnabled());
}

TEST_F(HexEditTest, ContextMenuOpensAtTheEventsPointAndRunsTheChoice) {
    edit.setText("26");
    QPoint shownAt;
    // The timer has to be set before the event is sent: the open menu runs its own event loop, and
    // sendEvent returns only after it closes. The callback fires inside that loop and makes the
    // choice.
    QTimer::singleShot(0, [&] {
        auto menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu == nullptr) {
            ADD_FAILURE() << "no menu open";
            return;
        }
        shownAt = menu->pos();
        QTest::keyClick(menu, 'v');  // "Con&vertir"
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(3, 3), QPoint(120, 90));
    QApplication::sendEvent(&edit, &event);
    EXPECT_EQ(shownAt, QPoint(120, 90));
    // 26 is 1 * 16 + 10, hence 0x1A.
    EXPECT_EQ(edit.text(), "0x1A");
    EXPECT_TRUE(edit.IsHexMode());
}

// Two clipboards are in play: the refusing one answers the field's checks, and Qt's holds the text
// that really gets pasted.
TEST_F(HexEditTest, AClipboardThatWillNotOpenIsReportedOnlyWhenPasteIsWeighed) {
    tavlo::test::FakeClipboard refusing;
    refusing.refuseOpen = true;
    refusing.text = "hello";
    edit.SetClipboard(&refusing);
    Clipboard()->setText("34");  // what the line edit itself pastes

    Key(Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, "Cannot open clipboard!");
    EXPECT_EQ(ui.boxes[0].caption, "tavlo");
    EXPECT_EQ(ui.boxes[0].icon, tavlo::BoxIcon::None);
    EXPECT_EQ(ui.boxes[0].buttons, tavlo::BoxButtons::Ok);
    // The clipboard offers text, and that alone decides.
    EXPECT_EQ(edit.text(), "34");

    EXPECT_TRUE(MenuStates().at(tavlo::kMenuPasteCommand));
    // The second box comes from building the menu, which weighs paste as Ctrl+V did.
    EXPECT_EQ(ui.BoxTexts(), (std::vector<std::string>(2, "Cannot open clipboard!")));

    // Before a menu command the failure is silent and the command still runs.
    Select(0, 1);
    EXPECT_TRUE(edit.OnCommand(tavlo::kMenuClearCommand));
    EXPECT_EQ(edit.text(), "4");
    // Still the two boxes from before, and the refusing clipboard's text was not rewritten.
    EXPECT_EQ(ui.boxes.size(), 2u);
    EXPECT_EQ(refusing.text, "hello");
}

// A middle click pastes the selection (X11's primary selection) where it
// lands, and only what the paste check lets through.
TEST_F(HexEditTest, MiddleClickPasteGoesThroughThePasteCheck) {
    struct Case {
        const char* name;
        std::optional<std::string> selection;
        QString after;
    };
    // Each case starts from "0x0004" with the caret at its end. "hello" is no number and "0x5"
    // would add a second prefix, so both stay out; "1f" is appended with its case unchanged.
    const Case cases[] = {
        {"Word", "hello", "0x0004"},
        {"SecondPrefix", "0x5", "0x0004"},
        {"Digits", "1f", "0x00041f"},
        {"NoSelection", std::nullopt, "0x0004"},
    };
    tavlo::test::FakeClipboard clipboard;
    edit.SetClipboard(&clipboard);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        edit.SetValue(4);
        clipboard.selection = c.selection;
        // At the field's right end: the caret goes after the last character.
        QTest::mouseClick(&edit, Qt::MiddleButton, Qt::NoModifier,
                          QPoint(edit.width() - 2, edit.height() / 2));
        EXPECT_EQ(edit.text(), c.after);
    }
    // Even digits that pass the check must not enter a read-only field.
    edit.setReadOnly(true);
    clipboard.selection = "12";
    QTest::mouseClick(&edit, Qt::MiddleButton, Qt::NoModifier,
                      QPoint(edit.width() - 2, edit.height() / 2));
    EXPECT_EQ(edit.text(), "0x0004");
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(HexEditTest, ValueAndModeFollowEveryChangeOfText) {
    // SetValue writes lower-case digits. Behind a prefix they count as hexadecimal, whereas the
    // bare "ab" below does not.
    edit.SetValue(0x1FFC);
    EXPECT_EQ(edit.text(), "0x1ffc");
    EXPECT_TRUE(edit.IsHexMode());
    EXPECT_EQ(edit.GetValue(), 8188u);

    edit.setText("ab");
    EXPECT_FALSE(edit.IsHexMode());
    EXPECT_EQ(edit.GetValue(), 0u);
    edit.setText("AB");
    EXPECT_EQ(edit.GetValue(), 171u);

    // -1 is shown as its 32 bits, all set, and converts to the unsigned 4294967295 rather than to
    // a negative number. Converting back gives upper-case digits, unlike SetValue.
    edit.SetValue(-1);
    EXPECT_EQ(edit.text(), "0xffffffff");
    EXPECT_TRUE(edit.OnCommand(tavlo::ID_CONVERT));
    EXPECT_EQ(edit.text(), "4294967295");
    EXPECT_FALSE(edit.IsHexMode());
    EXPECT_EQ(edit.OnConvert(), 0);
    EXPECT_EQ(edit.text(), "0xFFFFFFFF");
    EXPECT_EQ(edit.GetValue(), 0xFFFFFFFFu);
}

TEST_F(HexEditTest, EditCommandsNeedASelectionAndAWritableField) {
    edit.setText("0x1F");
    Caret(2);
    // With no selection the command does nothing; it does not delete the character after the caret
    // as the Delete key would.
    edit.OnCommand(tavlo::kMenuClearCommand);
    EXPECT_EQ(edit.text(), "0x1F");

    edit.setReadOnly(true);
    Clipboard()->setText("5");
    Select(2, 4);
    edit.OnCommand(tavlo::kMenuPasteCommand);
    EXPECT_EQ(edit.text(), "0x1F");
    edit.OnCommand(tavlo::kMenuCutCommand);
    EXPECT_EQ(edit.text(), "0x1F");
    EXPECT_EQ(Clipboard()->text(), "1F");  // a read-only field still copies

    // Selecting changes no text, so it works in a read-only field. An id the field does not know
    // gives false.
    EXPECT_TRUE(edit.OnCommand(tavlo::ID_SELECT_ALL));
    EXPECT_EQ(edit.selectedText(), "0x1F");
    EXPECT_FALSE(edit.OnCommand(1234));
}

TEST_F(HexEditTest, UnwatchedKeysReachTheLineEditUnfiltered) {
    edit.setText("0x1F");
    // A is also a hexadecimal digit, so the shortcut must not be taken for typing, which would put
    // an A in the field.
    Key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(edit.selectedText(), "0x1F");
    Key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(Clipboard()->text(), "0x1F");

    // Shift+Insert is the line edit's own paste, outside the filter.
    Clipboard()->setText("g");
    // Setting the caret drops the selection left by Ctrl+A; otherwise the paste would replace the
    // whole text. The filter would refuse a typed g, so its arrival shows that this path goes
    // round it.
    Caret(4);
    Key(Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(edit.text(), "0x1Fg");
}

TEST_F(HexEditTest, InputMethodCommitsGoThroughTheFilter) {
    // Refusing drops closes one more way for text to get in unfiltered.
    EXPECT_FALSE(edit.acceptDrops());
    QInputMethodEvent accented;
    accented.setCommitString(QString::fromUtf8("é"));
    QApplication::sendEvent(&edit, &accented);
    EXPECT_EQ(edit.text(), "");

    QInputMethodEvent several;
    // One commit is handled as if typed character by character: the 0 goes in, X becomes the
    // prefix's lower-case x, a becomes A, and the exclamation mark is dropped without losing the
    // rest.
    several.setCommitString("0Xa!");
    QApplication::sendEvent(&edit, &several);
    EXPECT_EQ(edit.text(), "0xA");
}

}  // namespace
