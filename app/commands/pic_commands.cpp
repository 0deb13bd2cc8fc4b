// Boot-loader commands (jumper in programming position): read four words, erase,
// and program the PIC from an Intel HEX file. The exchanges themselves are the
// board operations (ops/pic_ops.h); these handlers add the operator's side:
// prompts, confirmation, wait cursor, log lines and boxes.
#include <QCheckBox>
#include <array>
#include <cstdio>
#include <optional>
#include <string>

#include "app/hex_file_choice.h"
#include "app/memory/memory_window_keeper.h"
#include "app/pic_file_texts.h"
#include "app/progress_host.h"
#include "app/tavlo_dlg.h"
#include "base/log_line.h"
#include "hexedit/hex_edit.h"
#include "ops/pic_ops.h"
#include "pic/hex_check.h"
#include "pic/hex_image.h"
#include "pic/pic_reports.h"
#include "transport/transport.h"

namespace tavlo {

namespace {
constexpr const char* kResetPrompt = "Appuyer maintenant sur le bouton RESET";
constexpr const char* kProgrammingCaption = "Programmation du PIC";

// Keeps the wait cursor up for as long as it lives.
class WaitCursor {
public:
    explicit WaitCursor(UiServices& ui) : m_ui(ui) { m_ui.BeginWaitCursor(); }
    ~WaitCursor() { Restore(); }
    void Restore() {
        if (m_shown) {
            m_shown = false;
            m_ui.EndWaitCursor();
        }
    }

private:
    UiServices& m_ui;
    bool m_shown = true;
};

}  // namespace

void CtavloDlg::ReadPreamble() {
    ops::ReadPreamble();
    for (int i = 0; i < 3; ++i) {
        ClearLogSelection();
    }
}

// The exchanges around the box depend on where the last read left the boot
// loader: from program memory a preamble readies it; from the ID/configuration
// area a read at 0 after the box brings it back.
void CtavloDlg::RunReadResetPrompt() {
    const uint16_t previous = m_nextReadAddress;
    if (previous < kPicConfigBase) {
        ReadPreamble();
    }
    m_ui.ShowBox({kResetPrompt, "Lecture du PIC", BoxIcon::None, BoxButtons::Ok});
    if (previous >= kPicConfigBase) {
        std::array<uint16_t, 4> ignored{};
        ops::ReadWords(0, ignored);
        ClearLogSelection();
    }
    m_resetPromptPending = false;
}

void CtavloDlg::OnReadPic() {
    if (!m_connected) {
        return;
    }
    EnsureProgrammingMode();
    if (!ops::ReportsFitRead()) {
        // Words that never came would be logged as zeros.
        m_ui.ShowBox(
            {kReportsTooShortToRead, "Lecture du PIC", BoxIcon::Exclamation, BoxButtons::Ok});
        return;
    }
    const uint16_t address = static_cast<uint16_t>(m_addressEdit->GetValue());
    const uint16_t previous = m_nextReadAddress;
    if (previous >= kPicConfigBase && address < kPicConfigBase) {
        m_resetPromptPending = true;  // back into program memory from the ID/config area
    }
    if (address == 0 || m_resetPromptPending) {
        RunReadResetPrompt();
    }
    std::array<uint16_t, 4> words{};
    const ops::Result read = ops::ReadWords(address, words);
    AppendLog(FormatReadLine(address, words.data()));
    if (read.Ok()) {
        NotePicRead(this, BackupWords(address, {words.begin(), words.end()}), PicEvent::Read);
    }
    AppendLog(FormatMicros(read.micros));

    const uint16_t next = NextReadAddress(address);
    m_addressEdit->SetValue(next);
    m_nextReadAddress = next;
}

void CtavloDlg::OnErasePic() {
    if (!m_connected) {
        return;
    }
    EnsureProgrammingMode();
    ReadPreamble();
    const BoxAnswer answer =
        m_ui.ShowBox({"ATTENTION, le PIC va être effacé\r\n\r\nVous confirmez l'effacement ?",
                      "Effacement du PIC", BoxIcon::Exclamation, BoxButtons::OkCancel});
    if (answer != BoxAnswer::Ok) {
        return;
    }
    const ops::Result erased = ops::Erase();  // bytes 2-3 hold the preamble's 0
    AppendLog(FormatMicros(erased.micros));
    NotePicChanged(this, PicEvent::Erased);
}

void CtavloDlg::OnWritePic() {
    if (!m_connected) {
        return;
    }
    EnsureProgrammingMode();
    m_resetPromptPending = true;

    // The file is read and checked once, before the PIC is touched, and what is
    // sent is that checked copy: a damaged file must not leave a half-programmed
    // chip behind a success box, and a file rewritten while the RESET box waits
    // must not go out unchecked.
    // A file that cannot be opened is told as the verify tells it: a click that
    // ends in silence leaves the operator wondering whether the PIC was touched.
    auto log = [this](const std::string& line) { AppendLog(line); };
    HexImage image;
    const std::optional<std::string> chosen = ChooseHexImage(m_ui, kProgrammingCaption, image, log);
    if (!chosen) {
        return;
    }
    const std::string name = HexFileName(*chosen);
    if (!ops::ReportsFitProgram()) {
        m_ui.ShowBox({"Les rapports de l'interface sont trop courts pour programmer le PIC.",
                      kProgrammingCaption, BoxIcon::Exclamation, BoxButtons::Ok});
        return;
    }

    ReadPreamble();
    m_ui.ShowBox({kResetPrompt, kProgrammingCaption, BoxIcon::None, BoxButtons::Ok});

    AppendLog("Programmation du PIC avec " + name);
    WaitCursor cursor(m_ui);
    DialogHost host(*this);
    const ops::Result result = ops::ProgramImage(image, m_typeACheck->isChecked(), host);
    cursor.Restore();
    NotePicChanged(this, PicEvent::Programmed);
    if (result.outcome == ops::Outcome::Refused) {
        // Where the file must be looked at: the piece's word address and its line.
        char text[120];
        std::snprintf(text, sizeof text,
                      "Enregistrement refusé par le chargeur : mot 0x%04X, ligne %llu, état "
                      "0x%04X",
                      result.address, static_cast<unsigned long long>(result.line),
                      static_cast<unsigned>(result.status));
        AppendLog(text);
    }
    // Success only when every report reached the board and every status was 0.
    AppendLog(
        (result.Ok() ? "Programmation terminée avec succès : " : "Échec de la programmation : ") +
        name);
    m_ui.ShowBox({result.Ok() ? "Programmation terminée avec succès"
                              : "Echec de la programmation.\r\n\r\nAppuyez sur RESET et réessayez",
                  "PIC", BoxIcon::None, BoxButtons::Ok});
}

}  // namespace tavlo
