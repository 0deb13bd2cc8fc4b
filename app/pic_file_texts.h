#pragma once
// The names and texts of the dialog menu's PIC entries (the PIC saved to a HEX
// file, the PIC checked against one), as plain functions of their values.

#include <string>
#include <vector>

#include "ops/pic_ops.h"

namespace tavlo {

// The box of a read the board's reports cannot carry (Read PIC, save, verify).
inline constexpr const char* kReportsTooShortToRead =
    "Les rapports de l'interface sont trop courts pour lire le PIC.";

// The chosen save path with ".hex" added unless its name already ends so (in
// any case), so that Write PIC's chooser, which shows *.hex, finds the file.
std::string WithHexExtension(const std::string& path);

// What a comparison of the `fileWords` words a file names found, as the memory
// window and the verify both say it: "Les 16 mots du fichier sont identiques",
// "3 des 16 mots du fichier diffèrent" and their kin.
std::string ComparisonVerdict(size_t fileWords, size_t differing);

// The verify's result: the file's name and the verdict on its `fileWords` words,
// then one line for each of the first three differences (address, the file's
// word, the PIC's word) and one for how many more there are.
std::vector<std::string> VerifyResultLines(const std::string& fileName, size_t fileWords,
                                           const std::vector<ops::WordDifference>& differences);

// "Lecture 0100-01FF": the words from `first` to `last` were read.
std::string ReadSpanLine(uint32_t first, uint32_t last);

}  // namespace tavlo
