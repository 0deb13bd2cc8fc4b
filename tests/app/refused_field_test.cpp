// The motor and cut buttons after a field the transfer refused. The cut buttons
// show the box and then do nothing at all (no report, no jumper prompt, no log
// line), with the refused field ready for the correction; once corrected, the
// same click goes out. The motor buttons use no field: they tell it once and
// go out all the same, Motor Off's report before the box.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <string>
#include <vector>

#include "resources/control_ids.h"
#include "support/dialog_fixture.h"

namespace tavlo::test {
namespace {

constexpr const char* kNotANumber = "Veuillez entrer un entier positif.";
constexpr const char* kStepsRange = "Veuillez entrer un entier compris entre 1 et 128.";
constexpr const char* kMotorsRange = "Veuillez entrer un entier compris entre 0 et 255.";
constexpr const char* kNormalPrompt = "Mettez le cavalier en position normale";

struct Button {
    const char* name;
    int id;
};

// The four fields as typed, the one the transfer refuses, and the members it
// leaves (start-up: 96, 20, 255, 1): fields before the refused one saved, a value
// out of range kept in its member, a text without a number not, and the fields
// after it not read.
struct Input {
    const char* name;
    QString steps, tempo, motors, repeat;
    const char* message;
    int refusedId;
    QString correction;
    uint32_t stepsAfter, tempoAfter, motorsAfter, repeatAfter;
};

struct RefusedCase {
    Button button;
    Input input;
};

const Button kCutButtons[] = {
    {"CutForward", res::kIdCutForward},
    {"CutBack", res::kIdCutBack},
};

const Button kMotorButtons[] = {
    {"MotorOn", res::kIdMotorOn},
    {"MotorOff", res::kIdMotorOff},
};

const Input kInputs[] = {
    {"RepeatNotANumber", "40", "7", "92", "x5", kNotANumber, res::kIdCutRepeat, "1", 40, 7, 92, 1},
    {"StepsOutOfRange", "500", "7", "92", "3", kStepsRange, res::kIdSteps, "40", 500, 20, 255, 1},
    {"MotorsEmpty", "40", "7", "", "3", kNotANumber, res::kIdMotors, "92", 40, 7, 255, 1},
    // One byte on the wire: 300 would move other motors than the ones typed.
    {"MotorsPastOneByte", "40", "7", "300", "3", kMotorsRange, res::kIdMotors, "44", 40, 7, 300, 1},
    // Past 32 bits: never the value modulo 2^32 (1 step, 1 repetition).
    {"StepsPast32Bits", "4294967297", "7", "92", "3", kStepsRange, res::kIdSteps, "1", 96, 20, 255,
     1},
    {"RepeatPast32Bits", "40", "7", "92", "4294967297", kNotANumber, res::kIdCutRepeat, "1", 40, 7,
     92, 1},
    {"RepeatNegative", "40", "7", "92", "-1", kNotANumber, res::kIdCutRepeat, "1", 40, 7, 92, 1},
};

template <size_t N>
std::vector<RefusedCase> CasesFor(const Button (&buttons)[N]) {
    std::vector<RefusedCase> cases;
    for (const Button& button : buttons) {
        for (const Input& input : kInputs) {
            cases.push_back({button, input});
        }
    }
    return cases;
}

class RefusedFieldTest : public DialogFixture, public testing::WithParamInterface<RefusedCase> {
protected:
    void TypeFields() {
        const Input& in = GetParam().input;
        OpenDialog();
        dialog->show();
        SetField(res::kIdSteps, in.steps);
        SetField(res::kIdTempo, in.tempo);
        SetField(res::kIdMotors, in.motors);
        SetField(res::kIdCutRepeat, in.repeat);
    }
    void ExpectMembersAfter() {
        const Input& in = GetParam().input;
        EXPECT_EQ(dialog->m_steps, in.stepsAfter);
        EXPECT_EQ(dialog->m_tempo, in.tempoAfter);
        EXPECT_EQ(dialog->m_motors, in.motorsAfter);
        EXPECT_EQ(dialog->m_cutRepeat, in.repeatAfter);
    }
};

using RefusedFieldCutTest = RefusedFieldTest;
using RefusedFieldMotorTest = RefusedFieldTest;

TEST_P(RefusedFieldCutTest, BoxThenNothingSentAndTheFieldReadyForTheCorrection) {
    const Input& in = GetParam().input;
    TypeFields();
    dialog->m_programmingMode = true;  // a prompt would be due before any command
    sim.ClearTrace();

    Click(GetParam().button.id);

    ASSERT_EQ(ui.BoxTexts(), std::vector<std::string>{in.message});
    EXPECT_EQ(ui.boxes[0].caption, "tavlo");
    EXPECT_TRUE(sim.trace.empty());
    EXPECT_TRUE(Log().empty());
    EXPECT_TRUE(ui.sleeps.empty());
    EXPECT_TRUE(ui.progressCaptions.empty());
    EXPECT_TRUE(dialog->m_programmingMode);
    ExpectMembersAfter();
    auto* refused = static_cast<QLineEdit*>(dialog->Control(in.refusedId));
    EXPECT_EQ(dialog->focusWidget(), refused);
    EXPECT_EQ(refused->selectedText(), refused->text());

    // Corrected, the same click asks for the jumper and goes out.
    SetField(in.refusedId, in.correction);
    Click(GetParam().button.id);
    EXPECT_EQ(ui.BoxTexts(), (std::vector<std::string>{in.message, kNormalPrompt}));
    EXPECT_FALSE(sim.trace.empty());
    EXPECT_FALSE(Log().empty());
}

// A stop is never refused: the motor command goes out whatever the fields hold,
// after the jumper prompt it needs to reach the machine, and the wrong field is
// told once. Motor Off's report is on the wire before the field's box opens.
TEST_P(RefusedFieldMotorTest, GoesOutAndTheFieldIsToldOnce) {
    const Input& in = GetParam().input;
    const bool motorOn = GetParam().button.id == res::kIdMotorOn;
    TypeFields();
    dialog->m_programmingMode = true;
    sim.ClearTrace();
    std::vector<size_t> reportsAtBox;
    ui.onBox = [&](const BoxRequest&) { reportsAtBox.push_back(Written().size()); };

    Click(GetParam().button.id);

    ASSERT_EQ(ui.BoxTexts(), (std::vector<std::string>{kNormalPrompt, in.message}));
    EXPECT_EQ(ui.boxes[1].caption, "tavlo");
    const auto written = Written();
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0][1], 0x6F);
    EXPECT_EQ(written[0][2], motorOn ? 1 : 0);
    EXPECT_EQ(reportsAtBox, (std::vector<size_t>{0, motorOn ? 0u : 1u}));
    EXPECT_EQ(Log().size(), 1u);  // the exchange's duration
    EXPECT_FALSE(dialog->m_programmingMode);
    ExpectMembersAfter();
    auto* refused = static_cast<QLineEdit*>(dialog->Control(in.refusedId));
    EXPECT_EQ(dialog->focusWidget(), refused);
}

INSTANTIATE_TEST_SUITE_P(ButtonsAndInputs, RefusedFieldCutTest,
                         testing::ValuesIn(CasesFor(kCutButtons)), [](const auto& info) {
                             return std::string(info.param.button.name) + "_" +
                                    info.param.input.name;
                         });

INSTANTIATE_TEST_SUITE_P(ButtonsAndInputs, RefusedFieldMotorTest,
                         testing::ValuesIn(CasesFor(kMotorButtons)), [](const auto& info) {
                             return std::string(info.param.button.name) + "_" +
                                    info.param.input.name;
                         });

}  // namespace
}  // namespace tavlo::test
