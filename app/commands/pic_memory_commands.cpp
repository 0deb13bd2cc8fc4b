// The dialog menu's look at the whole PIC: read as the save reads it (the
// jumper guard, Read PIC's RESET prompt, the progress window), then shown in
// the memory window, which can compare and save without reading again, and
// reads again the same way on Relire. With the window open, the entry reads
// again into it.
#include <QScreen>
#include <algorithm>
#include <optional>

#include "app/memory/memory_window_keeper.h"
#include "app/memory/pic_memory_window.h"
#include "app/pic_file_texts.h"
#include "app/progress_host.h"
#include "app/tavlo_dlg.h"
#include "base/log_line.h"
#include "ops/pic_ops.h"
#include "pic/pic_reports.h"

namespace tavlo {

namespace {
constexpr const char* kCaption = "Mémoire du PIC";
}  // namespace

void CtavloDlg::OnShowPicMemory() {
    if (PicMemoryWindow* open = OpenMemoryWindow(this)) {
        open->OnReread();
        open->raise();
        open->activateWindow();
        return;
    }
    if (!m_connected) {
        return;
    }
    const PicMemoryWindow::Reader read = [this]() -> std::optional<std::vector<uint16_t>> {
        if (!m_connected) {
            m_ui.ShowBox({"L'interface KOTAR n'est pas connectée : le PIC ne peut pas être lu.",
                          kCaption, BoxIcon::Exclamation, BoxButtons::Ok});
            return std::nullopt;
        }
        EnsureProgrammingMode();
        RunReadResetPrompt();

        std::vector<uint16_t> words;
        ops::Result result;
        {
            ProgressHost host(*this, m_ui, kCaption, kPicMemoryEnd,
                              [](uint64_t done, uint64_t total) {
                                  return "Lecture du PIC : " + std::to_string(done) + " / " +
                                         std::to_string(total) + " mots";
                              });
            result = ops::ReadRange(0, kPicMemoryEnd, words, host);
        }
        if (!words.empty()) {
            // Read PIC's walk goes on from where this read left the boot loader.
            m_nextReadAddress =
                NextReadAddress(static_cast<uint16_t>((words.size() - 1) & ~(kPicReadWords - 1)));
        }
        if (result.outcome == ops::Outcome::Cancelled) {
            AppendLog("Lecture du PIC annulée");
            return std::nullopt;
        }
        if (!result.Ok() || words.size() < kPicMemoryEnd) {
            AppendLog("Lecture du PIC interrompue");
            m_ui.ShowBox({"La lecture du PIC a échoué : la mémoire ne peut pas être affichée.",
                          kCaption, BoxIcon::Exclamation, BoxButtons::Ok});
            return std::nullopt;
        }
        AppendLog(ReadSpanLine(0, kPicMemoryEnd - 1));
        return words;
    };
    std::optional<std::vector<uint16_t>> words = read();
    if (!words) {
        return;
    }
    auto* window = new PicMemoryWindow(
        m_ui, std::move(*words), [this](const std::string& line) { AppendLog(line); }, read);
    AdoptMemoryWindow(this, window);
    // Beside the main window, not over it: on the side with room for it, else as
    // little over it as the screen allows.
    if (const QScreen* screen = this->screen()) {
        const QRect room = screen->availableGeometry();
        // Its size as it will be shown (the layout's), not a new widget's
        // default: placed by the default, it ran past the screen's edge.
        window->adjustSize();
        if (window->height() > room.height()) {
            window->resize(window->width(), room.height());
        }
        window->move(PlaceBeside(frameGeometry(), window->frameGeometry().size(), room));
    }
    window->show();
}

}  // namespace tavlo
