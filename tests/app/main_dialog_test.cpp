// The main dialog on the offscreen platform: start-up and the connection watch,
// the field transfer, closing, the jumper guard, the log and the About box.
#include <gtest/gtest.h>
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "app/dialog_builder.h"
#include "app/dialog_face.h"
#include "app/log_view.h"
#include "app/tavlo_dlg.h"
#include "base/version.h"
#include "resources/control_ids.h"
#include "resources/dialog_templates.h"
#include "support/dialog_fixture.h"

namespace tavlo::test {
namespace {

constexpr const char* kJumperCaption = "Jump QL3080";
constexpr const char* kToProgramming = "Mettez le cavalier en position programmation";
constexpr const char* kToNormal = "Mettez le cavalier en position normale";

constexpr int kCommandIds[] = {res::kIdVersion, res::kIdStatus,   res::kIdCutForward,
                               res::kIdMotorOn, res::kIdMotorOff, res::kIdCutBack,
                               res::kIdReadPic, res::kIdWritePic, res::kIdErasePic};

bool TimerRegistered(QObject* object, int timerId) {
    for (const auto& timer : QAbstractEventDispatcher::instance()->registeredTimers(object)) {
        if (timer.timerId == timerId) {
            return true;
        }
    }
    return false;
}

using MainDialogTest = DialogFixture;

TEST_F(MainDialogTest, BoardPresentAtStartUpConnectsWithoutTimerOrWindow) {
    OpenDialog();
    EXPECT_TRUE(dialog->m_connected);
    EXPECT_TRUE(dialog->m_connectedCheck->isChecked());
    EXPECT_EQ(dialog->m_timerId, 0);
    EXPECT_EQ(dialog->ConnectWindow(), nullptr);
    EXPECT_TRUE(QAbstractEventDispatcher::instance()->registeredTimers(dialog.get()).isEmpty());
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_FALSE(dialog->m_programmingMode);
    EXPECT_TRUE(dialog->m_resetPromptPending);
    EXPECT_EQ(dialog->m_nextReadAddress, 0);
    EXPECT_EQ(dialog->m_logList->count(), 0);
    EXPECT_EQ(dialog->focusWidget(), dialog->Control(1));  // "Exit" has the focus

    // Only the program checks "Connecté": a click does not change it.
    dialog->m_connectedCheck->click();
    EXPECT_TRUE(dialog->m_connectedCheck->isChecked());
}

TEST_F(MainDialogTest, StartUpShowsTheDefaultFieldValues) {
    OpenDialog();
    EXPECT_EQ(Field(res::kIdSteps), "96");
    EXPECT_EQ(Field(res::kIdTempo), "20");
    EXPECT_EQ(Field(res::kIdMotors), "255");
    EXPECT_EQ(Field(res::kIdCutRepeat), "1");
    EXPECT_EQ(Field(1030), "0x0000");
    EXPECT_EQ(dialog->m_steps, 96u);
    EXPECT_EQ(dialog->m_tempo, 20u);
    EXPECT_EQ(dialog->m_motors, 255u);
    EXPECT_EQ(dialog->m_cutRepeat, 1u);
    EXPECT_FALSE(dialog->m_typeACheck->isChecked());
    EXPECT_EQ(dialog->windowTitle(), "KOTAR Utility");
}

class BoardLaterTest : public DialogFixture {
protected:
    BoardLaterTest() { addBoard = false; }

    QPoint CentredOnDialog() const {
        const QRect d = dialog->frameGeometry();
        const QRect w = dialog->ConnectWindow()->frameGeometry();
        return QPoint((d.left() + d.left() + d.width() - w.width()) / 2,
                      (d.top() + d.top() + d.height() - w.height()) / 2);
    }
};

TEST_F(BoardLaterTest, WindowShownFromTheFirstTickUntilTheTickThatFindsTheBoard) {
    OpenDialog();
    dialog->move(101, 57);
    dialog->show();
    ASSERT_NE(dialog->m_timerId, 0);
    EXPECT_TRUE(TimerRegistered(dialog.get(), dialog->m_timerId));
    QWidget* window = dialog->ConnectWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->isVisible());  // hidden until the first tick
    EXPECT_FALSE(dialog->m_connected);
    EXPECT_FALSE(dialog->m_connectedCheck->isChecked());
    const auto* text = window->findChild<QLabel*>();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), "Veuillez connecter l'interface KOTAR...");
    // The template has no caption: the title must be blank, and not empty, as
    // Qt shows the application's name on a window with an empty title.
    EXPECT_FALSE(window->windowTitle().isEmpty());
    EXPECT_TRUE(window->windowTitle().trimmed().isEmpty());

    dialog->OnTimer(dialog->m_timerId);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->frameGeometry().topLeft(), CentredOnDialog());
    EXPECT_FALSE(dialog->m_connected);

    // The window follows the dialog, also to the left of the screen where the
    // halving truncates toward zero; closing it only hides it until the next tick.
    dialog->move(-303, -151);
    window->hide();
    dialog->OnTimer(dialog->m_timerId);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->frameGeometry().topLeft(), CentredOnDialog());
    EXPECT_TRUE(TimerRegistered(dialog.get(), dialog->m_timerId));

    board = sim.AddBoard("/dev/hidraw-late").board.get();
    dialog->OnTimer(dialog->m_timerId);
    EXPECT_TRUE(dialog->m_connected);
    EXPECT_TRUE(dialog->m_connectedCheck->isChecked());
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(TimerRegistered(dialog.get(), dialog->m_timerId));
    EXPECT_TRUE(ui.boxes.empty());

    // Found once, the board answers the commands.
    Click(res::kIdStatus);
    EXPECT_EQ(board->statusRequests, 1u);
}

// A board that another program holds is plugged in: the connect window says it
// is in use (beside the transport's box, shown once), for as long as the
// search finds it held, and goes once the board is free.
TEST_F(BoardLaterTest, ConnectWindowSaysTheBoardIsInUseUntilItIsFree) {
    sim::SimDevice& held = sim.AddBoard("/dev/hidraw-held");
    held.faults.writeOpenError = EWOULDBLOCK;
    OpenDialog();
    dialog->show();
    const auto* text = dialog->ConnectWindow()->findChild<QLabel*>();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), "L'interface KOTAR est utilisée par un autre programme...");
    dialog->OnTimer(dialog->m_timerId);
    EXPECT_TRUE(dialog->ConnectWindow()->isVisible());
    EXPECT_EQ(text->text(), "L'interface KOTAR est utilisée par un autre programme...");
    EXPECT_EQ(ui.boxes.size(), 1u);

    held.faults.writeOpenError = EIO;  // no longer held, not usable either
    dialog->OnTimer(dialog->m_timerId);
    EXPECT_EQ(text->text(), "Veuillez connecter l'interface KOTAR...");

    held.faults.writeOpenError = 0;
    dialog->OnTimer(dialog->m_timerId);
    EXPECT_TRUE(dialog->m_connected);
    EXPECT_FALSE(dialog->ConnectWindow()->isVisible());
}

// A search that shows a box runs a message loop in which the next tick comes:
// that tick neither searches again nor shows a second box.
TEST_F(BoardLaterTest, TickDuringASearchBoxDoesNotSearchAgain) {
    sim.AddDevice("/dev/hidraw-locked", 0x046D, 0xC52B).faults.queryOpenError = EACCES;
    OpenDialog();
    ASSERT_EQ(ui.BoxTexts(), std::vector<std::string>{"CreateFile: Permission denied"});
    int nestedTicks = 0;
    ui.onBox = [&](const BoxRequest&) {
        ++nestedTicks;
        dialog->OnTimer(dialog->m_timerId);
    };
    board = sim.AddBoard("/dev/hidraw-late").board.get();
    dialog->OnTimer(dialog->m_timerId);
    EXPECT_EQ(nestedTicks, 1);
    EXPECT_EQ(ui.boxes.size(), 2u);
    EXPECT_TRUE(dialog->m_connected);
    EXPECT_FALSE(dialog->ConnectWindow()->isVisible());
    EXPECT_FALSE(TimerRegistered(dialog.get(), dialog->m_timerId));
}

class OversizeBoardTest : public DialogFixture {
protected:
    OversizeBoardTest() { inputLength = 300; }
};

// A board whose reports do not fit the buffers is never attached; the operator
// is told once, not at every tick.
TEST_F(OversizeBoardTest, NotAttachedAndToldOnce) {
    OpenDialog();
    for (int tick = 0; tick < 3; ++tick) {
        dialog->OnTimer(dialog->m_timerId);
    }
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_NE(ui.boxes[0].text.find("300"), std::string::npos);
    EXPECT_EQ(ui.boxes[0].caption, "tavlo");
    EXPECT_FALSE(dialog->m_connected);
    EXPECT_FALSE(dialog->m_connectedCheck->isChecked());
    EXPECT_TRUE(dialog->ConnectWindow()->isVisible());
    Click(res::kIdStatus);
    EXPECT_TRUE(sim.trace.empty());
}

class ShortReportBoardTest : public DialogFixture {
protected:
    ShortReportBoardTest() { outputLength = 0; }
};

// A board whose output report cannot carry a command is not attached either:
// "Connecté" stays unchecked and the search goes on.
TEST_F(ShortReportBoardTest, NotAttachedAndToldOnce) {
    OpenDialog();
    dialog->OnTimer(dialog->m_timerId);
    dialog->OnTimer(dialog->m_timerId);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_NE(ui.boxes[0].text.find("65 / 0 octets"), std::string::npos);
    EXPECT_FALSE(dialog->m_connected);
    EXPECT_FALSE(dialog->m_connectedCheck->isChecked());
    EXPECT_NE(dialog->m_timerId, 0);
}

// Before the board was ever found every command is ignored: no prompt, no
// report, no log line. Cut Back saves the fields first, so a bad field still
// shows its message.
TEST_F(BoardLaterTest, CommandsDoNothingBeforeTheBoardWasFound) {
    OpenDialog();
    SetField(res::kIdSteps, "0");
    for (int id : kCommandIds) {
        Click(id);
    }
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, "Veuillez entrer un entier compris entre 1 et 128.");
    EXPECT_EQ(dialog->m_steps, 0u);  // Cut Back's transfer
    EXPECT_EQ(dialog->m_logList->count(), 0);
    EXPECT_TRUE(sim.trace.empty());
    EXPECT_TRUE(ui.fileRequests.empty());
    EXPECT_FALSE(dialog->m_programmingMode);
    EXPECT_EQ(Field(1030), "0x0000");
}

struct TransferCase {
    const char* name;
    QString steps, tempo, motors, repeat;
    const char* message;  // nullptr: the transfer succeeds
    int failingId;
    uint32_t stepsAfter, tempoAfter, motorsAfter, repeatAfter;
};

class FieldTransferTest : public DialogFixture, public testing::WithParamInterface<TransferCase> {};

// Fields are saved in order and the first failure stops the transfer: earlier
// members hold their new values, a range failure leaves the typed value in its
// member, and later members keep theirs (start-up: 96, 20, 255, 1).
TEST_P(FieldTransferTest, SavesInOrderAndStopsAtTheFirstFailure) {
    const TransferCase& c = GetParam();
    OpenDialog();
    dialog->show();
    SetField(res::kIdSteps, c.steps);
    SetField(res::kIdTempo, c.tempo);
    SetField(res::kIdMotors, c.motors);
    SetField(res::kIdCutRepeat, c.repeat);

    const bool saved = dialog->UpdateData(true);

    EXPECT_EQ(saved, c.message == nullptr);
    if (c.message) {
        ASSERT_EQ(ui.boxes.size(), 1u);
        EXPECT_EQ(ui.boxes[0].text, c.message);
        EXPECT_EQ(ui.boxes[0].caption, "tavlo");
        EXPECT_EQ(ui.boxes[0].icon, BoxIcon::Exclamation);
        EXPECT_EQ(ui.boxes[0].buttons, BoxButtons::Ok);
        auto* failing = static_cast<QLineEdit*>(dialog->Control(c.failingId));
        EXPECT_EQ(dialog->focusWidget(), failing);
        EXPECT_EQ(failing->selectedText(), failing->text());
    } else {
        EXPECT_TRUE(ui.boxes.empty());
    }
    EXPECT_EQ(dialog->m_steps, c.stepsAfter);
    EXPECT_EQ(dialog->m_tempo, c.tempoAfter);
    EXPECT_EQ(dialog->m_motors, c.motorsAfter);
    EXPECT_EQ(dialog->m_cutRepeat, c.repeatAfter);
}

constexpr const char* kSteps = "Veuillez entrer un entier compris entre 1 et 128.";
constexpr const char* kTempo = "Veuillez entrer un entier compris entre 1 et 127.";
constexpr const char* kMotors = "Veuillez entrer un entier compris entre 0 et 255.";
constexpr const char* kNotANumber = "Veuillez entrer un entier positif.";

INSTANTIATE_TEST_SUITE_P(
    Fields, FieldTransferTest,
    testing::Values(
        TransferCase{"StepsZero", "0", "20", "7", "3", kSteps, res::kIdSteps, 0, 20, 255, 1},
        TransferCase{"Steps129", "129", "20", "7", "3", kSteps, res::kIdSteps, 129, 20, 255, 1},
        TransferCase{"StepsEmpty", "", "20", "7", "3", kNotANumber, res::kIdSteps, 96, 20, 255, 1},
        TransferCase{"TempoZero", "1", "0", "7", "3", kTempo, res::kIdTempo, 1, 0, 255, 1},
        TransferCase{"Tempo128", "128", "128", "7", "3", kTempo, res::kIdTempo, 128, 128, 255, 1},
        TransferCase{"TempoEmpty", "64", "", "7", "3", kNotANumber, res::kIdTempo, 64, 20, 255, 1},
        TransferCase{"MotorsEmpty", "64", "5", "", "3", kNotANumber, res::kIdMotors, 64, 5, 255, 1},
        TransferCase{"Motors256", "64", "5", "256", "3", kMotors, res::kIdMotors, 64, 5, 256, 1},
        TransferCase{"RepeatPast32Bits", "64", "5", "7", "4294967296", kNotANumber,
                     res::kIdCutRepeat, 64, 5, 7, 1},
        TransferCase{"LowestPass", "1", "1", "0", "0", nullptr, 0, 1, 1, 0, 0},
        TransferCase{"HighestPass", "128", "127", "255", "4294967295", nullptr, 0, 128, 127, 255u,
                     4294967295u}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainDialogTest, ExitWithABadFieldStaysOpenEscapeClosesWithoutSaving) {
    OpenDialog();
    dialog->show();
    SetField(res::kIdSteps, "200");
    Click(1);
    ASSERT_EQ(ui.BoxTexts(), std::vector<std::string>{kSteps});
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Rejected);

    SetField(res::kIdTempo, "50");
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_EQ(ui.boxes.size(), 1u);  // nothing saved, nothing checked
    EXPECT_EQ(dialog->m_tempo, 20u);
}

TEST_F(MainDialogTest, ExitWithGoodFieldsSavesAndCloses) {
    OpenDialog();
    dialog->show();
    SetField(res::kIdMotors, "12");
    Click(1);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(dialog->m_motors, 12u);
    EXPECT_TRUE(ui.boxes.empty());
}

// The default button is the hidden one, which has no command: Enter in a field
// neither runs a command nor closes the dialog.
TEST_F(MainDialogTest, EnterInMotorsDoesNothing) {
    OpenDialog();
    dialog->show();
    QApplication::setActiveWindow(dialog.get());
    auto* motors = dialog->Control(res::kIdMotors);
    motors->setFocus();
    SetField(res::kIdMotors, "abc");  // would show a box if anything saved the fields
    QTest::keyClick(motors, Qt::Key_Return);
    QTest::keyClick(motors, Qt::Key_Enter);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_EQ(dialog->m_logList->count(), 0);
    EXPECT_TRUE(sim.trace.empty());
}

struct JumperCase {
    const char* name;
    std::vector<int> clicks;
    std::vector<std::string> prompts;
    bool programmingAfter;
};

class JumperTest : public DialogFixture, public testing::WithParamInterface<JumperCase> {
protected:
    void OpenFollowingTheJumper() {
        OpenDialog();
        ui.onBox = [this](const BoxRequest& box) { MoveJumperAsAsked(box); };
    }
    // The operator moves the jumper as the prompt asks.
    void MoveJumperAsAsked(const BoxRequest& box) {
        if (box.caption == kJumperCaption) {
            board->jumper =
                box.text == kToProgramming ? sim::Jumper::Programming : sim::Jumper::Normal;
        }
    }
    std::vector<std::string> Prompts() const {
        std::vector<std::string> texts;
        for (const auto& box : ui.boxes) {
            if (box.caption == kJumperCaption) {
                EXPECT_EQ(box.icon, BoxIcon::Exclamation);
                EXPECT_EQ(box.buttons, BoxButtons::Ok);
                texts.push_back(box.text);
            }
        }
        return texts;
    }
};

TEST_P(JumperTest, PromptsOnlyWhenThePositionChanges) {
    OpenFollowingTheJumper();
    for (int id : GetParam().clicks) {
        Click(id);
    }
    EXPECT_EQ(Prompts(), GetParam().prompts);
    EXPECT_EQ(dialog->m_programmingMode, GetParam().programmingAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, JumperTest,
    testing::Values(
        JumperCase{"Status", {res::kIdStatus}, {}, false},
        JumperCase{"AllNormalCommands",
                   {res::kIdVersion, res::kIdStatus, res::kIdCutForward, res::kIdMotorOn,
                    res::kIdMotorOff, res::kIdCutBack},
                   {},
                   false},
        JumperCase{"ReadPic", {res::kIdReadPic}, {kToProgramming}, true},
        JumperCase{"ReadPicTwice", {res::kIdReadPic, res::kIdReadPic}, {kToProgramming}, true},
        JumperCase{"ReadThenMotorOn",
                   {res::kIdReadPic, res::kIdMotorOn},
                   {kToProgramming, kToNormal},
                   false},
        JumperCase{"EraseThenVersion",
                   {res::kIdErasePic, res::kIdVersion},
                   {kToProgramming, kToNormal},
                   false},
        JumperCase{"WriteThenCutBack",
                   {res::kIdWritePic, res::kIdCutBack},
                   {kToProgramming, kToNormal},
                   false},
        JumperCase{"CutForwardThenWriteThenErase",
                   {res::kIdCutForward, res::kIdWritePic, res::kIdErasePic},
                   {kToProgramming},
                   true},
        JumperCase{"BackAndForth",
                   {res::kIdReadPic, res::kIdMotorOff, res::kIdErasePic, res::kIdStatus},
                   {kToProgramming, kToNormal, kToProgramming, kToNormal},
                   false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(JumperTest, AddressFieldIsResetOnlyWhenThePositionChanges) {
    OpenFollowingTheJumper();
    SetField(1030, "0x0123");
    Click(res::kIdStatus);
    EXPECT_EQ(Field(1030), "0x0123");

    // Reset to 0 before the read: the read starts at 0 and leaves the next address.
    Click(res::kIdReadPic);
    EXPECT_EQ(Field(1030), "0x0004");

    SetField(1030, "0x0040");
    Click(res::kIdReadPic);
    EXPECT_EQ(Field(1030), "0x0044");

    SetField(1030, "0x0123");
    ui.onBox = [this](const BoxRequest& box) {
        if (box.caption == kJumperCaption) {
            EXPECT_EQ(Field(1030), "0x0123");  // the prompt comes before the reset
        }
        MoveJumperAsAsked(box);
    };
    Click(res::kIdMotorOn);
    EXPECT_EQ(Field(1030), "0x0000");
    EXPECT_TRUE(board->motorsOn);
}

struct CloseCase {
    const char* name;
    std::vector<int> commandsFirst;
    enum { Reject, DoneZero, Exit, Escape } how;
    bool prompt;
};

class CloseTest : public DialogFixture, public testing::WithParamInterface<CloseCase> {};

TEST_P(CloseTest, ClosingAfterAProgrammingCommandAsksForTheNormalPosition) {
    const CloseCase& c = GetParam();
    OpenDialog();
    dialog->show();
    for (int id : c.commandsFirst) {
        Click(id);
    }
    ui.boxes.clear();
    switch (c.how) {
        case CloseCase::Reject:
            dialog->reject();
            break;
        case CloseCase::DoneZero:
            dialog->done(0);
            break;
        case CloseCase::Exit:
            Click(1);
            break;
        case CloseCase::Escape:
            QTest::keyClick(dialog.get(), Qt::Key_Escape);
            break;
    }
    EXPECT_FALSE(dialog->isVisible());
    std::vector<std::string> expected;
    if (c.prompt) {
        expected.push_back(kToNormal);
    }
    EXPECT_EQ(ui.BoxTexts(), expected);
    EXPECT_FALSE(dialog->m_programmingMode);

    dialog->done(0);  // a second close asks nothing more
    EXPECT_EQ(ui.boxes.size(), expected.size());
}

INSTANTIATE_TEST_SUITE_P(
    Ways, CloseTest,
    testing::Values(CloseCase{"EraseThenReject", {res::kIdErasePic}, CloseCase::Reject, true},
                    CloseCase{"ReadThenDone", {res::kIdReadPic}, CloseCase::DoneZero, true},
                    CloseCase{"WriteThenExit", {res::kIdWritePic}, CloseCase::Exit, true},
                    CloseCase{"EraseThenEscape", {res::kIdErasePic}, CloseCase::Escape, true},
                    CloseCase{"NothingThenReject", {}, CloseCase::Reject, false},
                    CloseCase{"StatusThenExit", {res::kIdStatus}, CloseCase::Exit, false},
                    CloseCase{"ReadThenStatusThenDone",
                              {res::kIdReadPic, res::kIdStatus},
                              CloseCase::DoneZero,
                              false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainDialogTest, ExitRefusedByAFieldDoesNotPromptForTheJumper) {
    OpenDialog();
    dialog->show();
    Click(res::kIdErasePic);
    ui.boxes.clear();
    SetField(res::kIdTempo, "0");
    Click(1);
    EXPECT_EQ(ui.BoxTexts(), std::vector<std::string>{kTempo});
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->m_programmingMode);
}

// Whether the whole line is in view once the window has handled its pending events.
bool InView(const LogView* log, int row) {
    QApplication::processEvents();
    return log->RowInView(row);
}

bool NothingSelected(const LogView* log) {
    return !log->selectionModel()->hasSelection() && !log->currentIndex().isValid();
}

TEST_F(MainDialogTest, LogKeepsOrderShowsTheLastLineAndSelectsNothing) {
    OpenDialog();
    dialog->show();
    dialog->AppendLog("b");
    dialog->AppendLog("c");
    dialog->AppendLog("a");
    EXPECT_EQ(Log(), (std::vector<std::string>{"b", "c", "a"}));

    const std::string long99(99, 'x');
    dialog->AppendLog(long99);
    dialog->AppendLog(std::string(120, 'y'));
    std::string accents;
    for (int i = 0; i < 50; ++i) {
        accents += "é";
    }
    dialog->AppendLog(std::string(60, 'a') + accents);  // cut after the 39th "é"
    LogView* log = dialog->m_logList;
    ASSERT_EQ(log->count(), 6);
    EXPECT_EQ(log->Line(3).toStdString(), long99);
    EXPECT_EQ(log->Line(4), QString(99, 'y'));
    EXPECT_EQ(log->Line(5), QString(60, 'a') + QString(39, QChar(0xE9)));

    for (int i = 0; i < 200; ++i) {
        dialog->AppendLog(std::to_string(i));
    }
    EXPECT_TRUE(InView(log, log->count() - 1));
    EXPECT_FALSE(InView(log, 0));
    EXPECT_TRUE(NothingSelected(log));
    const QScrollBar* bar = log->verticalScrollBar();
    EXPECT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), bar->maximum());  // the bar shows the end too

    // The operator may pick a line; the next line logged takes the selection away.
    const int newest = log->count() - 1;
    QTest::mouseClick(log->viewport(), Qt::LeftButton, {},
                      log->visualRect(log->model()->index(newest, 0)).center());
    EXPECT_EQ(log->currentIndex().row(), newest);
    EXPECT_TRUE(log->selectionModel()->isRowSelected(newest, {}));
    dialog->AppendLog("next");
    EXPECT_TRUE(NothingSelected(log));
    EXPECT_TRUE(InView(log, newest + 1));
}

// Line indexes past 16 bits still bring the newest line into view.
TEST_F(MainDialogTest, LogWorksPast65536Lines) {
    OpenDialog();
    dialog->show();
    LogView* log = dialog->m_logList;
    for (int i = 0; i < 65'540; ++i) {
        dialog->AppendLog(std::to_string(i));
    }
    dialog->AppendLog("last");
    ASSERT_EQ(log->count(), 65'541);
    EXPECT_EQ(log->Line(65'540), "last");
    EXPECT_TRUE(InView(log, 65'540));
    EXPECT_FALSE(InView(log, 65'540 - 65'536));
    EXPECT_TRUE(NothingSelected(log));
}

// Opens the dialog's menu as a right click does, keeps its entries' texts and
// picks the entry with the text `pick` (an empty text closes the menu), then
// runs `afterPick` once the window handles its events again (e.g. to close a
// box the entry opened).
QStringList OpenDialogMenu(CtavloDlg& dialog, const QString& pick,
                           std::function<void()> afterPick = {}) {
    QStringList texts;
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) {
            return;
        }
        QAction* chosen = nullptr;
        for (QAction* action : menu->actions()) {
            texts << action->text();
            if (!pick.isEmpty() && action->text() == pick) {
                chosen = action;
            }
        }
        if (afterPick) {
            QTimer::singleShot(0, afterPick);
        }
        if (chosen) {
            menu->setActiveAction(chosen);
            QTest::keyClick(menu, Qt::Key_Return);
        } else {
            QTest::keyClick(menu, Qt::Key_Escape);
        }
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                            dialog.mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(&dialog, &event);
    return texts;
}

constexpr const char* kAboutItem = "&About KOTAR Utility...";
constexpr const char* kSaveItem = "Sauvegarder le PIC dans un fichier HEX...";
constexpr const char* kVerifyItem = "Vérifier le PIC avec un fichier HEX...";
constexpr const char* kMemoryItem = "Afficher la mémoire du PIC...";
constexpr const char* kSaveLogItem = "Enregistrer le journal...";

// The item "&About KOTAR Utility..." of the dialog's menu (system command 16)
// opens the About box modally.
TEST_F(MainDialogTest, AboutBoxFromTheDialogMenu) {
    OpenDialog();
    dialog->show();
    QStringList aboutTexts;
    QString aboutTitle;
    bool aboutModal = false;
    const QStringList menuTexts = OpenDialogMenu(*dialog, kAboutItem, [&] {
        QWidget* about = QApplication::activeModalWidget();
        if (!about || about == dialog.get()) {
            return;
        }
        aboutModal = about->isModal();
        aboutTitle = about->windowTitle();
        for (auto* label : about->findChildren<QLabel*>()) {
            if (!label->text().isEmpty()) {
                aboutTexts << label->text();
            }
        }
        for (auto* button : about->findChildren<QPushButton*>()) {
            aboutTexts << button->text();
            button->click();  // OK closes the box
        }
    });

    EXPECT_EQ(menuTexts,
              (QStringList{kSaveItem, kVerifyItem, kMemoryItem, "", kSaveLogItem, kAboutItem}));
    EXPECT_TRUE(aboutModal);
    EXPECT_EQ(aboutTitle, "About");
    EXPECT_EQ(aboutTexts, (QStringList{"KOTAR utility", "QL3080 programmation",
                                       QStringLiteral("Version ") + tavlo::kVersion, "OK"}));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(dialog->isVisible());
}

// The PIC entries need the board, as the buttons do: before it was found the
// menu holds only the About item.
TEST_F(BoardLaterTest, MenuHasThePicEntriesOnlyOnceConnected) {
    OpenDialog();
    dialog->show();
    EXPECT_EQ(OpenDialogMenu(*dialog, ""), (QStringList{kSaveLogItem, kAboutItem}));

    board = sim.AddBoard("/dev/hidraw-late").board.get();
    dialog->OnTimer(dialog->m_timerId);
    ASSERT_TRUE(dialog->m_connected);
    EXPECT_EQ(OpenDialogMenu(*dialog, ""),
              (QStringList{kSaveItem, kVerifyItem, kMemoryItem, "", kSaveLogItem, kAboutItem}));
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_TRUE(sim.trace.empty());
}

// The menu's PIC entries run their commands. The save and the verify ask for
// their file first and for the jumper once it is chosen (a cancelled chooser
// asks for nothing); the memory entry starts with the jumper guard.
TEST_F(MainDialogTest, MenuPicEntriesRunTheirCommands) {
    OpenDialog();
    dialog->show();
    OpenDialogMenu(*dialog, kSaveItem);
    EXPECT_TRUE(ui.BoxTexts().empty());
    ASSERT_EQ(ui.saveRequests.size(), 1u);  // cancelled: the script is empty
    EXPECT_EQ(ui.saveRequests[0].filterName, "Fichier hex");
    EXPECT_EQ(ui.saveRequests[0].pattern, "*.hex");
    EXPECT_EQ(ui.saveRequests[0].title, "Sauvegarder le PIC dans un fichier HEX");

    OpenDialogMenu(*dialog, kVerifyItem);
    ASSERT_EQ(ui.fileRequests.size(), 1u);
    EXPECT_EQ(ui.fileRequests[0].filterName, "Fichier hex");
    EXPECT_EQ(ui.fileRequests[0].title, "Vérifier le PIC avec un fichier HEX");
    EXPECT_TRUE(ui.boxes.empty());

    // The memory entry reads the PIC after Read PIC's RESET prompt and opens
    // the memory window.
    board->jumper = sim::Jumper::Programming;
    OpenDialogMenu(*dialog, kMemoryItem);
    EXPECT_EQ(ui.BoxTexts().back(), "Appuyer maintenant sur le bouton RESET");
    QWidget* memory = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && window->windowTitle() == QStringLiteral("Mémoire du PIC")) {
            memory = window;
        }
    }
    ASSERT_NE(memory, nullptr);
    memory->close();

    OpenDialogMenu(*dialog, kSaveLogItem);
    ASSERT_EQ(ui.saveRequests.size(), 2u);
    EXPECT_EQ(ui.saveRequests[1].filterName, "Fichier texte");
    EXPECT_EQ(ui.saveRequests[1].pattern, "*.txt");
    EXPECT_EQ(ui.saveRequests[1].title, "Enregistrer le journal");
}

TEST_F(MainDialogTest, F1OpensTheAboutBox) {
    OpenDialog();
    dialog->show();
    QApplication::setActiveWindow(dialog.get());
    dialog->Control(res::kIdMotors)->setFocus();
    QString title;
    QTimer::singleShot(0, [&] {
        if (QWidget* about = QApplication::activeModalWidget(); about && about != dialog.get()) {
            title = about->windowTitle();
            about->close();
        }
    });
    QTest::keyClick(dialog->Control(res::kIdMotors), Qt::Key_F1);
    EXPECT_EQ(title, "About");
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(MainDialogTest, OnlyTheAboutCommandOpensTheAboutBox) {
    OpenDialog();
    int opened = 0;
    auto closeNextModal = [&] {
        QTimer::singleShot(0, [&] {
            if (QWidget* about = QApplication::activeModalWidget()) {
                ++opened;
                about->close();
            }
        });
    };
    closeNextModal();
    dialog->OnSysCommand(16 | 0x3, 0);  // the low four bits are the system's own
    EXPECT_EQ(opened, 1);
    dialog->OnSysCommand(0xF060, 0);  // not ours: nothing is opened here
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    QApplication::processEvents();
    EXPECT_EQ(opened, 1);
}

// The controls of the main template exist inside the dialog, and the tab
// order follows the template.
TEST_F(MainDialogTest, ControlsFollowTheTemplate) {
    OpenDialog();
    const res::DialogTemplate& main = res::MainDialogTemplate();
    std::vector<QWidget*> tabStops;
    for (const res::ControlTemplate& control : main.controls) {
        if (control.id == res::kStaticId) {
            continue;
        }
        QWidget* widget = dialog->Control(control.id);
        ASSERT_NE(widget, nullptr) << control.id;
        EXPECT_EQ(widget->parentWidget(), dialog.get()) << control.id;
        EXPECT_TRUE(dialog->rect().contains(widget->geometry())) << control.id;
        EXPECT_EQ(widget->isHidden(), control.id == res::kIdHiddenDefault) << control.id;
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            EXPECT_EQ(button->text().toStdString(), control.text) << control.id;
        }
        if (control.styles & res::kTabStop) {
            tabStops.push_back(widget);
        }
    }
    EXPECT_NE(qobject_cast<CHexEdit*>(dialog->Control(res::kIdAddressEdit)), nullptr);
    ASSERT_EQ(tabStops.size(), 19u);
    for (size_t i = 0; i + 1 < tabStops.size(); ++i) {
        QWidget* next = tabStops[i]->nextInFocusChain();
        while (!next->property("controlId").isValid()) {
            next = next->nextInFocusChain();
        }
        EXPECT_EQ(next, tabStops[i + 1]) << "after control #" << i;
    }
}

// Whether the platform has any face to draw with: the offscreen platform of the
// Windows build has none at all (it draws no text), so there is none to pick.
bool PlatformHasFaces() {
    return !QFontDatabase::families().isEmpty();
}

// Every control is drawn in a face the system has, at the template's size: a
// face the system lacks is drawn in one the toolkit picks, which can be one
// whose letters a line edit does not draw.
TEST_F(MainDialogTest, ControlsDrawnInAFaceTheSystemHasAtTheTemplatesSize) {
    if (!PlatformHasFaces()) {
        GTEST_SKIP() << "this platform has no face at all";
    }
    OpenDialog();
    const res::DialogTemplate& main = res::MainDialogTemplate();
    for (const res::ControlTemplate& control : main.controls) {
        if (control.id == res::kStaticId) {
            continue;
        }
        const QFont font = dialog->Control(control.id)->font();
        EXPECT_EQ(QFontInfo(font).family().toLower().toStdString(),
                  font.family().toLower().toStdString())
            << control.id;
        EXPECT_EQ(font.pointSize(), main.fontPoints) << control.id;
    }
}

// The application's face, when the system lacks it, becomes a face it has, at
// the same size: menus and boxes are drawn in it.
TEST(ApplicationFaceTest, AFaceTheSystemLacksIsReplacedAtItsSize) {
    if (!PlatformHasFaces()) {
        GTEST_SKIP() << "this platform has no face at all";
    }
    const QFont before = QApplication::font();
    QFont missing = before;
    missing.setFamily(QStringLiteral("No Such Face Here"));
    missing.setPointSize(11);
    QApplication::setFont(missing);
    UseAnApplicationFaceTheSystemHas();
    const QFont after = QApplication::font();
    QApplication::setFont(before);
    EXPECT_NE(after.family(), QStringLiteral("No Such Face Here"));
    EXPECT_EQ(QFontInfo(after).family().toLower().toStdString(),
              after.family().toLower().toStdString());
    EXPECT_EQ(after.pointSize(), 11);
}

// Words and addresses are drawn in a fixed-pitch face the system has.
TEST(ApplicationFaceTest, FixedPitchFaceIsOneTheSystemHas) {
    if (!PlatformHasFaces()) {
        GTEST_SKIP() << "this platform has no face at all";
    }
    const QFont fixed = FixedPitchFace();
    const QFontInfo drawn(fixed);
    EXPECT_EQ(drawn.family().toLower().toStdString(), fixed.family().toLower().toStdString());
    EXPECT_TRUE(drawn.fixedPitch()) << drawn.family().toStdString();
}

// A label is never cut: where the face is wider than the one the template was
// measured for, the dialog widens (a third at most) until every label holds its
// text, the template's proportions kept.
TEST(DialogBuilderTest, ALabelTooNarrowForItsTextWidensTheDialogUntilItFits) {
    if (!PlatformHasFaces()) {
        GTEST_SKIP() << "this platform has no face at all";
    }
    const res::DialogTemplate& main = res::MainDialogTemplate();
    const QFont font = DialogFont(main);
    // A label one base unit too narrow for its longest word in this face.
    const int word = QFontMetrics(font).horizontalAdvance(QStringLiteral("Stepping")) + 1;
    const int base = DialogBaseUnits(font).width();
    const int cx = (4 * word + base) / (base + 1);
    ASSERT_LT(cx * base / 4, word);
    const res::DialogTemplate tight{
        1,
        "",
        120,
        40,
        main.fontName,
        main.fontPoints,
        true,
        {{res::kStaticId, res::ControlKind::Static, "Tempo Stepping", 4, 4, cx, 20, 0}}};
    QDialog window;
    const BuiltDialog built = BuildDialog(tight, &window);
    EXPECT_GT(built.baseUnits.width(), base);
    const QWidget* label = built.inOrder.at(0);
    const QRect needed = QFontMetrics(font).boundingRect(
        QRect(0, 0, label->width(), 1 << 20), Qt::TextWordWrap, QStringLiteral("Tempo Stepping"));
    EXPECT_LE(needed.width(), label->width());
    EXPECT_LE(needed.height(), label->height());
    EXPECT_EQ(window.width(), DialogUnitsToPixels(built.baseUnits, 0, 0, 120, 40).width());

    // The main window's labels fit as they are: it keeps the face's own units.
    QDialog mainWindow;
    EXPECT_EQ(BuildDialog(main, &mainWindow).baseUnits, DialogBaseUnits(DialogFont(main)));
}

}  // namespace
}  // namespace tavlo::test
