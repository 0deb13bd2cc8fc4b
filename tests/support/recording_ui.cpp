/*
 * Stands in for the user interface and the clock in tests: calls are recorded and answered at once
 * from queues the test filled beforehand. When a queue is empty, a message box answers Ok and a
 * file dialog returns no file. Progress windows can be cancelled at a chosen update.
 */
#include "support/recording_ui.h"

namespace tavlo::test {

bool FakeClock::QueryFrequency(int64_t& countsPerSecond) {
    countsPerSecond = frequency;
    return hasCounter;
}

int64_t FakeClock::QueryCounter() {
    // The reading is taken before the step is added: from 100 with a step of 5, calls return 100,
    // then 105.
    const int64_t reading = counter;
    counter += step;
    return reading;
}

uint32_t FakeClock::TickCountMillis() {
    return ticks;
}

BoxAnswer RecordingUi::ShowBox(const BoxRequest& request) {
    boxes.push_back(request);
    // The hook runs after the request is recorded and before the queue is looked at, so it can
    // still supply the answer to this very box.
    if (onBox) {
        onBox(request);
    }
    if (answers.empty()) {
        return BoxAnswer::Ok;
    }
    const BoxAnswer answer = answers.front();
    answers.pop_front();
    return answer;
}

std::optional<std::string> RecordingUi::ChooseOpenFile(const std::string& filterName,
                                                       const std::string& pattern,
                                                       const std::string& title) {
    fileRequests.push_back({filterName, pattern, title});
    if (files.empty()) {
        return std::nullopt;
    }
    auto answer = files.front();
    files.pop_front();
    return answer;
}

std::optional<std::string> RecordingUi::ChooseSaveFile(const std::string& filterName,
                                                       const std::string& pattern,
                                                       const std::string& title) {
    saveRequests.push_back({filterName, pattern, title});
    if (saveFiles.empty()) {
        return std::nullopt;
    }
    auto answer = saveFiles.front();
    saveFiles.pop_front();
    return answer;
}

void RecordingUi::BeginProgress(const std::string& caption, uint64_t total) {
    progressCaptions.push_back(caption);
    progressTotal = total;
    progressOpen = true;
    // Update count and cancel state start afresh with each window, while the recorded captions,
    // positions and texts keep growing across windows.
    m_updatesInWindow = 0;
    m_cancelled = false;
}

void RecordingUi::UpdateProgress(uint64_t done, const std::string& text) {
    progressDone.push_back(done);
    progressTexts.push_back(text);
    // The count is raised first, so a value of 3 cancels at the third update. The state then holds
    // until the next window begins.
    if (++m_updatesInWindow == cancelAtUpdate) {
        m_cancelled = true;
    }
}

bool RecordingUi::ProgressCancelled() {
    return m_cancelled;
}

void RecordingUi::EndProgress() {
    progressOpen = false;
}

void RecordingUi::BeginWaitCursor() {
    cursorEvents.push_back("wait+");
    ++waitDepth;
}

void RecordingUi::EndWaitCursor() {
    cursorEvents.push_back("wait-");
    --waitDepth;
}

void RecordingUi::SleepMillis(uint32_t millis) {
    // Only the requested time is noted; the test does not wait.
    sleeps.push_back(millis);
}

std::vector<std::string> RecordingUi::BoxTexts() const {
    std::vector<std::string> texts;
    for (const auto& box : boxes) {
        texts.push_back(box.text);
    }
    return texts;
}

}  // namespace tavlo::test
