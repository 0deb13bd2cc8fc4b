#include "sim/pic_image_file.h"

#include <cstdio>
#include <vector>

#include "base/file_io.h"
#include "base/output_file.h"
#include "pic/hex_check_english.h"
#include "pic/hex_image.h"
#include "pic/pic_reports.h"

namespace tavlo::sim {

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
    // Made empty by a lock (flock(1) makes the file it locks): an erased PIC.
    tavlo::FileRefusal refusal = tavlo::FileRefusal::None;
    if (std::FILE* file = tavlo::OpenFileForReading(path, refusal)) {
        const bool empty = std::fgetc(file) == EOF;
        std::fclose(file);
        if (empty) {
            return true;
        }
    }
    tavlo::HexImage image;
    // Files saved by earlier versions also held 0x2004-0x2006: still taken.
    const tavlo::HexCheckResult check = tavlo::LoadHexImage(path, image, false);
    if (!check.Ok()) {
        error = path + ": " + tavlo::HexCheckMessageEnglish(check);
        return false;
    }
    for (const tavlo::HexWord& word : tavlo::HexImageWords(image)) {
        memory.Write(word.address, word.value);  // words that do not exist are passed over
    }
    return true;
}

bool SaveSimulatedPic(const std::string& path, const PicMemory& memory, std::string& error,
                      tavlo::FileLock* lock) {
    std::vector<tavlo::HexWord> words;
    words.reserve(tavlo::kPicBackupWordCount);
    for (uint32_t address = 0; address < tavlo::kPicMemoryEnd; ++address) {
        if (tavlo::IsBackupWord(address) && memory.Exists(address)) {
            words.push_back({address, memory.Read(address)});
        }
    }
    std::string reason;
    const std::string text = tavlo::FormatHexWords(words);
    if (!(lock != nullptr ? tavlo::WriteLockedOutputFile(path, text, *lock, reason)
                          : tavlo::WriteOutputFile(path, text, reason))) {
        error = path + ": " + reason;
        return false;
    }
    return true;
}

SimulatedPicFile::~SimulatedPicFile() {
    tavlo::UnlockFile(m_lock, m_path, !m_saved);
}

SimulatedPicFile::Take SimulatedPicFile::TakeAndLoad(PicMemory& memory, std::string& error) {
    if (m_lock.handle != -1) {
        return Take::Taken;
    }
    std::string reason;
    switch (tavlo::LockFile(m_path, m_lock, reason)) {
        case tavlo::LockTake::InUse:
            return Take::InUse;
        case tavlo::LockTake::Failed:
            error = m_path + ": " + reason;
            return Take::Refused;
        case tavlo::LockTake::Taken:
            break;
    }
    if (!LoadSimulatedPic(m_path, memory, error)) {
        return Take::Refused;  // held all the same: nobody saves over it meanwhile
    }
    return Take::Taken;
}

bool SimulatedPicFile::Save(const PicMemory& memory, std::string& error) {
    // The new file is locked before it is renamed into place: no other program
    // can take the path between the save and the lock.
    const bool saved = SaveSimulatedPic(m_path, memory, error, Held() ? &m_lock : nullptr);
    m_saved = m_saved || saved;
    return saved;
}

}  // namespace tavlo::sim
