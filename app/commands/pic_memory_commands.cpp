// The dialog menu's look at the whole PIC: read as the save reads it (the
// jumper guard, Read PIC's RESET prompt, the progress window), then shown in
// the memory window, which can compare and save without reading again.
#include <algorithm>

#include "app/pic_file_texts.h"
#include "app/pic_memory_window.h"
#include "app/progress_host.h"
#include "app/tavlo_dlg.h"
#include "base/log_line.h"
#include "ops/pic_ops.h"
#include "pic/pic_reports.h"

namespace tavlo {

namespace {
constexpr uint32_t kShownWords = kPicConfigWordAddress + 1;
constexpr const char* kCaption = "Mémoire du PIC";
}  // namespace

void CtavloDlg::OnShowPicMemory() {
    if (!m_connected) {
        return;
    }
    EnsureProgrammingMode();
    RunReadResetPrompt();

    std::vector<uint16_t> words;
    ops::Result result;
    {
        ProgressHost host(*this, m_ui, kCaption, kShownWords, [](uint64_t done, uint64_t total) {
            return "Lecture du PIC : " + std::to_string(done) + " / " + std::to_string(total) +
                   " mots";
        });
        result = ops::ReadRange(0, kShownWords, words, host);
    }
    if (!words.empty()) {
        // Read PIC's walk goes on from where this read left the boot loader.
        m_nextReadAddress =
            NextReadAddress(static_cast<uint16_t>((words.size() - 1) & ~(kPicReadWords - 1)));
    }
    if (result.outcome == ops::Outcome::Cancelled) {
        AppendLog("Lecture du PIC annulée");
        return;
    }
    if (!result.Ok() || words.size() < kShownWords) {
        AppendLog("Lecture du PIC interrompue");
        m_ui.ShowBox({"La lecture du PIC a échoué : la mémoire ne peut pas être affichée.",
                      kCaption, BoxIcon::Exclamation, BoxButtons::Ok});
        return;
    }
    AppendLog(ReadSpanLine(0, kShownWords - 1));
    auto* window = new PicMemoryWindow(
        m_ui, std::move(words), [this](const std::string& line) { AppendLog(line); }, this);
    window->setWindowFlag(Qt::Window);
    window->show();
}

}  // namespace tavlo
