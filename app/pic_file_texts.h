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

// The verify's result: "Le PIC est identique au fichier", or the number of
// differing words followed by one line for each of the first three (address,
// the file's word, the PIC's word).
std::vector<std::string> VerifyResultLines(const std::vector<ops::WordDifference>& differences);

// "Lecture 0100-01FF": the words from `first` to `last` were read.
std::string ReadSpanLine(uint32_t first, uint32_t last);

}  // namespace tavlo
