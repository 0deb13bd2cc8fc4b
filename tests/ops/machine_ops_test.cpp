// The machine operations against the simulated board, without any window:
// what goes on the wire, what the caller is told, and how each one ends.
#include "ops/machine_ops.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <initializer_list>
#include <numeric>
#include <string>
#include <vector>

#include "base/stopwatch.h"
#include "support/report_bytes.h"
#include "support/transport_fixture.h"

namespace tavlo::ops {
namespace {

using test::Bytes;
using test::Report;
using test::StepData;
using test::TransportFixture;

constexpr const char* kBoardPath = "/dev/hidraw-board";
constexpr const char* kStopped = "Interface non disponible : cycle de coupe interrompu";
constexpr const char* kBusy = "Interface occupée : cycle de coupe interrompu";

// Keeps what an operation asks of its caller; stops the cycle when told to.
class RecordingHost : public Host {
public:
    void Log(const std::string& line) override { lines.push_back(line); }
    void Pause(uint32_t millis) override { pauses.push_back(millis); }
    bool Progress(uint64_t done, uint64_t total) override {
        progress.push_back({done, total});
        return done != stopAt;
    }
    uint64_t PausedMillis() const { return std::accumulate(pauses.begin(), pauses.end(), 0ull); }

    std::vector<std::string> lines;
    std::vector<uint32_t> pauses;
    std::vector<std::pair<uint64_t, uint64_t>> progress;
    uint64_t stopAt = ~0ull;  // the repetition count at which Progress says stop
};

// A located board of `length`-byte reports, a clock that moves 100 us per reading.
class MachineOpsTest : public TransportFixture {
protected:
    void Attach(uint16_t length = 65) {
        board = sim.AddBoard(kBoardPath, length, length).board.get();
        ResetStopwatchFrequency();
        InstallStopwatchClock(&ui.clock);
        ui.clock.step = 100;
        ASSERT_TRUE(LocateDevice());
        sim.ClearTrace();
    }
    void TearDown() override {
        InstallStopwatchClock(nullptr);
        TransportFixture::TearDown();
    }
    sim::SimDevice& Device() { return *sim.Find(kBoardPath); }

    sim::Board* board = nullptr;
};

// ---- Status, version, motors ------------------------------------------------

enum class Fault { None, NotLocated, Closed, Silent, WriteRefused };

const char* FaultName(Fault fault) {
    switch (fault) {
        case Fault::None:
            return "Board";
        case Fault::NotLocated:
            return "NoBoardFound";
        case Fault::Closed:
            return "BoardClosedEarlier";
        case Fault::Silent:
            return "SilentBoard";
        case Fault::WriteRefused:
            return "WriteRefused";
    }
    return "?";
}

enum class Command { Status, Version, MotorsOn, MotorsOff };

const char* CommandName(Command command) {
    switch (command) {
        case Command::Status:
            return "Status";
        case Command::Version:
            return "Version";
        case Command::MotorsOn:
            return "MotorsOn";
        case Command::MotorsOff:
            return "MotorsOff";
    }
    return "?";
}

struct CommandCase {
    Command command;
    Fault fault;
    Outcome outcome;
    Bytes written;  // the one report that reached the board, empty: none
};

void PrintTo(const CommandCase& c, std::ostream* os) {
    *os << CommandName(c.command) << "_" << FaultName(c.fault);
}

class CommandTest : public MachineOpsTest, public testing::WithParamInterface<CommandCase> {
protected:
    void Prepare(Fault fault) {
        if (fault == Fault::NotLocated) {
            return;
        }
        Attach();
        // What the buffer held before: a failed operation hands it back as it is.
        for (int i = 1; i <= 8; ++i) {
            InputReport[i] = static_cast<uint8_t>(0xA0 + i);
        }
        InputReport[9] = 0;
        board->statusTail = {2, 3, 4, 5, 6, 7, 8};
        board->statusScript = {0x81};
        board->version = "KOTAR 2.4";
        if (fault == Fault::Closed) {
            CloseDevice();
            deviceAttached = false;
        } else if (fault == Fault::Silent) {
            Device().faults.silent = true;
        } else if (fault == Fault::WriteRefused) {
            Device().faults.failWriteAt = 0;
            Device().faults.writeError = EIO;
        }
    }
};

TEST_P(CommandTest, WireAndOutcome) {
    const CommandCase& c = GetParam();
    Prepare(c.fault);
    const bool replied = c.fault == Fault::None;

    Result result;
    switch (c.command) {
        case Command::Status: {
            StatusBytes bytes{};
            result = Status(bytes);
            const StatusBytes expected =
                replied ? StatusBytes{0x81, 2, 3, 4, 5, 6, 7, 8}
                : c.fault == Fault::NotLocated
                    ? StatusBytes{}
                    : StatusBytes{0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8};
            EXPECT_EQ(bytes, expected);
            break;
        }
        case Command::Version: {
            std::string text = "not filled";
            result = Version(text);
            EXPECT_EQ(text, replied                        ? "KOTAR 2.4"
                            : c.fault == Fault::NotLocated ? ""
                                                           : "\xC2\xA1\xC2\xA2\xC2\xA3\xC2\xA4"
                                                             "\xC2\xA5\xC2\xA6\xC2\xA7\xC2\xA8");
            break;
        }
        case Command::MotorsOn:
        case Command::MotorsOff:
            result = Motors(c.command == Command::MotorsOn);
            if (replied) {
                EXPECT_EQ(board->motorsOn, c.command == Command::MotorsOn);
            }
            break;
    }

    EXPECT_EQ(result.outcome, c.outcome) << OutcomeText(result.outcome);
    const std::vector<Bytes> written =
        c.written.empty() ? std::vector<Bytes>{} : std::vector<Bytes>{c.written};
    EXPECT_EQ(sim.Written(), written);
    if (c.fault != Fault::NotLocated) {
        // Start and stop, one clock step apart, whether or not anything was exchanged.
        EXPECT_EQ(result.micros, 100);
    }
    EXPECT_EQ(deviceAttached, replied);
}

const Bytes kStatusReport = Report(65, {0x00, 0x73});
const Bytes kVersionReport = Report(65, {0x00, 0x76});
const Bytes kMotorsOnReport = Report(65, {0x00, 0x6F, 0x01});
const Bytes kMotorsOffReport = Report(65, {0x00, 0x6F, 0x00});

INSTANTIATE_TEST_SUITE_P(
    Machine, CommandTest,
    testing::Values(
        CommandCase{Command::Status, Fault::None, Outcome::Done, kStatusReport},
        CommandCase{Command::Status, Fault::NotLocated, Outcome::NoBoard, {}},
        CommandCase{Command::Status, Fault::Closed, Outcome::NoBoard, {}},
        CommandCase{Command::Status, Fault::Silent, Outcome::TransferFailed, kStatusReport},
        CommandCase{Command::Status, Fault::WriteRefused, Outcome::TransferFailed, {}},
        CommandCase{Command::Version, Fault::None, Outcome::Done, kVersionReport},
        CommandCase{Command::Version, Fault::Closed, Outcome::NoBoard, {}},
        CommandCase{Command::Version, Fault::Silent, Outcome::TransferFailed, kVersionReport},
        CommandCase{Command::MotorsOn, Fault::None, Outcome::Done, kMotorsOnReport},
        CommandCase{Command::MotorsOff, Fault::None, Outcome::Done, kMotorsOffReport},
        CommandCase{Command::MotorsOn, Fault::Closed, Outcome::NoBoard, {}},
        CommandCase{Command::MotorsOff, Fault::WriteRefused, Outcome::TransferFailed, {}}),
    [](const auto& info) {
        return std::string(CommandName(info.param.command)) + "_" + FaultName(info.param.fault);
    });

// ---- Cut cycle --------------------------------------------------------------

// 5 steps on 9-byte reports: the cut command, then two step data reports
// (four pairs each) per repetition.
TEST_F(MachineOpsTest, CutCycleWireBytesOnShortReports) {
    Attach(9);
    board->statusScript = {2, 0};
    board->busyPollsAfterCut = 1;
    RecordingHost host;
    const Result result =
        CutCycle({.steps = 5, .tempo = 0x21, .motors = 0x0F, .repeat = 2, .back = true}, host);
    EXPECT_EQ(result.outcome, Outcome::Done);

    const Bytes step = StepData(9, 0x21, 0x0A);
    Bytes status = step;
    status[1] = 0x73;
    Bytes cut = step;
    cut[1] = 0x63;
    cut[2] = 5;
    const std::vector<Bytes> expected = {
        Report(9, {0x00, 0x73}),
        Report(9, {0x00, 0x73}),
        Report(9, {0x00, 0x63, 5}),
        step,
        step,
        status,
        status,
        cut,
        step,
        step,
    };
    EXPECT_EQ(sim.Written(), expected);
    EXPECT_EQ(host.lines, (std::vector<std::string>{"2", "0", "1", "0", "100"}));
    EXPECT_EQ(host.pauses, (std::vector<uint32_t>{4, 0, 2, 0}));
    EXPECT_EQ(host.progress, (std::vector<std::pair<uint64_t, uint64_t>>{{1, 2}}));
    EXPECT_EQ(result.micros, 100);  // the last cut command's start to the end: one clock step
    ASSERT_EQ(board->cuts.size(), 2u);
    EXPECT_TRUE(board->cuts[1].Complete());
    EXPECT_TRUE(deviceAttached);
}

struct CycleCase {
    const char* name;
    uint32_t repeat;
    std::function<void(sim::SimDevice&, RecordingHost&)> setup;
    Outcome outcome;
    std::vector<std::string> lines;
    size_t cuts;  // cut commands the board took
};

void PrintTo(const CycleCase& c, std::ostream* os) {
    *os << c.name;
}

class CutCycleTest : public MachineOpsTest, public testing::WithParamInterface<CycleCase> {};

TEST_P(CutCycleTest, EndsAndLogs) {
    const CycleCase& c = GetParam();
    RecordingHost host;
    Attach();
    c.setup(Device(), host);
    const Result result =
        CutCycle({.steps = 40, .tempo = 7, .motors = 0xFF, .repeat = c.repeat}, host);
    EXPECT_EQ(result.outcome, c.outcome) << OutcomeText(result.outcome);
    EXPECT_EQ(host.lines, c.lines);
    EXPECT_EQ(board->cuts.size(), c.cuts);
    EXPECT_EQ(std::to_string(result.micros), host.lines.back());
}

const std::vector<CycleCase> kCycleCases = {
    {"Ready", 1, [](auto&, auto&) {}, Outcome::Done, {"0", "100"}, 1},
    {"RepeatZero", 0, [](auto&, auto&) {}, Outcome::Done, {"0"}, 0},
    {"NoBoard",
     2,
     [](auto&, auto&) {
         CloseDevice();
         deviceAttached = false;
     },
     Outcome::NoBoard,
     {kStopped, "0"},
     0},
    // The first poll's read times out: its line shows the value set before it.
    {"SilentBoard",
     1,
     [](sim::SimDevice& d, auto&) { d.faults.silent = true; },
     Outcome::TransferFailed,
     {"1", kStopped, "0"},
     0},
    {"WriteRefusedInTheStepData",
     2,
     [](sim::SimDevice& d, auto&) { d.faults.failWriteAt = 3; },
     Outcome::TransferFailed,
     {"0", kStopped, "100"},
     1},
    // Nothing more to wait for, but the step data did not all reach the board.
    {"WriteRefusedInTheLastStepData",
     1,
     [](sim::SimDevice& d, auto&) { d.faults.failWriteAt = 2; },
     Outcome::TransferFailed,
     {"0", "100"},
     1},
    {"CancelledBetweenRepetitions",
     3,
     [](auto&, RecordingHost& h) { h.stopAt = 2; },
     Outcome::Cancelled,
     {"0", "0", "100"},
     2},
};

INSTANTIATE_TEST_SUITE_P(Machine, CutCycleTest, testing::ValuesIn(kCycleCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The cut cycle times its own span but counts its transfers as every operation
// does: a failed one says how.
TEST_F(MachineOpsTest, AFailedCycleTellsHowItsTransferFailed) {
    RecordingHost host;
    Attach();
    Device().faults.silent = true;
    Result result = CutCycle({.steps = 40, .tempo = 7, .motors = 0xFF, .repeat = 1}, host);
    EXPECT_EQ(result.outcome, Outcome::TransferFailed);
    EXPECT_EQ(result.transfer.end, TransferEnd::TimedOut);

    Device().faults = {};
    ASSERT_TRUE(LocateDevice());
    Device().faults.failWriteAt = Device().writesSeen + 2;  // the first step data report
    Device().faults.writeError = EIO;
    result = CutCycle({.steps = 40, .tempo = 7, .motors = 0xFF, .repeat = 1}, host);
    EXPECT_EQ(result.outcome, Outcome::TransferFailed);
    EXPECT_EQ(result.transfer.end, TransferEnd::Refused);
    EXPECT_EQ(result.transfer.code, EIO);
}

// The ready wait gives up once the pauses it asked for reach the bound, and
// only then: a board that gets ready on the poll after the last one under the
// bound is still served.
struct BusyCase {
    const char* name;
    std::vector<uint8_t> statuses;  // the board's answers; the rest repeat the last one
    Outcome outcome;
    size_t polls;
};

void PrintTo(const BusyCase& c, std::ostream* os) {
    *os << c.name;
}

class ReadyWaitBoundTest : public MachineOpsTest, public testing::WithParamInterface<BusyCase> {};

TEST_P(ReadyWaitBoundTest, GivesUpAfterThirtySecondsOfPauses) {
    const BusyCase& c = GetParam();
    Attach(9);
    board->statusScript.assign(c.statuses.begin(), c.statuses.end() - 1);
    board->idleStatus = c.statuses.back();
    RecordingHost host;
    const Result result = CutCycle({.steps = 4, .tempo = 1, .motors = 1, .repeat = 1}, host);

    EXPECT_EQ(result.outcome, c.outcome) << OutcomeText(result.outcome);
    EXPECT_EQ(board->statusRequests, c.polls);
    EXPECT_EQ(host.pauses.size(), c.polls);
    ASSERT_FALSE(host.lines.empty());
    if (c.outcome == Outcome::Busy) {
        EXPECT_GE(host.PausedMillis(), kReadyWaitLimitMillis);
        EXPECT_LT(host.PausedMillis() - host.pauses.back(), kReadyWaitLimitMillis);
        ASSERT_GE(host.lines.size(), 2u);
        EXPECT_EQ(host.lines[host.lines.size() - 2], kBusy);
        EXPECT_EQ(host.lines.back(), "0");  // no cut was sent
        EXPECT_TRUE(board->cuts.empty());
    } else {
        EXPECT_EQ(board->cuts.size(), 1u);
    }
    EXPECT_TRUE(deviceAttached);  // a busy board is still there
}

INSTANTIATE_TEST_SUITE_P(Machine, ReadyWaitBoundTest,
                         testing::Values(
                             // 125 pauses 250 ms: the 120th poll reaches 30 000 ms exactly.
                             BusyCase{"ReachesTheBoundExactly", {125}, Outcome::Busy, 120},
                             // 127 pauses 254 ms: the 119th poll passes the bound.
                             BusyCase{"PassesTheBound", {127}, Outcome::Busy, 119},
                             // -1 (0xFF) pauses 510 ms.
                             BusyCase{"NegativeStatus", {0xFF}, Outcome::Busy, 59},
                             BusyCase{"ReadyJustInTime",
                                      [] {
                                          std::vector<uint8_t> s(119, 125);
                                          s.push_back(0);
                                          return s;
                                      }(),
                                      Outcome::Done, 120}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tavlo::ops
