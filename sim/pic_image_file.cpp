#include "sim/pic_image_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "base/atomic_file.h"
#include "pic/hex_check_english.h"
#include "pic/hex_image.h"
#include "pic/pic_reports.h"

namespace sim {

bool LoadSimulatedPic(const std::string& path, PicMemory& memory, std::string& error) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        if (errno == ENOENT) {
            return true;  // a new PIC: erased
        }
        error = path + ": " + std::strerror(errno);
        return false;
    }
    if (S_ISREG(info.st_mode) && info.st_size == 0) {
        return true;  // made empty by a lock (flock(1) makes the file it locks)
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

bool SaveSimulatedPic(const std::string& path, const PicMemory& memory, std::string& error) {
    std::vector<tavlo::HexWord> words;
    words.reserve(kProgramWords + kConfigWords);
    for (uint32_t address = 0; address < kConfigBase + kConfigWords; ++address) {
        if (tavlo::IsBackupWord(address) && memory.Exists(address)) {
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

SimulatedPicFile::~SimulatedPicFile() {
    if (m_fd >= 0) {
        if (m_created && !m_saved) {
            ::unlink(m_path.c_str());  // still locked: nobody else has taken it
        }
        ::close(m_fd);  // releases the lock
    }
}

SimulatedPicFile::Take SimulatedPicFile::TakeAndLoad(PicMemory& memory, std::string& error) {
    if (m_fd >= 0) {
        return Take::Taken;
    }
    // A save renames a new file into place: a lock taken on the file that was
    // there before is no lock on the file now there, so the open is tried again.
    for (int attempt = 0; attempt < 8; ++attempt) {
        bool created = false;
        int fd = ::open(m_path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd < 0 && errno == ENOENT) {
            fd = ::open(m_path.c_str(), O_RDONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
            created = fd >= 0;
            if (fd < 0 && errno == EEXIST) {
                continue;
            }
        }
        if (fd < 0) {
            error = m_path + ": " + std::strerror(errno);
            return Take::Refused;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int failure = errno;
            ::close(fd);
            if (failure == EWOULDBLOCK) {
                return Take::InUse;
            }
            error = m_path + ": " + std::strerror(failure);
            return Take::Refused;
        }
        struct stat held {};
        struct stat named {};
        if (::fstat(fd, &held) != 0 || ::stat(m_path.c_str(), &named) != 0 ||
            held.st_dev != named.st_dev || held.st_ino != named.st_ino) {
            ::close(fd);
            continue;
        }
        m_fd = fd;
        m_created = created;
        if (!LoadSimulatedPic(m_path, memory, error)) {
            return Take::Refused;  // held all the same: nobody saves over it meanwhile
        }
        return Take::Taken;
    }
    error = m_path + ": replaced again and again while being opened";
    return Take::Refused;
}

bool SimulatedPicFile::Save(const PicMemory& memory, std::string& error) {
    if (!SaveSimulatedPic(m_path, memory, error)) {
        return false;
    }
    m_saved = true;
    return true;
}

}  // namespace sim
