#pragma once
// Long work in the window (a whole-PIC read, a verify, a cut cycle of several
// repetitions): the operation's log lines go to the event log, its pauses
// through the UI services, and its progress to the progress window, whose
// "Annuler" makes the operation stop after its current exchange or repetition.
// The window is open for as long as the host lives.

#include <cstdint>
#include <functional>
#include <string>

#include "base/ui_services.h"
#include "ops/operation.h"

namespace tavlo {

class CtavloDlg;

// The window as an operation's caller for short work: its lines go to the event
// log, its pauses through the UI services. The window never stops such a run
// half-way (the operator could not resume it), so Progress keeps the default.
class DialogHost : public ops::Host {
public:
    explicit DialogHost(CtavloDlg& dialog) : m_dialog(dialog) {}
    void Log(const std::string& line) override;
    void Pause(uint32_t millis) override;

private:
    CtavloDlg& m_dialog;
};

class ProgressHost : public ops::Host {
public:
    // The line the window shows for `done` of `total` units.
    using TextFor = std::function<std::string(uint64_t done, uint64_t total)>;

    ProgressHost(CtavloDlg& dialog, UiServices& ui, const std::string& caption, uint64_t total,
                 TextFor text);
    ~ProgressHost() override;
    ProgressHost(const ProgressHost&) = delete;
    ProgressHost& operator=(const ProgressHost&) = delete;

    void Log(const std::string& line) override;
    void Pause(uint32_t millis) override;
    bool Progress(uint64_t done, uint64_t total) override;

    // Logged when the operator's cancel is handed to the operation.
    std::string cancelLine;
    // Called at each step before the window is moved on (e.g. for log lines).
    std::function<void(uint64_t done, uint64_t total)> onProgress;
    // The last `done` reported, 0 before the first.
    uint64_t Done() const { return m_done; }

private:
    CtavloDlg& m_dialog;
    UiServices& m_ui;
    TextFor m_text;
    uint64_t m_done = 0;
};

}  // namespace tavlo
