// `tavlo --simulate`: the simulated board's jumper follows the dialog's jumper
// prompts.
#include <gtest/gtest.h>

#include "app/start/simulation.h"
#include "resources/control_ids.h"
#include "support/dialog_fixture.h"

namespace tavlo {
namespace {

class SimulatedJumper : public test::DialogFixture {
protected:
    CtavloDlg& OpenDialogWithJumper() {
        // The dialog gets jumperUi, not the fixture's plain ui, so its prompts pass through the
        // object that also holds the simulated platform.
        dialog = std::make_unique<CtavloDlg>(jumperUi);
        dialog->OnInitDialog();
        return *dialog;
    }

    SimulatedJumperUi jumperUi{ui, sim};
};

TEST_F(SimulatedJumper, FollowsTheDialogsPrompts) {
    OpenDialogWithJumper();
    ASSERT_EQ(board->jumper, sim::Jumper::Normal);

    Click(res::kIdReadPic);
    EXPECT_EQ(board->jumper, sim::Jumper::Programming);
    EXPECT_GT(board->reads, 0u) << "the boot loader answered the reads";

    // The read left the jumper on Programming, so this click shows the way back: without a second
    // move the firmware would not count a status request.
    Click(res::kIdStatus);
    EXPECT_EQ(board->jumper, sim::Jumper::Normal);
    EXPECT_EQ(board->statusRequests, 1u) << "the firmware answered the status";
}

}  // namespace
}  // namespace tavlo
