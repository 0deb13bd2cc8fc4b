#pragma once
// The UI services on Qt: real message boxes, the file choosers, the progress
// window, the wait cursor, a real sleep and the steady clock.

#include <memory>

#include "base/ui_services.h"

class QProgressDialog;

namespace tavlo {

class QtUiServices : public UiServices {
public:
    BoxAnswer ShowBox(const BoxRequest& request) override;
    std::optional<std::string> ChooseOpenFile(const std::string& filterName,
                                              const std::string& pattern) override;
    std::optional<std::string> ChooseSaveFile(const std::string& filterName,
                                              const std::string& pattern) override;
    void BeginProgress(const std::string& caption, uint64_t total) override;
    void UpdateProgress(uint64_t done, const std::string& text) override;
    bool ProgressCancelled() override;
    void EndProgress() override;
    void BeginWaitCursor() override;
    void EndWaitCursor() override;
    void SleepMillis(uint32_t millis) override;
    Clock& GetClock() override;

    QtUiServices();
    ~QtUiServices() override;

private:
    std::unique_ptr<QProgressDialog> m_progress;
    uint64_t m_progressTotal = 0;
};

}  // namespace tavlo
