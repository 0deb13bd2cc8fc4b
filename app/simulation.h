#pragma once
// `tavlo --simulate`: the real utility against the simulated board. The board is
// present from the start, and its jumper follows the operator's answers to the
// jumper prompts, so every button behaves as with real hardware.

#include <memory>

#include "base/ui_services.h"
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
    std::optional<std::string> ChooseSaveFile(const std::string& filterName,
                                              const std::string& pattern) override {
        return m_inner.ChooseSaveFile(filterName, pattern);
    }
    void BeginProgress(const std::string& caption, uint64_t total) override {
        m_inner.BeginProgress(caption, total);
    }
    void UpdateProgress(uint64_t done, const std::string& text) override {
        m_inner.UpdateProgress(done, text);
    }
    bool ProgressCancelled() override { return m_inner.ProgressCancelled(); }
    void EndProgress() override { m_inner.EndProgress(); }
    void BeginWaitCursor() override { m_inner.BeginWaitCursor(); }
    void EndWaitCursor() override { m_inner.EndWaitCursor(); }
    void SleepMillis(uint32_t millis) override { m_inner.SleepMillis(millis); }
    Clock& GetClock() override { return m_inner.GetClock(); }

private:
    UiServices& m_inner;
    sim::SimulatedPlatform& m_platform;
};

// A platform with a few ordinary HID devices and one board, as a desk might have.
std::unique_ptr<sim::SimulatedPlatform> MakeDemoPlatform();

}  // namespace tavlo
