// The dialog menu's PIC entries (jumper in programming position): the whole PIC
// saved to a HEX file that Write PIC takes back unchanged, and the PIC checked
// word by word against a HEX file. Both read from address 0, so both run Read
// PIC's RESET prompt first, and both leave Read PIC's walk where their reads
// left the boot loader.
#include <algorithm>

#include "app/hex_file_choice.h"
#include "app/memory/memory_window_keeper.h"
#include "app/pic_file_texts.h"
#include "app/progress_host.h"
#include "app/qt_text.h"
#include "app/tavlo_dlg.h"
#include "base/log_line.h"
#include "base/stopwatch.h"
#include "ops/pic_ops.h"
#include "pic/hex_image.h"
#include "pic/pic_reports.h"

namespace tavlo {

namespace {
constexpr uint64_t kWordsPerLogLine = 256;

constexpr const char* kSaveCaption = "Sauvegarde du PIC";
constexpr const char* kVerifyCaption = "Vérification du PIC";

// The address of the four-word read that brought word `index` of a read from 0.
uint16_t ReadAddressOf(uint64_t index) {
    return static_cast<uint16_t>(index & ~uint64_t{kPicReadWords - 1});
}

std::string WordsText(const char* what, uint64_t done, uint64_t total) {
    return std::string(what) + " : " + std::to_string(done) + " / " + std::to_string(total) +
           " mots";
}
}  // namespace

void CtavloDlg::OnSavePic() {
    if (!m_connected) {
        return;
    }
    // The file first, then the jumper: the operator picks it at the desk.
    const std::optional<std::string> chosen = ChooseHexSavePath(m_ui);
    if (!chosen) {
        AppendLog(kSaveCancelledLine);
        return;
    }
    EnsureProgrammingMode();
    const std::string& path = *chosen;
    if (!ops::ReportsFitRead()) {
        m_ui.ShowBox({kReportsTooShortToRead, kSaveCaption, BoxIcon::Exclamation, BoxButtons::Ok});
        return;
    }
    RunReadResetPrompt();

    Stopwatch stopwatch;
    stopwatch.Start();
    std::vector<uint16_t> words;
    ops::Result result;
    {
        ProgressHost host(
            *this, m_ui, kSaveCaption, kPicMemoryEnd,
            [](uint64_t done, uint64_t total) { return WordsText("Lecture du PIC", done, total); });
        uint64_t logged = 0;
        host.onProgress = [&](uint64_t done, uint64_t total) {
            while (done - logged >= kWordsPerLogLine || (done == total && logged < done)) {
                const uint64_t end = std::min(logged + kWordsPerLogLine, done);
                AppendLog(
                    ReadSpanLine(static_cast<uint32_t>(logged), static_cast<uint32_t>(end - 1)));
                logged = end;
            }
        };
        result = ops::ReadRange(0, kPicMemoryEnd, words, host);
    }
    if (!words.empty()) {
        m_nextReadAddress = NextReadAddress(ReadAddressOf(words.size() - 1));
    }
    NotePicRead(this, BackupWords(0, words), PicEvent::Saved);
    if (result.outcome == ops::Outcome::Cancelled) {
        AppendLog(kSaveCancelledLine);
        return;
    }
    if (!result.Ok() || words.size() < kPicMemoryEnd) {
        AppendLog("Lecture du PIC interrompue : aucun fichier écrit");
        m_ui.ShowBox({"La lecture du PIC a échoué : le fichier n'a pas été écrit.", kSaveCaption,
                      BoxIcon::Exclamation, BoxButtons::Ok});
        return;
    }

    // Through the program's one file writer, as tavlo-cli read -o: a full disk
    // or a write error leaves any earlier file as it was.
    if (!SaveHexBackup(m_ui, path, words, [this](const std::string& line) { AppendLog(line); })) {
        return;
    }
    stopwatch.Stop();
    AppendLog("PIC sauvegardé dans " + HexFileName(path) + " en " +
              FormatMicros(stopwatch.elapsedMicros) + " µs");
}

void CtavloDlg::OnVerifyPic() {
    if (!m_connected) {
        return;
    }
    // Checked as Write PIC checks a file, before the PIC is touched; the file is
    // picked first, then the jumper moved.
    HexImage image;
    const std::optional<std::string> chosen = ChooseHexImage(
        m_ui, kVerifyCaption, image, [this](const std::string& line) { AppendLog(line); }, true,
        kVerifyPicChooserTitle);
    if (!chosen) {
        return;
    }
    EnsureProgrammingMode();
    if (!ops::ReportsFitRead()) {
        m_ui.ShowBox(
            {kReportsTooShortToRead, kVerifyCaption, BoxIcon::Exclamation, BoxButtons::Ok});
        return;
    }
    const std::vector<HexWord> expected = HexImageWords(image);
    RunReadResetPrompt();

    Stopwatch stopwatch;
    stopwatch.Start();
    std::vector<ops::WordDifference> differences;
    ops::Result result;
    uint64_t compared = 0;
    {
        ProgressHost host(
            *this, m_ui, kVerifyCaption, expected.size(),
            [](uint64_t done, uint64_t total) { return WordsText("Vérification", done, total); });
        result = ops::CompareWords(expected, differences, host);
        compared = host.Done();
    }
    stopwatch.Stop();
    if (compared > 0 && compared <= expected.size()) {
        // The words are compared in address order: the last one compared was in
        // the last read.
        m_nextReadAddress = NextReadAddress(ReadAddressOf(expected[compared - 1].address));
    }
    {
        // The PIC's words as this verify read them: the file's, but where they differ.
        std::vector<HexWord> read(expected.begin(),
                                  expected.begin() + static_cast<std::ptrdiff_t>(std::min<uint64_t>(
                                                         compared, expected.size())));
        for (const ops::WordDifference& difference : differences) {
            const auto word = std::lower_bound(
                read.begin(), read.end(), difference.address,
                [](const HexWord& w, uint32_t address) { return w.address < address; });
            if (word != read.end() && word->address == difference.address) {
                word->value = difference.actual;
            }
        }
        NotePicRead(this, read, PicEvent::Verified);
    }
    if (result.outcome == ops::Outcome::Cancelled) {
        AppendLog("Vérification annulée");
        return;
    }
    if (!result.Ok()) {
        AppendLog("Lecture du PIC interrompue : vérification impossible");
        m_ui.ShowBox({"La lecture du PIC a échoué : le PIC n'a pas pu être vérifié.",
                      kVerifyCaption, BoxIcon::Exclamation, BoxButtons::Ok});
        return;
    }
    const std::vector<std::string> lines =
        VerifyResultLines(HexFileName(*chosen), expected.size(), differences);
    std::string boxText = lines[0];
    for (size_t i = 0; i < lines.size(); ++i) {
        AppendLog(lines[i]);
        if (i > 0) {
            boxText += (i == 1 ? "\r\n\r\n" : "\r\n") + lines[i];
        }
    }
    AppendLog(FormatMicros(stopwatch.elapsedMicros));
    m_ui.ShowBox({boxText, kVerifyCaption,
                  differences.empty() ? BoxIcon::None : BoxIcon::Exclamation, BoxButtons::Ok});
}

}  // namespace tavlo
