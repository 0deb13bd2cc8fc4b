/*
 * Asks the operator for a HEX file to read or to write, and reports what goes wrong both in a box
 * and in the log. A cancelled chooser and a refused file both come back as an empty optional, so
 * callers need one test. For a save, the path is settled and confirmed first, and SaveHexBackup
 * then writes to it without asking again.
 */
#include "app/hex_file_choice.h"

#include <QFileInfo>
#include <QString>

#include "app/pic_file_texts.h"
#include "app/qt_text.h"
#include "base/output_file.h"
#include "pic/pic_reports.h"

namespace tavlo {
namespace {

constexpr const char* kSaveCaption = "Sauvegarde du PIC";
constexpr const char* kHexFilter = "Fichier hex";
constexpr const char* kHexPattern = "*.hex";

}  // namespace

std::string HexFileName(const std::string& path) {
    return QFileInfo(FromUtf8(path)).fileName().toStdString();
}

std::optional<std::string> ChooseHexImage(UiServices& ui, const char* caption, HexImage& image,
                                          const std::function<void(const std::string&)>& log,
                                          bool picWordsOnly, const char* title) {
    const auto chosen = ui.ChooseOpenFile(kHexFilter, kHexPattern, title);
    if (!chosen) {
        return std::nullopt;
    }
    const HexCheckResult check = LoadHexImage(*chosen, image, picWordsOnly);
    if (!check.Ok()) {
        const std::string message = HexCheckMessage(check);
        // The box's reason after its first paragraph, on the log's one line.
        const size_t reason = message.find("\r\n\r\n");
        // The 4 skips the two line breaks that find() stopped on, so the log gets just the text
        // after them; a message of one paragraph logs the file name alone.
        log("Fichier HEX refusé : " + HexFileName(*chosen) +
            (reason == std::string::npos ? "" : " — " + message.substr(reason + 4)));
        ui.ShowBox({message, caption, BoxIcon::Exclamation, BoxButtons::Ok});
        return std::nullopt;
    }
    return chosen;
}

std::optional<std::string> ChooseHexSavePath(UiServices& ui) {
    const auto chosen = ui.ChooseSaveFile(kHexFilter, kHexPattern, kSavePicChooserTitle);
    if (!chosen) {
        return std::nullopt;
    }
    // The extension goes on before the question, so that the file checked for is the one written:
    // "dump" asks about "dump.hex".
    const std::string path = WithHexExtension(*chosen);
    if (!ConfirmReplace(ui, path, kSaveCaption)) {
        return std::nullopt;
    }
    return path;
}

bool ConfirmReplace(UiServices& ui, const std::string& path, const char* caption) {
    if (!QFileInfo::exists(FromUtf8(path))) {
        return true;
    }
    // Any answer other than Ok counts as a refusal.
    return ui.ShowBox({"Le fichier " + HexFileName(path) +
                           " existe déjà.\r\n\r\nVoulez-vous le remplacer ?",
                       caption, BoxIcon::Exclamation, BoxButtons::OkCancel}) == BoxAnswer::Ok;
}

bool SaveHexBackup(UiServices& ui, const std::string& path, const std::vector<uint16_t>& words,
                   const std::function<void(const std::string&)>& log) {
    // Filled by the writer when it fails, and shown only in the box; the log line stays general.
    std::string reason;
    if (!WriteOutputFile(path, FormatHexWords(BackupWords(0, words)), reason)) {
        log("Échec de l'écriture : aucun fichier écrit");
        ui.ShowBox({"Impossible d'écrire le fichier " + path + " :\r\n" + reason, kSaveCaption,
                    BoxIcon::Exclamation, BoxButtons::Ok});
        return false;
    }
    return true;
}

}  // namespace tavlo
