#include "support/recording_ui.h"

namespace tavlo::test {

bool FakeClock::QueryFrequency(int64_t& countsPerSecond) {
    countsPerSecond = frequency;
    return hasCounter;
}

int64_t FakeClock::QueryCounter() {
    const int64_t reading = counter;
    counter += step;
    return reading;
}

uint32_t FakeClock::TickCountMillis() { return ticks; }

BoxAnswer RecordingUi::ShowBox(const BoxRequest& request) {
    boxes.push_back(request);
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
                                                       const std::string& pattern) {
    fileRequests.push_back({filterName, pattern});
    if (files.empty()) {
        return std::nullopt;
    }
    auto answer = files.front();
    files.pop_front();
    return answer;
}

void RecordingUi::BeginWaitCursor() {
    cursorEvents.push_back("wait+");
    ++waitDepth;
}

void RecordingUi::EndWaitCursor() {
    cursorEvents.push_back("wait-");
    --waitDepth;
}

void RecordingUi::SleepMillis(uint32_t millis) { sleeps.push_back(millis); }

std::vector<std::string> RecordingUi::BoxTexts() const {
    std::vector<std::string> texts;
    for (const auto& box : boxes) {
        texts.push_back(box.text);
    }
    return texts;
}

}  // namespace tavlo::test
