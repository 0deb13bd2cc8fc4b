#pragma once
// Everything the dialog and its command handlers ask of the desktop, behind one
// interface: the Qt implementation (qt_ui_services.h) for the real window, the
// recorder (tests/support) for tests.

#include <cstdint>
#include <optional>
#include <string>

#include "base/message_box.h"

namespace tavlo {

// The stopwatch's clock: a counter and its frequency, and a millisecond tick
// count for systems without a fine counter.
class Clock {
public:
    virtual ~Clock() = default;
    // False when the system has no high-resolution counter.
    virtual bool QueryFrequency(int64_t& countsPerSecond) = 0;
    virtual int64_t QueryCounter() = 0;
    virtual uint32_t TickCountMillis() = 0;
};

class UiServices : public MessageBoxService {
public:
    // The open-file chooser with one filter (description, pattern) and a title
    // saying what the file is for (empty: the toolkit's own). The full path of
    // the chosen file, or nothing when the chooser was cancelled.
    virtual std::optional<std::string> ChooseOpenFile(const std::string& filterName,
                                                      const std::string& pattern,
                                                      const std::string& title = {}) = 0;
    // The save-file chooser with one filter and a title. The path as the operator
    // typed or picked it, or nothing when the chooser was cancelled. The caller
    // adds the extension and asks before replacing a file, so that both go
    // through its boxes.
    virtual std::optional<std::string> ChooseSaveFile(const std::string& filterName,
                                                      const std::string& pattern,
                                                      const std::string& title = {}) {
        (void)filterName;
        (void)pattern;
        (void)title;
        return std::nullopt;
    }
    // Long work: a modal window with the work's progress and "Annuler", shown only
    // once the work has lasted about a second, so short work shows nothing.
    // BeginProgress opens it for `total` units; UpdateProgress moves it to `done`
    // with a line saying where the work is (and lets the window answer the
    // operator); ProgressCancelled is true once the operator asked to stop;
    // EndProgress closes it.
    virtual void BeginProgress(const std::string& caption, uint64_t total) {
        (void)caption;
        (void)total;
    }
    virtual void UpdateProgress(uint64_t done, const std::string& text) {
        (void)done;
        (void)text;
    }
    virtual bool ProgressCancelled() { return false; }
    virtual void EndProgress() {}
    // Shows the wait cursor until EndWaitCursor puts the previous one back.
    virtual void BeginWaitCursor() = 0;
    virtual void EndWaitCursor() = 0;
    // Pauses the calling thread.
    virtual void SleepMillis(uint32_t millis) = 0;
    virtual Clock& GetClock() = 0;
};

// UI services that hand every call to other ones. Wrappers that watch a few
// calls (the simulated jumper, the tests' timelines) derive from it and override
// only those, so a service added later reaches the inner one through all of them.
class ForwardingUiServices : public UiServices {
public:
    explicit ForwardingUiServices(UiServices& inner) : m_inner(inner) {}

    BoxAnswer ShowBox(const BoxRequest& request) override { return m_inner.ShowBox(request); }
    std::optional<std::string> ChooseOpenFile(const std::string& filterName,
                                              const std::string& pattern,
                                              const std::string& title = {}) override {
        return m_inner.ChooseOpenFile(filterName, pattern, title);
    }
    std::optional<std::string> ChooseSaveFile(const std::string& filterName,
                                              const std::string& pattern,
                                              const std::string& title = {}) override {
        return m_inner.ChooseSaveFile(filterName, pattern, title);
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

protected:
    UiServices& m_inner;
};

}  // namespace tavlo
