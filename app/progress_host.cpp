/*
 * Ties the progress window to the host's lifetime, so leaving the operation early still closes it,
 * and passes each step's text to it.
 */
#include "app/progress_host.h"

#include "app/tavlo_dlg.h"

namespace tavlo {

ProgressHost::ProgressHost(CtavloDlg& dialog, UiServices& ui, const std::string& caption,
                           uint64_t total, TextFor text)
    : m_dialog(dialog), m_ui(ui), m_text(std::move(text)) {
    m_ui.BeginProgress(caption, total);
}

ProgressHost::~ProgressHost() {
    m_ui.EndProgress();
}

void DialogHost::Log(const std::string& line) {
    m_dialog.AppendLog(line);
}

void DialogHost::Pause(uint32_t millis) {
    m_dialog.Ui().SleepMillis(millis);
}

void ProgressHost::Log(const std::string& line) {
    m_dialog.AppendLog(line);
}

void ProgressHost::Pause(uint32_t millis) {
    m_ui.SleepMillis(millis);
}

bool ProgressHost::Progress(uint64_t done, uint64_t total) {
    // Stored before the callback, so Done() called from onProgress already gives this step.
    m_done = done;
    if (onProgress) {
        onProgress(done, total);
    }
    m_ui.UpdateProgress(done, m_text(done, total));
    // Asked after the update, which may process the click on Annuler, so a cancel takes effect in
    // this same step.
    if (m_ui.ProgressCancelled()) {
        if (!cancelLine.empty()) {
            Log(cancelLine);
        }
        return false;
    }
    return true;
}

}  // namespace tavlo
