// Every command of the window against every fault the simulated board can play.
// Whatever the fault, a click must end, wait at most one time-out, write nothing
// once a transfer has failed, leave the board closed after a failure, and never
// show a success it did not earn.
#include <gtest/gtest.h>
#include <QLineEdit>
#include <QPushButton>
#include <cerrno>
#include <string>
#include <tuple>
#include <vector>

#include "app/tavlo_dlg.h"
#include "base/stopwatch.h"
#include "resources/control_ids.h"
#include "sim/simulated_platform.h"
#include "support/dialog_fixture.h"
#include "support/recording_ui.h"
#include "transport/transport.h"

namespace tavlo::test {
namespace {

constexpr const char* kBoardPath = "/dev/hidraw-board";
// The dialog's own success text, character for character. It is only compared with EXPECT_NE, so a
// wording changed on one side alone would let the success check pass without testing anything.
constexpr const char* kSuccess = "Programmation terminée avec succès";

// The simulated platform, watched: it notes the first failed transfer and
// counts what reaches the device after it, and which handles are still open.
class WatchedPlatform : public sim::SimulatedPlatform {
public:
    // Latched: once true it stays true for the life of this platform. Each test has its own
    // fixture, and so starts again from false.
    bool failed = false;
    int writesAfterFailure = 0;
    int openHandles = 0;

    // Only an open that yields a handle counts, so a refused open leaves nothing to be closed.
    hid::Handle Open(const std::string& path, hid::Access access) override {
        const hid::Handle handle = SimulatedPlatform::Open(path, access);
        if (handle != hid::kNoHandle) {
            ++openHandles;
        }
        return handle;
    }
    void Close(hid::Handle handle) override {
        // The base class decides what counts as a close. Taking the difference of its counter
        // lowers openHandles only for closes it has counted.
        const int before = closes;
        SimulatedPlatform::Close(handle);
        openHandles -= closes - before;
    }
    bool Write(hid::Handle handle, const uint8_t* report, size_t length) override {
        // Tested before the transfer, so the write that fails first is not counted against itself:
        // if write 0 fails, the count stays 0 and the next attempt makes it 1, whether or not that
        // one succeeds.
        if (failed) {
            ++writesAfterFailure;
        }
        const bool written = SimulatedPlatform::Write(handle, report, length);
        failed = failed || !written;
        return written;
    }
    // Any result other than a report is a failed transfer, a time-out included, so a write that
    // follows a time-out is counted too.
    hid::WaitResult Read(hid::Handle handle, uint8_t* report, size_t length,
                         int timeoutMs) override {
        const hid::WaitResult result = SimulatedPlatform::Read(handle, report, length, timeoutMs);
        failed = failed || result != hid::WaitResult::Report;
        return result;
    }
};

// Where the jumper must be for a command. SetUp places the board's jumper there and the test tells
// the dialog the same, so the two agree before the click.
enum class Position { Normal, Programming };

struct Command {
    const char* name;
    int id;
    Position position;
};

const Command kCommands[] = {
    {"Status", res::kIdStatus, Position::Normal},
    {"Version", res::kIdVersion, Position::Normal},
    {"MotorOn", res::kIdMotorOn, Position::Normal},
    {"MotorOff", res::kIdMotorOff, Position::Normal},
    {"CutForward", res::kIdCutForward, Position::Normal},
    {"CutBack", res::kIdCutBack, Position::Normal},
    {"ReadPic", res::kIdReadPic, Position::Programming},
    {"ErasePic", res::kIdErasePic, Position::Programming},
    {"WritePic", res::kIdWritePic, Position::Programming},
};

// The defaults describe a healthy board, and a row of kFaults gives only what differs. Rows are
// filled by position, so a new field belongs at the end: {"ShortReplies", 65, 65, true, {}, 9}
// reaches replyLength only by passing through faults.
struct Fault {
    const char* name;
    uint16_t inputLength = 65;
    uint16_t outputLength = 65;
    bool attaches = true;  // the board is taken at start-up
    sim::Faults faults{};
    uint16_t replyLength = 0;  // the board's own reply length, when it differs
    bool staysBusy = false;
};

// n counts from zero: FirstWriteRefused passes 0 and FifthWriteRefused passes 4.
sim::Faults WriteFailsAt(int n) {
    sim::Faults f;
    f.failWriteAt = n;
    f.writeError = EIO;
    return f;
}
// Counts from zero as well: VanishesAtSixthReport passes 5.
sim::Faults VanishesAt(int n) {
    sim::Faults f;
    f.vanishAtReport = n;
    return f;
}
sim::Faults Silent() {
    sim::Faults f;
    f.silent = true;
    return f;
}
sim::Faults OpenRefused(bool read) {
    sim::Faults f;
    (read ? f.readOpenError : f.writeOpenError) = EACCES;
    return f;
}
sim::Faults AttributesUnreadable() {
    sim::Faults f;
    f.attributesError = EIO;
    return f;
}

const Fault kFaults[] = {
    {"NoFault"},
    {"WriteOpenRefused", 65, 65, false, OpenRefused(false)},
    {"ReadOpenRefused", 65, 65, false, OpenRefused(true)},
    {"AttributesUnreadable", 65, 65, false, AttributesUnreadable()},
    {"FirstWriteRefused", 65, 65, true, WriteFailsAt(0)},
    {"SecondWriteRefused", 65, 65, true, WriteFailsAt(1)},
    {"FifthWriteRefused", 65, 65, true, WriteFailsAt(4)},
    {"Silent", 65, 65, true, Silent()},
    {"VanishesAtFirstReport", 65, 65, true, VanishesAt(0)},
    {"VanishesAtSecondReport", 65, 65, true, VanishesAt(1)},
    {"VanishesAtSixthReport", 65, 65, true, VanishesAt(5)},
    {"Lengths0x0", 0, 0, false},
    {"Lengths1x1", 1, 1, false},
    {"Lengths2x2", 2, 2, true},
    {"Lengths65x1", 65, 1, false},
    {"Lengths1x65", 1, 65, false},
    {"Lengths257x257", 257, 257, false},
    {"StaysBusy", 65, 65, true, {}, 0, true},
    {"ShortReplies", 65, 65, true, {}, 9},
    {"LongReplies", 65, 65, true, {}, 200},
};

using Cell = std::tuple<Command, Fault>;

class FaultMatrix : public ::testing::TestWithParam<Cell> {
protected:
    // The dialog is not made here: it looks for the board in OnInitDialog, so the faults, lengths
    // and jumper must be set before the test body opens it.
    void SetUp() override {
        InstallPlatform(&sim);
        InstallMessageBoxService(&ui);
        ResetTransport();
        ResetStopwatchFrequency();
        const auto& [command, fault] = GetParam();
        sim::SimDevice& device = sim.AddBoard(kBoardPath, fault.inputLength, fault.outputLength);
        device.faults = fault.faults;
        board = device.board.get();
        // Only the length the board really answers with changes. The device still announces
        // inputLength, so ShortReplies announces 65 and answers with 9.
        if (fault.replyLength) {
            board->SetReportLengths(fault.replyLength, fault.outputLength);
        }
        if (fault.staysBusy) {
            board->idleStatus = 1;
        }
        board->jumper =
            command.position == Position::Normal ? sim::Jumper::Normal : sim::Jumper::Programming;
        // The scripted answer to the file chooser, which gives WritePic a file to send.
        ui.files.push_back(std::string(TAVLO_SOURCE_DIR) + "/samples/demo.hex");
    }
    // The dialog goes first, as it holds a reference to ui, and the transport is reset while the
    // watched platform is still installed. The platform is taken away last.
    void TearDown() override {
        dialog.reset();
        ResetTransport();
        InstallStopwatchClock(nullptr);
        InstallMessageBoxService(nullptr);
        InstallPlatform(nullptr);
    }

    void SetField(int id, const char* text) {
        static_cast<QLineEdit*>(dialog->Control(id))->setText(text);
    }

    WatchedPlatform sim;
    // Not owned: the simulated device holds the board, so the pointer is good only as long as sim.
    sim::Board* board = nullptr;
    RecordingUi ui;
    // Declared after sim and ui, so that even without TearDown it would be destroyed before them.
    std::unique_ptr<CtavloDlg> dialog;
};

TEST_P(FaultMatrix, ClickEndsSafely) {
    const auto& [command, fault] = GetParam();
    dialog = std::make_unique<CtavloDlg>(ui);
    dialog->OnInitDialog();
    // An ASSERT, since the later checks choose their branch by fault.attaches and would mean
    // nothing if start-up had gone the other way.
    ASSERT_EQ(dialog->m_connected, fault.attaches);
    // The dialog starts believing the jumper is in normal position.
    dialog->m_programmingMode = command.position == Position::Programming;
    // All four values lie within their fields' ranges. A refused field would end Cut Back with a
    // message box before it reached the board.
    SetField(res::kIdSteps, "10");
    SetField(res::kIdTempo, "20");
    SetField(res::kIdMotors, "3");
    SetField(res::kIdCutRepeat, "2");

    // Start-up may already have shown boxes, waited or sent reports. These marks limit the checks
    // below to what the click itself does.
    const size_t boxesBefore = ui.boxes.size();
    const int timeoutsBefore = sim.timeoutsWaited;
    const size_t traceBefore = sim.trace.size();

    static_cast<QPushButton*>(dialog->Control(command.id))->click();  // it returns: no hang

    EXPECT_LE(sim.timeoutsWaited - timeoutsBefore, 1) << "more than one time-out in one click";
    if (!fault.attaches) {
        EXPECT_EQ(sim.trace.size(), traceBefore) << "a refused board was written to";
        return;
    }
    EXPECT_EQ(sim.writesAfterFailure, 0) << "written after a failed transfer";
    // Entered also when the dialog dropped the board without a failed transfer. A failed transfer
    // that leaves the board attached is caught by the first check.
    if (sim.failed || !deviceAttached) {
        EXPECT_FALSE(deviceAttached);
        EXPECT_EQ(sim.openHandles, 0) << "the board was left open after a failure";
        for (size_t i = boxesBefore; i < ui.boxes.size(); ++i) {
            EXPECT_NE(ui.boxes[i].text, kSuccess) << "success shown after a failure";
        }
    }
    if (fault.staysBusy && (command.id == res::kIdCutForward || command.id == res::kIdCutBack)) {
        // Adds up every pause recorded since the fixture was made, not just those of the click.
        // The sum may reach 30510 ms.
        uint64_t paused = 0;
        for (uint32_t millis : ui.sleeps) {
            paused += millis;
        }
        EXPECT_LE(paused, 30000u + 510u) << "the ready wait was not bounded";
    }

    // A second click after a failure sends nothing at all.
    if (!deviceAttached) {
        // A fresh mark, as the first click may have sent reports before it failed.
        const size_t traceAfter = sim.trace.size();
        static_cast<QPushButton*>(dialog->Control(command.id))->click();
        EXPECT_EQ(sim.trace.size(), traceAfter);
        EXPECT_EQ(sim.writesAfterFailure, 0);
    }
}

// Joins the two row names, as in "Status_NoFault". GoogleTest wants each name unique and made of
// letters, digits and underscores, which binds the names in both tables.
std::string CellName(const ::testing::TestParamInfo<Cell>& info) {
    return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
}

// The full product: 9 commands by 20 faults make 180 tests, and a new row in either table is
// combined with the whole of the other.
INSTANTIATE_TEST_SUITE_P(EveryCommandEveryFault, FaultMatrix,
                         ::testing::Combine(::testing::ValuesIn(kCommands),
                                            ::testing::ValuesIn(kFaults)),
                         CellName);

}  // namespace
}  // namespace tavlo::test
