#include "sim/pic_image_file.h"

#include <vector>

#include "base/atomic_file.h"
#include "base/file_io.h"
#include "pic/hex_check_english.h"
#include "pic/hex_image.h"

namespace sim {

bool LoadSimulatedPic(const std::string& path, PicMemory& memory, std::string& error) {
    std::string why;
    switch (tavlo::ProbePath(path, why)) {
        case tavlo::PathState::Missing:
            return true;  // a new PIC: erased
        case tavlo::PathState::Unknown:
            error = path + ": " + why;
            return false;
        case tavlo::PathState::Present:
            break;
    }
    tavlo::HexImage image;
    const tavlo::HexCheckResult check = tavlo::LoadHexImage(path, image);
    if (!check.Ok()) {
        error = path + ": " + tavlo::HexCheckMessageEnglish(check);
        return false;
    }
    for (const tavlo::HexWord& word : tavlo::HexImageWords(image)) {
        memory.Write(word.address, word.value);  // words that do not exist are passed over
    }
    return true;
}

bool SaveSimulatedPic(const std::string& path, const PicMemory& memory, std::string& error) {
    std::vector<tavlo::HexWord> words;
    words.reserve(kProgramWords + kConfigWords);
    for (uint32_t address = 0; address < kConfigBase + kConfigWords; ++address) {
        if (memory.Exists(address)) {
            words.push_back({address, memory.Read(address)});
        }
    }
    std::string reason;
    if (!tavlo::WriteFileAtomically(path, tavlo::FormatHexWords(words), reason)) {
        error = path + ": " + reason;
        return false;
    }
    return true;
}

}  // namespace sim
