#pragma once
// The UI services on Qt: real message boxes, the file chooser, the wait cursor,
// a real sleep and the steady clock.

#include "base/ui_services.h"

namespace tavlo {

class QtUiServices : public UiServices {
public:
    BoxAnswer ShowBox(const BoxRequest& request) override;
    std::optional<std::string> ChooseOpenFile(const std::string& filterName,
                                               const std::string& pattern) override;
    void BeginWaitCursor() override;
    void EndWaitCursor() override;
    void SleepMillis(uint32_t millis) override;
    Clock& GetClock() override;
};

}  // namespace tavlo
