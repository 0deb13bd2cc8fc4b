// The machine commands through the real dialog against the simulated board:
// what goes on the wire, what the board understood, the log and the boxes.
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

#include "resources/control_ids.h"
#include "support/dialog_fixture.h"
#include "support/report_bytes.h"

namespace tavlo::test {
namespace {

constexpr const char* kBoardPath = "/dev/hidraw-board";
constexpr const char* kCycleStopped = "Interface non disponible : cycle de coupe interrompu";
constexpr const char* kCycleBusy = "Interface occupée : cycle de coupe interrompu";
constexpr const char* kStepsRange = "Veuillez entrer un entier compris entre 1 et 128.";

// The recorder with a hook on the ready wait's pauses, and a guard that ends a
// wait that would never end instead of hanging the test run.
class SleepHookUi : public ForwardingUiServices {
public:
    explicit SleepHookUi(RecordingUi& inner) : ForwardingUiServices(inner), m_recorder(inner) {}

    void SleepMillis(uint32_t millis) override {
        m_recorder.SleepMillis(millis);
        if (m_recorder.sleeps.size() > 10'000) {
            throw std::runtime_error("the ready wait does not end");
        }
        if (onSleep) {
            onSleep(millis);
        }
    }

    std::function<void(uint32_t)> onSleep;

private:
    RecordingUi& m_recorder;
};

class MachineTest : public DialogFixture {
protected:
    CtavloDlg& Open() {
        dialog = std::make_unique<CtavloDlg>(hooked);
        dialog->OnInitDialog();
        sim.ClearTrace();
        return *dialog;
    }
    sim::SimDevice& Device() { return *sim.Find(kBoardPath); }

    SleepHookUi hooked{ui};
};

struct DirectionCase {
    const char* name;
    int button;
    uint8_t motorByte;
};

class WorkedExampleTest : public MachineTest, public testing::WithParamInterface<DirectionCase> {};

// Defaults (96 steps, tempo 20, motors 255, one repetition) on a 65-byte report.
TEST_P(WorkedExampleTest, StatusThenCutThenThreeStepDataReports) {
    Open();
    ui.clock.step = 1984;
    Click(GetParam().button);

    const uint8_t motor = GetParam().motorByte;
    const std::vector<Bytes> expected = {
        Report(65, {0x00, 0x73}),  Report(65, {0x00, 0x63, 0x60}), StepData(65, 0x14, motor),
        StepData(65, 0x14, motor), StepData(65, 0x14, motor),
    };
    EXPECT_EQ(Written(), expected);
    EXPECT_EQ(Log(), (std::vector<std::string>{"0", "1984"}));
    EXPECT_EQ(ui.sleeps, std::vector<uint32_t>{0});
    EXPECT_TRUE(ui.boxes.empty());

    ASSERT_EQ(board->cuts.size(), 1u);
    const sim::CutRecord& cut = board->cuts[0];
    EXPECT_EQ(cut.steps, 96);
    EXPECT_TRUE(cut.Complete());
    EXPECT_EQ(cut.pairs, (std::vector<std::pair<uint8_t, uint8_t>>(96, {0x14, motor})));
    EXPECT_FALSE(board->InTransfer());
}

INSTANTIATE_TEST_SUITE_P(Directions, WorkedExampleTest,
                         testing::Values(DirectionCase{"Forward", 1007, 0xFF},
                                         DirectionCase{"Back", 1017, 0xAA}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MachineTest, StepDataReportsForEveryStepCountOnA65ByteReport) {
    Open();
    for (uint32_t steps = 1; steps <= 128; ++steps) {
        SetField(res::kIdSteps, QString::number(steps));
        sim.ClearTrace();
        Click(res::kIdCutForward);
        const uint32_t reports = steps <= 32 ? 1 : steps <= 64 ? 2 : steps <= 96 ? 3 : 4;
        const auto written = Written();
        ASSERT_EQ(written.size(), 2 + reports) << steps << " steps";
        EXPECT_EQ(written[1][2], steps);
        const sim::CutRecord& cut = board->cuts.back();
        EXPECT_EQ(cut.reportsReceived, reports) << steps << " steps";
        EXPECT_TRUE(cut.Complete()) << steps << " steps";
        EXPECT_EQ(cut.pairs.size(), steps);
    }
    EXPECT_EQ(board->cuts.size(), 128u);
    EXPECT_TRUE(ui.boxes.empty());
}

struct LengthCase {
    uint16_t outputLength;
    uint32_t steps;
    size_t reports;
};

class ReportLengthTest : public MachineTest, public testing::WithParamInterface<LengthCase> {
protected:
    ReportLengthTest() { outputLength = GetParam().outputLength; }
};

TEST_P(ReportLengthTest, StepDataFillsEveryPayloadByte) {
    const LengthCase& c = GetParam();
    Open();
    SetField(res::kIdSteps, QString::number(c.steps));
    Click(res::kIdCutForward);

    std::vector<Bytes> expected = {
        Report(c.outputLength, {0x00, 0x73}),
        Report(c.outputLength, {0x00, 0x63, static_cast<uint8_t>(c.steps)})};
    expected.resize(2 + c.reports, StepData(c.outputLength, 0x14, 0xFF));
    EXPECT_EQ(Written(), expected);
    ASSERT_EQ(board->cuts.size(), 1u);
    EXPECT_TRUE(board->cuts[0].Complete());
    EXPECT_EQ(board->cuts[0].pairs.size(), c.steps);
}

INSTANTIATE_TEST_SUITE_P(Lengths, ReportLengthTest,
                         testing::Values(LengthCase{9, 96, 24}, LengthCase{9, 4, 1},
                                         LengthCase{9, 5, 2}, LengthCase{3, 1, 1},
                                         LengthCase{256, 128, 2}),
                         [](const auto& info) {
                             return "L" + std::to_string(info.param.outputLength) + "Steps" +
                                    std::to_string(info.param.steps);
                         });

// The motor byte is the field as typed: 255 goes out as 255 forward and as 170
// back; a value past one byte is refused, never sent as its low byte (300 would
// move other motors than the ones typed).
TEST_F(MachineTest, MotorsAreOneByteAndNoneIsCutOff) {
    Open();
    SetField(res::kIdMotors, "255");
    Click(res::kIdCutForward);
    Click(res::kIdCutBack);
    ASSERT_EQ(board->cuts.size(), 2u);
    EXPECT_EQ(board->cuts[0].pairs.front(), (std::pair<uint8_t, uint8_t>{0x14, 0xFF}));
    EXPECT_EQ(board->cuts[1].pairs.front(), (std::pair<uint8_t, uint8_t>{0x14, 0xAA}));

    sim.ClearTrace();
    SetField(res::kIdMotors, "300");
    Click(res::kIdCutForward);
    Click(res::kIdCutBack);
    EXPECT_EQ(ui.BoxTexts(),
              (std::vector<std::string>{"Veuillez entrer un entier compris entre 0 et 255.",
                                        "Veuillez entrer un entier compris entre 0 et 255."}));
    EXPECT_TRUE(Written().empty());
    EXPECT_EQ(board->cuts.size(), 2u);
}

TEST_F(MachineTest, ReadyWaitLogsEachStatusAndPausesTwiceItsValue) {
    Open();
    board->statusScript = {3, 1, 0};
    ui.clock.step = 10;
    Click(res::kIdCutForward);
    EXPECT_EQ(Log(), (std::vector<std::string>{"3", "1", "0", "10"}));
    EXPECT_EQ(ui.sleeps, (std::vector<uint32_t>{6, 2, 0}));
    EXPECT_EQ(board->statusRequests, 3u);
    const auto written = Written();
    ASSERT_EQ(written.size(), 3u + 1 + 3);
    EXPECT_EQ(written[2][1], 0x73);
    EXPECT_EQ(written[3][1], 0x63);
}

// Status bytes of 128 and above read as negative numbers; the pause is twice
// the unsigned byte.
TEST_F(MachineTest, HighStatusValuesLogNegativeAndPauseUpTo510Ms) {
    Open();
    board->statusScript = {0x7F, 0x80, 0xFF, 0};
    Click(res::kIdCutBack);
    EXPECT_EQ(Log(), (std::vector<std::string>{"127", "-128", "-1", "0", "0"}));
    EXPECT_EQ(ui.sleeps, (std::vector<uint32_t>{254, 256, 510, 0}));
    EXPECT_EQ(board->cuts.size(), 1u);
}

// Each repetition waits, cuts and streams; the bytes a command does not write
// still hold the previous step data; one duration line covers the last repetition.
TEST_F(MachineTest, TwoRepetitionsCarryTheStepDataIntoTheNextCommands) {
    Open();
    SetField(res::kIdCutRepeat, "2");
    ui.clock.step = 500;
    Click(res::kIdCutForward);

    const auto written = Written();
    ASSERT_EQ(written.size(), 10u);
    Bytes status = StepData(65, 0x14, 0xFF);
    status[1] = 0x73;
    EXPECT_EQ(written[5], status);
    Bytes cut = StepData(65, 0x14, 0xFF);
    cut[1] = 0x63;
    cut[2] = 0x60;
    EXPECT_EQ(written[6], cut);
    EXPECT_EQ(board->cuts.size(), 2u);
    EXPECT_TRUE(board->cuts[1].Complete());
    // Started anew at each cut command: one clock step, not two.
    EXPECT_EQ(Log(), (std::vector<std::string>{"0", "0", "500"}));
}

TEST_F(MachineTest, CutRepeatZeroExchangesNothing) {
    Open();
    SetField(res::kIdCutRepeat, "0");
    ui.clock.counter = 5'000'000;
    ui.clock.step = 1000;
    Click(res::kIdCutForward);
    Click(res::kIdCutBack);
    EXPECT_TRUE(sim.trace.empty());
    EXPECT_EQ(Log(), (std::vector<std::string>{"0", "0"}));
    EXPECT_TRUE(ui.sleeps.empty());
    EXPECT_TRUE(ui.boxes.empty());
}

class ShortOutputTest : public MachineTest, public testing::WithParamInterface<uint16_t> {
protected:
    ShortOutputTest() { outputLength = GetParam(); }
};

// An output report without room for a command code: the board is not attached
// (the operator is told once), so a cut finds no board and sends nothing.
TEST_P(ShortOutputTest, BoardIsNotAttachedAndACutSendsNothing) {
    Open();
    EXPECT_FALSE(deviceAttached);
    EXPECT_FALSE(dialog->m_connected);
    Click(res::kIdCutForward);
    EXPECT_TRUE(Written().empty());
    EXPECT_TRUE(Log().empty());
    EXPECT_EQ(ui.boxes.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Lengths, ShortOutputTest, testing::Values(uint16_t{1}, uint16_t{0}),
                         [](const auto& info) { return "L" + std::to_string(info.param); });

TEST_F(MachineTest, StatusLineShowsEightBytesWidenedAsSigned) {
    Open();
    board->statusTail = {0x05, 0x3C, 0x80, 0xFF, 0x7F, 0x01, 0x00};
    ui.clock.step = 1984;
    Click(res::kIdStatus);
    EXPECT_EQ(Written(), std::vector<Bytes>{Report(65, {0x00, 0x73})});
    EXPECT_EQ(Log(), (std::vector<std::string>{"0 5 3c ffffff80 ffffffff 7f 1 0", "1984"}));
    EXPECT_TRUE(ui.boxes.empty());
}

struct VersionCase {
    const char* name;
    uint16_t inputLength;
    std::string version;
    std::string logged;
};

class VersionTest : public MachineTest, public testing::WithParamInterface<VersionCase> {
protected:
    VersionTest() { inputLength = GetParam().inputLength; }
};

// The text runs to the first zero byte or to the end of the report, never into
// the buffer beyond it, and a log line keeps 99 characters of it.
TEST_P(VersionTest, LogsTheTextOfTheReply) {
    Open();
    board->version = GetParam().version;
    std::fill(std::begin(InputReport), std::end(InputReport), uint8_t{'Z'});
    Click(res::kIdVersion);
    EXPECT_EQ(Written(), std::vector<Bytes>{Report(65, {0x00, 0x76})});
    ASSERT_EQ(Log().size(), 2u);
    EXPECT_EQ(Log()[0], GetParam().logged);
}

INSTANTIATE_TEST_SUITE_P(
    Replies, VersionTest,
    testing::Values(VersionCase{"Empty", 65, "", ""},
                    VersionCase{"Text", 65, "KOTAR 2.4", "KOTAR 2.4"},
                    VersionCase{"CodePage1252", 65, "V\xE9rsion \x80", "Vérsion €"},
                    VersionCase{"FillsTheReport", 65, std::string(64, 'v'), std::string(64, 'v')},
                    VersionCase{"FillsA256ByteReport", 256, std::string(255, 'v'),
                                std::string(99, 'v')}),
    [](const auto& info) { return std::string(info.param.name); });

// A motor command writes byte 2, which later commands that do not write it send
// unchanged. A bad field shows its message and the motor command goes out all
// the same: the motor commands use no field.
TEST_F(MachineTest, MotorStateByteStaysInTheBuffer) {
    Open();
    SetField(res::kIdSteps, "0");
    Click(res::kIdMotorOn);
    EXPECT_EQ(ui.BoxTexts(), std::vector<std::string>{kStepsRange});
    EXPECT_TRUE(board->motorsOn);
    SetField(res::kIdSteps, "96");
    Click(res::kIdMotorOn);
    EXPECT_TRUE(board->motorsOn);
    Click(res::kIdStatus);
    Click(res::kIdMotorOff);
    Click(res::kIdVersion);
    const std::vector<Bytes> expected = {
        Report(65, {0x00, 0x6F, 0x01}), Report(65, {0x00, 0x6F, 0x01}),
        Report(65, {0x00, 0x73, 0x01}), Report(65, {0x00, 0x6F, 0x00}),
        Report(65, {0x00, 0x76, 0x00}),
    };
    EXPECT_EQ(Written(), expected);
    EXPECT_FALSE(board->motorsOn);
    // One line per motor command, two for Statut and Version.
    EXPECT_EQ(Log().size(), 7u);
    EXPECT_EQ(ui.boxes.size(), 1u);
}

// The board stops answering after the first status: the read times out (no
// box), the status line repeats what the buffer still holds, and the wait ends
// instead of polling a closed board forever.
TEST_F(MachineTest, NoReplyDuringTheReadyWaitStopsTheCycle) {
    Open();
    board->statusScript = {3};
    hooked.onSleep = [this](uint32_t) { Device().faults.silent = true; };
    Click(res::kIdCutForward);
    EXPECT_EQ(Log(), (std::vector<std::string>{"3", "3", kCycleStopped, "0"}));
    EXPECT_EQ(ui.sleeps, (std::vector<uint32_t>{6, 6}));
    EXPECT_EQ(Written().size(), 2u);
    EXPECT_TRUE(board->cuts.empty());
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_FALSE(deviceAttached);
    EXPECT_TRUE(dialog->m_connected);

    // Statut still logs, from what the buffer holds, without exchanging anything.
    Click(res::kIdStatus);
    EXPECT_EQ(Written().size(), 2u);
    ASSERT_EQ(Log().size(), 6u);
    EXPECT_EQ(Log()[4], "3 0 0 0 0 0 0 0");
}

// A write refused in the middle of the step data: one box, no further write
// attempted, and the next repetition's wait ends at once.
TEST_F(MachineTest, WriteRefusedDuringTheStepDataEndsTheCycle) {
    Open();
    SetField(res::kIdCutRepeat, "2");
    Device().faults.failWriteAt = 3;  // status, cut, step data, step data
    Device().faults.writeError = EACCES;
    ui.clock.step = 7;
    Click(res::kIdCutForward);
    EXPECT_EQ(ui.BoxTexts(), std::vector<std::string>{"WriteFile: Permission denied"});
    EXPECT_EQ(ui.boxes[0].caption, "tavlo");
    EXPECT_EQ(Written().size(), 3u);
    EXPECT_EQ(Device().writesSeen, 4);
    ASSERT_EQ(board->cuts.size(), 1u);
    EXPECT_EQ(board->cuts[0].reportsReceived, 1u);
    EXPECT_EQ(Log(), (std::vector<std::string>{"0", kCycleStopped, "7"}));
    EXPECT_EQ(ui.sleeps, std::vector<uint32_t>{0});
    EXPECT_FALSE(deviceAttached);
}

// A board that never gets ready: the wait gives up once its pauses reach 30 s,
// the cycle ends with the duration of the cut it did send, and the board is
// still there for the next command.
TEST_F(MachineTest, BoardThatStaysBusyEndsTheCycle) {
    Open();
    board->statusScript = {0};
    board->idleStatus = 127;  // 254 ms per poll
    SetField(res::kIdCutRepeat, "3");
    ui.clock.step = 9;
    Click(res::kIdCutForward);

    std::vector<std::string> expected = {"0"};
    expected.insert(expected.end(), 119, "127");  // 118 polls pause 29 972 ms, 119 pass 30 s
    expected.push_back(kCycleBusy);
    expected.push_back("9");
    EXPECT_EQ(Log(), expected);
    std::vector<uint32_t> pauses = {0};
    pauses.insert(pauses.end(), 119, 254);
    EXPECT_EQ(ui.sleeps, pauses);
    EXPECT_EQ(board->cuts.size(), 1u);
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_TRUE(deviceAttached);

    Click(res::kIdStatus);
    EXPECT_EQ(Log()[Log().size() - 2], "7f 0 0 0 0 0 0 0");
}

TEST_F(MachineTest, BoardGoneBeforeTheClick) {
    Open();
    Device().faults.vanishAtReport = 0;
    Click(res::kIdCutBack);
    EXPECT_EQ(ui.BoxTexts(), std::vector<std::string>{"WriteFile: No such device"});
    EXPECT_TRUE(Written().empty());
    // The status value set before the first poll, then the end of the wait; no
    // cut command was sent, so no time was measured.
    EXPECT_EQ(Log(), (std::vector<std::string>{"1", kCycleStopped, "0"}));
    EXPECT_EQ(ui.sleeps, std::vector<uint32_t>{2});
    EXPECT_FALSE(deviceAttached);

    // Later cuts end at once, without a box.
    Click(res::kIdCutForward);
    EXPECT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(Log().size(), 5u);
    EXPECT_EQ(Log()[3], kCycleStopped);
}

}  // namespace
}  // namespace tavlo::test
