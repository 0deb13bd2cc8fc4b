#pragma once
// The UI services double: answers boxes and file choosers from a script, keeps
// everything it was asked, records sleeps instead of sleeping, and reads a clock
// that the test moves by hand.

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/ui_services.h"

namespace tavlo::test {

class FakeClock : public Clock {
public:
    bool hasCounter = true;
    int64_t frequency = 1'000'000;  // counts per second: one count is one microsecond
    int64_t counter = 0;
    uint32_t ticks = 0;
    // Added to the counter after every reading, so consecutive readings differ.
    int64_t step = 0;

    bool QueryFrequency(int64_t& countsPerSecond) override;
    int64_t QueryCounter() override;
    uint32_t TickCountMillis() override;
};

class RecordingUi : public UiServices {
public:
    // Boxes shown, in order.
    std::vector<BoxRequest> boxes;
    // Answers for the next boxes; Ok once the script is used up.
    std::deque<BoxAnswer> answers;
    // Called while a box is "open", after it was recorded (e.g. to fire timer ticks).
    std::function<void(const BoxRequest&)> onBox;

    // Answers for the next file choosers; a cancellation once the script is used up.
    std::deque<std::optional<std::string>> files;
    struct FileRequest {
        std::string filterName, pattern, title;
    };
    std::vector<FileRequest> fileRequests;

    // Answers for the next save choosers; a cancellation once the script is used up.
    std::deque<std::optional<std::string>> saveFiles;
    std::vector<FileRequest> saveRequests;

    // The progress window: every caption it was opened with, every line it showed
    // (in order), the updates while it was open and whether it is open now.
    std::vector<std::string> progressCaptions;
    std::vector<std::string> progressTexts;
    std::vector<uint64_t> progressDone;
    uint64_t progressTotal = 0;
    bool progressOpen = false;
    // The operator presses "Annuler" at this update of the current window (1 for
    // the first); 0 never.
    size_t cancelAtUpdate = 0;

    // "wait+" and "wait-" in order, and the depth now.
    std::vector<std::string> cursorEvents;
    int waitDepth = 0;

    std::vector<uint32_t> sleeps;
    FakeClock clock;

    BoxAnswer ShowBox(const BoxRequest& request) override;
    std::optional<std::string> ChooseOpenFile(const std::string& filterName,
                                              const std::string& pattern,
                                              const std::string& title = {}) override;
    std::optional<std::string> ChooseSaveFile(const std::string& filterName,
                                              const std::string& pattern,
                                              const std::string& title = {}) override;
    void BeginProgress(const std::string& caption, uint64_t total) override;
    void UpdateProgress(uint64_t done, const std::string& text) override;
    bool ProgressCancelled() override;
    void EndProgress() override;
    void BeginWaitCursor() override;
    void EndWaitCursor() override;
    void SleepMillis(uint32_t millis) override;
    Clock& GetClock() override { return clock; }

    // The texts of the boxes shown, in order.
    std::vector<std::string> BoxTexts() const;

private:
    size_t m_updatesInWindow = 0;
    bool m_cancelled = false;
};

}  // namespace tavlo::test
