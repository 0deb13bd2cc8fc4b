// The machine buttons of the window against stored traces: every report on the
// wire in both directions (and the transfers the platform refused), every log
// line, pause and box, in the order they happened. A change anywhere below the
// buttons that moves one byte shows up here as a diff.
//
// TAVLO_UPDATE_WIRE_REFERENCE=1 rewrites the stored traces from the live run.
#include <gtest/gtest.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "resources/control_ids.h"
#include "support/dialog_fixture.h"
#include "transport/forwarding_platform.h"

#ifndef TAVLO_WIRE_REFERENCE_DIR
#error "TAVLO_WIRE_REFERENCE_DIR names the folder of the stored traces"
#endif

namespace tavlo::test {
namespace {

constexpr const char* kBoardPath = "/dev/hidraw-board";

std::string Hex(const uint8_t* bytes, size_t length) {
    std::string text;
    char digits[4];
    for (size_t i = 0; i < length; ++i) {
        std::snprintf(digits, sizeof digits, i ? " %02x" : "%02x", bytes[i]);
        text += digits;
    }
    return text;
}

// One timeline of everything the run did. The simulated platform keeps the
// wire trace; the log is read from the dialog. Both are caught up with before
// and after each platform call and before each pause and box, so lines land
// in the order they were made.
class Timeline {
public:
    Timeline(sim::SimulatedPlatform& sim, std::function<std::vector<std::string>()> log)
        : m_sim(sim), m_log(std::move(log)) {}

    void CatchUp() {
        for (; m_traceSeen < m_sim.trace.size(); ++m_traceSeen) {
            const sim::WireEvent& event = m_sim.trace[m_traceSeen];
            Add(std::string(event.direction == sim::WireEvent::Out ? "out " : "in  ") +
                Hex(event.bytes.data(), event.bytes.size()));
        }
        const std::vector<std::string> lines = m_log();
        for (; m_logSeen < lines.size(); ++m_logSeen) {
            Add("log   " + lines[m_logSeen]);
        }
    }
    void Add(const std::string& line) { m_text += line + "\n"; }
    // Nothing before this point is recorded (the start-up's search).
    void Skip() {
        m_traceSeen = m_sim.trace.size();
        m_logSeen = m_log().size();
        m_text.clear();
    }
    const std::string& Text() const { return m_text; }

private:
    sim::SimulatedPlatform& m_sim;
    std::function<std::vector<std::string>()> m_log;
    size_t m_traceSeen = 0;
    size_t m_logSeen = 0;
    std::string m_text;
};

// The simulated platform, with the transfers it refuses written into the
// timeline (its own trace keeps only the reports that went through).
class TracingPlatform : public hid::ForwardingPlatform {
public:
    TracingPlatform(sim::SimulatedPlatform& inner, Timeline& timeline)
        : ForwardingPlatform(inner), m_timeline(timeline) {}

    bool Write(hid::Handle handle, const uint8_t* report, size_t length) override {
        m_timeline.CatchUp();
        const bool written = m_inner.Write(handle, report, length);
        m_timeline.CatchUp();
        if (!written) {
            std::string reason = m_inner.ErrorText(m_inner.LastError());
            while (!reason.empty() && std::isspace(static_cast<unsigned char>(reason.back()))) {
                reason.pop_back();
            }
            m_timeline.Add("out refused (" + reason + ") " + Hex(report, length));
        }
        return written;
    }
    hid::WaitResult Read(hid::Handle handle, uint8_t* report, size_t length,
                         int timeoutMs) override {
        m_timeline.CatchUp();
        const hid::WaitResult result = m_inner.Read(handle, report, length, timeoutMs);
        m_timeline.CatchUp();
        if (result != hid::WaitResult::Report) {
            m_timeline.Add(std::string("in  ") +
                           (result == hid::WaitResult::Timeout ? "timed out after " : "failed, ") +
                           std::to_string(timeoutMs) + " ms");
        }
        return result;
    }
    // The wait of a receive on a board already closed: no read, the same time-out.
    void Pause(int millis) override {
        m_timeline.CatchUp();
        m_inner.Pause(millis);
        m_timeline.Add("in  timed out after " + std::to_string(millis) + " ms");
    }

private:
    Timeline& m_timeline;
};

// The recorder, with the pauses the dialog asks for written into the timeline,
// and a guard that turns a wait that never ends into a failure.
class TracingUi : public ForwardingUiServices {
public:
    TracingUi(RecordingUi& inner, Timeline& timeline)
        : ForwardingUiServices(inner), m_recorder(inner), m_timeline(timeline) {}

    void SleepMillis(uint32_t millis) override {
        m_timeline.CatchUp();
        m_timeline.Add("pause " + std::to_string(millis));
        m_recorder.SleepMillis(millis);
        if (m_recorder.sleeps.size() > 5'000) {
            throw std::runtime_error("the ready wait does not end");
        }
        if (onPause) {
            onPause();
        }
    }

    std::function<void()> onPause;

private:
    RecordingUi& m_recorder;
    Timeline& m_timeline;
};

struct WireCase;

// What a case may set up and do: the fixture's board, device, fields and clicks.
class WireScript {
public:
    virtual ~WireScript() = default;
    virtual sim::Board& Board() = 0;
    virtual sim::SimDevice& Device() = 0;
    virtual void Field(int id, const char* text) = 0;
    virtual void Press(int id) = 0;
    virtual CtavloDlg& Dialog() = 0;
    virtual TracingUi& Ui() = 0;
};

struct WireCase {
    const char* name;
    uint16_t inputLength = 65;
    uint16_t outputLength = 65;
    bool board = true;
    std::function<void(WireScript&)> run;
};

// A failure names its case, not its bytes.
void PrintTo(const WireCase& c, std::ostream* os) {
    *os << c.name;
}

constexpr int kStatut = res::kIdStatus, kVersion = res::kIdVersion, kMotorOn = res::kIdMotorOn,
              kMotorOff = res::kIdMotorOff, kCutForward = res::kIdCutForward,
              kCutBack = res::kIdCutBack;
constexpr int kSteps = res::kIdSteps, kTempo = res::kIdTempo, kMotors = res::kIdMotors,
              kRepeat = res::kIdCutRepeat;

const char* ButtonName(int id) {
    switch (id) {
        case kStatut:
            return "Statut";
        case kVersion:
            return "Version";
        case kMotorOn:
            return "Motor On";
        case kMotorOff:
            return "Motor Off";
        case kCutForward:
            return "Cut Forward";
        case kCutBack:
            return "Cut Back";
    }
    return "?";
}

class WireReferenceTest : public DialogFixture,
                          public WireScript,
                          public testing::WithParamInterface<WireCase> {
protected:
    WireReferenceTest() {
        addBoard = GetParam().board;
        inputLength = GetParam().inputLength;
        outputLength = GetParam().outputLength;
    }
    void SetUp() override {
        DialogFixture::SetUp();
        InstallPlatform(&m_platform);
        ui.onBox = [this](const BoxRequest& box) {
            m_timeline.CatchUp();
            m_timeline.Add("box   [" + box.caption + "] " + box.text);
        };
    }

    sim::Board& Board() override { return *board; }
    sim::SimDevice& Device() override { return *sim.Find(kBoardPath); }
    void Field(int id, const char* text) override {
        SetField(id, text);
        m_timeline.Add("field " + std::to_string(id) + " = " + text);
    }
    void Press(int id) override {
        m_timeline.CatchUp();
        m_timeline.Add(std::string("click ") + ButtonName(id));
        Click(id);
        m_timeline.CatchUp();
    }
    CtavloDlg& Dialog() override { return *dialog; }
    TracingUi& Ui() override { return m_tracingUi; }

    // The dialog over the tracing services, its start-up left out of the trace.
    void Open() {
        dialog = std::make_unique<CtavloDlg>(m_tracingUi);
        dialog->OnInitDialog();
        m_timeline.Skip();
        ui.clock.step = 250;  // every clock reading 250 us after the one before
    }

    Timeline m_timeline{sim, [this] { return Log(); }};
    TracingPlatform m_platform{sim, m_timeline};
    TracingUi m_tracingUi{ui, m_timeline};
};

std::string ReferencePath(const char* name) {
    return std::string(TAVLO_WIRE_REFERENCE_DIR) + "/" + name + ".txt";
}

TEST_P(WireReferenceTest, MatchesTheStoredTrace) {
    Open();
    GetParam().run(*this);
    m_timeline.CatchUp();
    const std::string live = m_timeline.Text();

    const std::string path = ReferencePath(GetParam().name);
    const char* update = std::getenv("TAVLO_UPDATE_WIRE_REFERENCE");
    if (update && std::string(update) == "1") {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << live;
        ASSERT_TRUE(out.good()) << "cannot write " << path;
        return;
    }
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in.good()) << "no stored trace at " << path
                           << " (TAVLO_UPDATE_WIRE_REFERENCE=1 records it)";
    std::stringstream stored;
    stored << in.rdbuf();
    EXPECT_EQ(live, stored.str()) << "the live run differs from " << path;
}

const WireCase kCases[] = {
    {.name = "StatusReply",
     .run =
         [](WireScript& s) {
             s.Board().statusScript = {0x12};
             s.Board().statusTail = {0x05, 0x3C, 0x80, 0xFF, 0x7F, 0x01, 0x00};
             s.Press(kStatut);
             s.Press(kStatut);
         }},
    {.name = "VersionReply",
     .run =
         [](WireScript& s) {
             s.Board().version = "KOTAR V\xE9rsion 2.4";
             s.Press(kVersion);
         }},
    // The motor byte stays in the buffer for the commands that do not write it.
    {.name = "MotorsOnOffThenStatusAndVersion",
     .run =
         [](WireScript& s) {
             s.Press(kMotorOn);
             s.Press(kStatut);
             s.Press(kMotorOff);
             s.Press(kVersion);
         }},
    {.name = "JumperPromptBeforeStatus",
     .run =
         [](WireScript& s) {
             s.Dialog().m_programmingMode = true;
             s.Press(kStatut);
             s.Press(kStatut);
         }},
    // A field out of range shows its message: the motor command goes out all the
    // same, the cuts do not.
    {.name = "StepsOutOfRange",
     .run =
         [](WireScript& s) {
             s.Field(kSteps, "0");
             s.Press(kMotorOn);
             s.Press(kCutForward);
             s.Field(kSteps, "300");
             s.Press(kCutBack);
         }},
    {.name = "CutForwardBusyTwice",
     .run =
         [](WireScript& s) {
             s.Board().statusScript = {3, 0x81, 1, 0};
             s.Board().busyPollsAfterCut = 2;
             s.Field(kSteps, "40");
             s.Field(kTempo, "7");
             s.Field(kMotors, "92");
             s.Field(kRepeat, "2");
             s.Press(kCutForward);
         }},
    {.name = "CutBackBusyTwice",
     .run =
         [](WireScript& s) {
             s.Board().statusScript = {2, 0};
             s.Board().busyPollsAfterCut = 1;
             s.Field(kSteps, "100");
             s.Field(kTempo, "127");
             s.Field(kMotors, "44");
             s.Field(kRepeat, "2");
             s.Press(kCutBack);
             s.Press(kStatut);
         }},
    {.name = "CutForwardShortReports",
     .inputLength = 9,
     .outputLength = 9,
     .run =
         [](WireScript& s) {
             s.Field(kSteps, "9");
             s.Field(kTempo, "33");
             s.Press(kCutForward);
         }},
    // Busy for good in the second repetition: the wait gives up after 30 s of pauses.
    {.name = "StaysBusy",
     .inputLength = 9,
     .outputLength = 9,
     .run =
         [](WireScript& s) {
             s.Board().statusScript = {0};
             s.Board().idleStatus = 0x90;  // -112, pauses 288 ms
             s.Field(kSteps, "3");
             s.Field(kRepeat, "2");
             s.Press(kCutBack);
             s.Press(kStatut);
         }},
    {.name = "CutRepeatZero",
     .run =
         [](WireScript& s) {
             s.Field(kRepeat, "0");
             s.Press(kCutForward);
             s.Press(kCutBack);
         }},
    // The reply never comes: the read times out and closes the board; later
    // commands exchange nothing and still log.
    {.name = "SilentBoardStatus",
     .run =
         [](WireScript& s) {
             s.Device().faults.silent = true;
             s.Press(kStatut);
             s.Press(kVersion);
             s.Press(kMotorOn);
             s.Press(kCutForward);
         }},
    {.name = "SilentBoardCut",
     .run =
         [](WireScript& s) {
             s.Device().faults.silent = true;
             s.Field(kRepeat, "2");
             s.Press(kCutBack);
         }},
    {.name = "SilentAfterTheFirstPoll",
     .run =
         [](WireScript& s) {
             s.Board().statusScript = {3};
             s.Ui().onPause = [&s] { s.Device().faults.silent = true; };
             s.Press(kCutForward);
         }},
    {.name = "WriteRefusedInTheStepData",
     .run =
         [](WireScript& s) {
             s.Device().faults.failWriteAt = 3;  // status, cut, step data, step data
             s.Device().faults.writeError = EACCES;
             s.Field(kRepeat, "2");
             s.Press(kCutForward);
             s.Press(kStatut);
         }},
    {.name = "WriteRefusedInTheLastRepetition",
     .run =
         [](WireScript& s) {
             s.Device().faults.failWriteAt = 6;  // the second repetition's cut command
             s.Device().faults.writeError = EIO;
             s.Field(kRepeat, "2");
             s.Press(kCutBack);
         }},
    {.name = "MotorWriteRefused",
     .run =
         [](WireScript& s) {
             s.Device().faults.failWriteAt = 0;
             s.Device().faults.writeError = EPIPE;
             s.Press(kMotorOff);
             s.Press(kMotorOn);
             s.Press(kVersion);
         }},
    {.name = "BoardGoneBeforeTheCut",
     .run =
         [](WireScript& s) {
             s.Device().faults.vanishAtReport = 0;
             s.Press(kCutForward);
             s.Press(kCutBack);
         }},
    // Never connected: nothing but Cut Back's field transfer, which comes first.
    {.name = "NeverConnected",
     .board = false,
     .run =
         [](WireScript& s) {
             s.Field(kSteps, "0");
             for (int id : {kStatut, kVersion, kMotorOn, kMotorOff, kCutForward, kCutBack}) {
                 s.Press(id);
             }
         }},
};

INSTANTIATE_TEST_SUITE_P(MachineButtons, WireReferenceTest, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tavlo::test
