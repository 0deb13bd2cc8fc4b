// A cut cycle of several repetitions in the window: the progress window, and
// the operator's cancel ending the cycle between two repetitions.
#include <string>
#include <vector>

#include "resources/control_ids.h"
#include "support/dialog_fixture.h"

namespace tavlo::test {
namespace {

constexpr int kCutForward = res::kIdCutForward;
constexpr int kCutRepeat = res::kIdCutRepeat;

struct RepeatCase {
    const char* name;
    const char* repeat;
    size_t cancelAtUpdate;  // 0: never
    size_t cuts;
    std::vector<std::string> texts;  // the progress window's lines, first and last
    bool cancelLogged;
};
void PrintTo(const RepeatCase& c, std::ostream* os) {
    *os << c.name;
}

class CutCycleProgressTest : public DialogFixture,
                             public ::testing::WithParamInterface<RepeatCase> {};

TEST_P(CutCycleProgressTest, ShowsTheRepetitionAndStopsOnCancel) {
    const RepeatCase& c = GetParam();
    OpenDialog();
    SetField(kCutRepeat, c.repeat);
    ui.cancelAtUpdate = c.cancelAtUpdate;
    Click(kCutForward);

    EXPECT_EQ(board->cuts.size(), c.cuts);
    EXPECT_FALSE(ui.progressOpen);
    if (c.texts.empty()) {
        EXPECT_TRUE(ui.progressCaptions.empty());
    } else {
        EXPECT_EQ(ui.progressCaptions, std::vector<std::string>{"Cycle de coupe"});
        ASSERT_FALSE(ui.progressTexts.empty());
        EXPECT_EQ(ui.progressTexts.front(), c.texts.front());
        EXPECT_EQ(ui.progressTexts.back(), c.texts.back());
    }
    // The cancel is logged before the cycle's closing duration line.
    const std::vector<std::string> log = Log();
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[log.size() - 2] == "Cycle de coupe annulé", c.cancelLogged);
}

INSTANTIATE_TEST_SUITE_P(
    Repeats, CutCycleProgressTest,
    ::testing::Values(
        RepeatCase{"OneRepetitionShowsNoWindow", "1", 0, 1, {}, false},
        RepeatCase{
            "FiftyToTheEnd", "50", 0, 50, {"Répétition 2 / 50", "Répétition 50 / 50"}, false},
        RepeatCase{"FiftyCancelledAfterThree",
                   "50",
                   3,
                   3,
                   {"Répétition 2 / 50", "Répétition 4 / 50"},
                   true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tavlo::test
