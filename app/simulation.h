#pragma once
// `tavlo --simulate`: the real utility against the simulated board. The board is
// present from the start, and its jumper follows the operator's answers to the
// jumper prompts, so every button behaves as with real hardware.

#include <memory>

#include "base/ui_services.h"
#include "sim/demo_platform.h"
#include "sim/simulated_platform.h"

namespace tavlo {

class SimulatedJumperUi : public UiServices {
public:
    SimulatedJumperUi(UiServices& inner, sim::SimulatedPlatform& platform)
        : m_inner(inner), m_platform(platform) {}

    BoxAnswer ShowBox(const BoxRequest& request) override;
    std::optional<std::string> ChooseOpenFile(const std::string& filterName,
                                               const std::string& pattern) override {
        return m_inner.ChooseOpenFile(filterName, pattern);
    }
    void BeginWaitCursor() override { m_inner.BeginWaitCursor(); }
    void EndWaitCursor() override { m_inner.EndWaitCursor(); }
    void SleepMillis(uint32_t millis) override { m_inner.SleepMillis(millis); }
    Clock& GetClock() override { return m_inner.GetClock(); }

private:
    UiServices& m_inner;
    sim::SimulatedPlatform& m_platform;
};

// The demo platform lives in sim/, where the command line, which has no Qt, finds it too.
using sim::MakeDemoPlatform;

}  // namespace tavlo
