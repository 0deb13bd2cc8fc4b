#pragma once
// The window's HEX files, chosen with the same boxes wherever they are asked
// for: a file loaded to check the PIC against, and the file the PIC's words are
// saved into through the program's one file writer.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/ui_services.h"
#include "pic/hex_image.h"

namespace tavlo {

// The name of a path without its folders, as the boxes and the log show it.
std::string HexFileName(const std::string& path);

// The log's line when a save writes no file because the operator said so.
inline constexpr const char* kSaveCancelledLine = "Sauvegarde annulée : aucun fichier écrit";

// The choosers' titles, for what the file is for (Write PIC's chooser has none).
inline constexpr const char* kSavePicChooserTitle = "Sauvegarder le PIC dans un fichier HEX";
inline constexpr const char* kVerifyPicChooserTitle = "Vérifier le PIC avec un fichier HEX";
inline constexpr const char* kCompareChooserTitle = "Comparer avec un fichier HEX";

// The open chooser under `title`, then the chosen file loaded into `image`
// (`picWordsOnly` as LoadHexImage takes it). A refused file, one that cannot be
// opened among them, is told in the refusal box under `caption` and in a line
// to `log` (its name and the reason). The chosen path, or nothing when the
// chooser was cancelled or the file refused.
std::optional<std::string> ChooseHexImage(UiServices& ui, const char* caption, HexImage& image,
                                          const std::function<void(const std::string&)>& log,
                                          bool picWordsOnly = true, const char* title = "");

// The question before an existing file at `path` is replaced, under `caption`;
// true when there is none or the operator agreed.
bool ConfirmReplace(UiServices& ui, const std::string& path, const char* caption);

// The save chooser (titled for saving the PIC), ".hex" added to the name unless
// it has it, and the question before an existing file is replaced. The path to
// write, or nothing when the operator cancelled either.
std::optional<std::string> ChooseHexSavePath(UiServices& ui);

// The PIC's words from address 0 written into `path` as a backup that Write PIC
// takes back unchanged: the file appears under its name only once complete, a
// link stays a link, a mode the mode. A failure is logged through `log` and
// told in a box; false then.
bool SaveHexBackup(UiServices& ui, const std::string& path, const std::vector<uint16_t>& words,
                   const std::function<void(const std::string&)>& log);

}  // namespace tavlo
