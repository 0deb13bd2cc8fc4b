#pragma once
// `tavlo --simulate`: the real utility against the simulated board. The board is
// present from the start, and its jumper follows the operator's answers to the
// jumper prompts, so every button behaves as with real hardware.

#include "base/ui_services.h"
#include "sim/demo_platform.h"
#include "sim/pic_store.h"
#include "sim/simulated_platform.h"

namespace tavlo {

class SimulatedJumperUi : public ForwardingUiServices {
public:
    SimulatedJumperUi(UiServices& inner, sim::SimulatedPlatform& platform)
        : ForwardingUiServices(inner), m_platform(platform) {}

    BoxAnswer ShowBox(const BoxRequest& request) override;

private:
    sim::SimulatedPlatform& m_platform;
};

// `--simulate=FILE`: the simulated PIC kept in FILE between runs, shared with tavlo-cli.
using sim::SimulatedPicStore;

// The demo platform lives in sim/, where the command line, which has no Qt, finds it too.
using sim::MakeDemoPlatform;

}  // namespace tavlo
