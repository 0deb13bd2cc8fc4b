#include "app/pic_file_texts.h"

#include <cstdio>

namespace tavlo {

std::string WithHexExtension(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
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

std::vector<std::string> VerifyResultLines(const std::vector<ops::WordDifference>& differences) {
    if (differences.empty()) {
        return {"Le PIC est identique au fichier"};
    }
    std::vector<std::string> lines;
    const size_t count = differences.size();
    lines.push_back(std::to_string(count) +
                    (count == 1 ? " mot diffère du fichier" : " mots diffèrent du fichier"));
    for (size_t i = 0; i < count && i < 3; ++i) {
        const ops::WordDifference& d = differences[i];
        char line[64];
        std::snprintf(line, sizeof line, "Adresse %04X : fichier %04X, PIC %04X",
                      static_cast<unsigned>(d.address), static_cast<unsigned>(d.expected),
                      static_cast<unsigned>(d.actual));
        lines.push_back(line);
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
