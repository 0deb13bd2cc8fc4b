#pragma once
// The UI services on Qt: real message boxes, the file choosers, the progress
// window, the wait cursor, a real sleep and the steady clock.

#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QWidget>
#include <memory>
#include <vector>

#include "base/ui_services.h"

class QFont;
class QProgressDialog;
class QString;

namespace tavlo {

// The least width of a window (a box, the progress window) that shows `title`
// whole in its title bar, the title drawn in about `font`.
int WidthForTitle(const QString& title, const QFont& font);

// Where a window of `size` (its frame) goes over its `owner`: as near the
// owner's middle as it can be without covering one of `buttons` (all in screen
// coordinates), so that a click meant for the window that comes as it closes
// cannot start a command; below the owner when no such place is inside it.
QPoint PlaceOverOwner(const QRect& owner, const QSize& size, const std::vector<QRect>& buttons);

class QtUiServices : public UiServices {
public:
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
    Clock& GetClock() override;

    QtUiServices();
    ~QtUiServices() override;

private:
    // The window that boxes, choosers and the progress window belong to.
    QWidget* Owner() const;
    // The owner of a chooser or box about to open, kept for the boxes and the
    // progress window that follow it.
    QWidget* ChooserOwner();

    QPointer<QWidget> m_chooserOwner;
    std::unique_ptr<QProgressDialog> m_progress;
    uint64_t m_progressTotal = 0;
};

}  // namespace tavlo
