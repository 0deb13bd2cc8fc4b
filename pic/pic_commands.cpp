// Boot-loader commands (jumper in programming position): read four words, erase,
// and program the PIC from an Intel HEX file.
#include <QCheckBox>
#include <cstdio>

#include "app/tavlo_dlg.h"
#include "base/log_line.h"
#include "base/stopwatch.h"
#include "hexedit/hex_edit.h"
#include "pic/hex_check.h"
#include "pic/hex_reader.h"
#include "transport/transport.h"

namespace tavlo {

namespace {
constexpr uint8_t kReadCommand = 0x72;     // 'r'
constexpr uint8_t kEraseCommand = 0x77;    // 'w'
constexpr uint8_t kProgramCommand = 0x52;  // 'R'
constexpr uint16_t kConfigBase = 0x2000;   // ID and configuration words start here

constexpr const char* kResetPrompt = "Appuyer maintenant sur le bouton RESET";
constexpr const char* kProgrammingCaption = "Programmation du PIC";

uint16_t ReplyWord(unsigned lowByte) {
    return static_cast<uint16_t>(InputReport[lowByte] | InputReport[lowByte + 1] << 8);
}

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
    OutputReport[1] = kReadCommand;
    OutputReport[2] = 0;
    OutputReport[3] = 0;
    for (int i = 0; i < 3; ++i) {
        ExchangeIfAttached();
        ClearLogSelection();
    }
}

void CtavloDlg::OnReadPic() {
    if (!m_connected) {
        return;
    }
    EnsureProgrammingMode();
    OutputReport[1] = kReadCommand;
    const uint16_t address = static_cast<uint16_t>(m_addressEdit->GetValue());
    const uint16_t previous = m_nextReadAddress;
    if (previous >= kConfigBase && address < kConfigBase) {
        m_resetPromptPending = true;  // back into program memory from the ID/config area
    }
    if (address == 0 || m_resetPromptPending) {
        if (previous < kConfigBase) {
            ReadPreamble();
        }
        m_ui.ShowBox({kResetPrompt, "Lecture du PIC", BoxIcon::None, BoxButtons::Ok});
        if (previous >= kConfigBase) {
            OutputReport[2] = 0;
            OutputReport[3] = 0;
            ExchangeIfAttached();
            ClearLogSelection();
        }
        m_resetPromptPending = false;
    }
    OutputReport[2] = static_cast<uint8_t>(address);
    OutputReport[3] = static_cast<uint8_t>(address >> 8);
    Stopwatch stopwatch;
    stopwatch.Start();
    ExchangeIfAttached();
    stopwatch.Stop();

    char line[32];
    std::snprintf(line, sizeof line, "%04X : %04X %04X %04X %04X", address, ReplyWord(1),
                  ReplyWord(3), ReplyWord(5), ReplyWord(7));
    AppendLog(line);
    AppendLog(FormatMicros(stopwatch.elapsedMicros));

    // Past the last program words (0x1FFC..0x1FFF) and past the end of the 16-bit
    // range the walk starts again at 0.
    const uint16_t next =
        static_cast<uint16_t>(address - 0x1FFC) <= 3 ? 0 : static_cast<uint16_t>(address + 4);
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
    OutputReport[1] = kEraseCommand;  // bytes 2-3 hold the preamble's 0
    Stopwatch stopwatch;
    stopwatch.Start();
    SendReport(OutputReport);
    stopwatch.Stop();
    AppendLog(FormatMicros(stopwatch.elapsedMicros));
}

void CtavloDlg::OnWritePic() {
    if (!m_connected) {
        return;
    }
    EnsureProgrammingMode();
    m_resetPromptPending = true;

    HexFileReader reader;  // closes the file on every way out
    if (!OpenHexFile(reader, m_ui)) {
        return;
    }
    // The whole file is checked before the PIC is touched: a damaged file must
    // not leave a half-programmed chip behind a success message.
    const HexCheckResult check = CheckHexStream(reader.file);
    if (!check.Ok()) {
        m_ui.ShowBox(
            {HexCheckMessage(check), kProgrammingCaption, BoxIcon::Exclamation, BoxButtons::Ok});
        return;
    }
    // The check read the file to its end. A file that cannot be wound back (a
    // pipe) would read as empty now and end in a success box over an untouched PIC.
    if (std::fseek(reader.file, 0, SEEK_SET) != 0) {
        m_ui.ShowBox({HexCheckMessage({HexCheckReason::ReadError, 0}), kProgrammingCaption,
                      BoxIcon::Exclamation, BoxButtons::Ok});
        return;
    }
    reader.maxWords = HexWordsPerReport(hidCaps.OutputReportByteLength);
    if (reader.maxWords == 0) {
        m_ui.ShowBox({"Les rapports de l'interface sont trop courts pour programmer le PIC.",
                      kProgrammingCaption, BoxIcon::Exclamation, BoxButtons::Ok});
        return;
    }

    ReadPreamble();
    m_ui.ShowBox({kResetPrompt, kProgrammingCaption, BoxIcon::None, BoxButtons::Ok});

    WaitCursor cursor(m_ui);
    Stopwatch stopwatch;
    uint16_t status = 0;
    for (;;) {
        uint32_t address = 0;
        const uint16_t* words = nullptr;
        const uint32_t count = NextHexRecord(reader, address, words);
        if (count == 0 && reader.readError) {
            status = 0xFFFF;  // the file could not be read to its end: not a success
            break;
        }
        OutputReport[1] = kProgramCommand;
        OutputReport[2] = count ? static_cast<uint8_t>(count + 1) : 0;
        OutputReport[3] = m_typeACheck->isChecked() ? 1 : 0;
        SendReport(OutputReport);
        if (count == 0) {
            break;
        }

        OutputReport[1] = static_cast<uint8_t>(address);
        OutputReport[2] = static_cast<uint8_t>(address >> 8);
        for (uint32_t k = 0; k < count; ++k) {
            OutputReport[3 + 2 * k] = static_cast<uint8_t>(words[k]);
            OutputReport[4 + 2 * k] = static_cast<uint8_t>(words[k] >> 8);
        }
        InputReport[1] = 1;  // a reply that never comes reads as a refusal
        stopwatch.Start();
        ExchangeIfAttached();
        stopwatch.Stop();
        status = ReplyWord(1);

        char line[64];
        std::snprintf(line, sizeof line, "%lld %04x %04x %04x %04x",
                      static_cast<long long>(stopwatch.elapsedMicros), address & 0xFFFFu,
                      ReplyWord(3), ReplyWord(5), count);
        AppendLog(line);
        if (status != 0) {
            break;
        }
    }
    cursor.Restore();
    // A report that did not reach the board closed it: the run cannot have ended
    // well even when every status read was 0 (the end header carries no reply).
    const bool succeeded = status == 0 && deviceAttached;
    m_ui.ShowBox({succeeded ? "Programmation terminée avec succès"
                            : "Echec de la programmation.\r\n\r\nAppuyez sur RESET et réessayez",
                  "PIC", BoxIcon::None, BoxButtons::Ok});
    CloseHexFile(reader);
}

}  // namespace tavlo
