/*
 * Builds the French texts for saving, reading and verifying the PIC, and settles the name a backup
 * is saved under. The functions keep no state and touch no file: each turns its arguments into
 * strings. VerifyResultLines opens with the verdict from ComparisonVerdict, which the memory
 * window also shows, so rewording it changes both.
 */
#include "app/pic_file_texts.h"

#include <cstdio>

namespace tavlo {

std::string WithHexExtension(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // A name that is nothing but ".hex" still gets the extension: "/tmp/.hex" becomes
    // "/tmp/.hex.hex".
    if (name.size() > 4) {
        std::string ending = name.substr(name.size() - 4);
        for (char& c : ending) {
            c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        }
        if (ending == ".hex") {
            return path;
        }
    }
    return path + ".hex";
}

std::string ComparisonVerdict(size_t fileWords, size_t differing) {
    const std::string all = std::to_string(fileWords);
    // Taken before the general cases, which are worded in the plural.
    if (fileWords == 1) {
        return differing == 0 ? "Le mot du fichier est identique" : "Le mot du fichier diffère";
    }
    if (differing == 0) {
        return "Les " + all + " mots du fichier sont identiques";
    }
    if (differing == fileWords) {
        return "Les " + all + " mots du fichier diffèrent";
    }
    return std::to_string(differing) + " des " + all + " mots du fichier " +
           (differing == 1 ? "diffère" : "diffèrent");
}

std::vector<std::string> VerifyResultLines(const std::string& fileName, size_t fileWords,
                                           const std::vector<ops::WordDifference>& differences) {
    constexpr size_t kShown = 3;
    const size_t count = differences.size();
    std::vector<std::string> lines{fileName + " — " + ComparisonVerdict(fileWords, count)};
    for (size_t i = 0; i < count && i < kShown; ++i) {
        const ops::WordDifference& d = differences[i];
        // Even with eight hex digits in each field the text is 51 characters, so it fits with its
        // terminator.
        char line[64];
        std::snprintf(line, sizeof line, "Adresse 0x%04X : fichier %04X, PIC %04X",
                      static_cast<unsigned>(d.address), static_cast<unsigned>(d.expected),
                      static_cast<unsigned>(d.actual));
        lines.push_back(line);
    }
    if (count > kShown) {
        // Five differences give three address lines, then "et 2 autres mots différents".
        const size_t more = count - kShown;
        lines.push_back("et " + std::to_string(more) +
                        (more == 1 ? " autre mot différent" : " autres mots différents"));
    }
    return lines;
}

std::string ReadSpanLine(uint32_t first, uint32_t last) {
    char line[32];
    std::snprintf(line, sizeof line, "Lecture %04X-%04X", static_cast<unsigned>(first),
                  static_cast<unsigned>(last));
    return line;
}

}  // namespace tavlo
