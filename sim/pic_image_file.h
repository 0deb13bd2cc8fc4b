#pragma once
// The simulated PIC's memory kept in an Intel HEX file between runs, so that
// successive runs of `--simulate=FILE` share one PIC: what one run programs, the
// next one reads back. The file holds the words a backup holds (program memory,
// the ID words and the configuration word), in the layout Write PIC accepts.

#include <string>

#include "base/file_io.h"
#include "sim/pic_memory.h"

namespace tavlo::sim {

// Loads `path` into `memory` when the file exists; a missing or empty file
// leaves the memory as it is (erased) and succeeds. False, with `error` in
// English, when the file exists but cannot be read or is not a HEX file. Words
// the PIC does not have are passed over.
bool LoadSimulatedPic(const std::string& path, PicMemory& memory, std::string& error);

// Writes the words a backup keeps through the program's one file writer. False,
// with `error` in English, when it cannot.
// With `lock` (the file held by LockFile), the new file is locked before it
// takes the path, and `lock` holds it afterwards.
bool SaveSimulatedPic(const std::string& path, const PicMemory& memory, std::string& error,
                      tavlo::FileLock* lock = nullptr);

// The file held for one run, as a real board is held while attached: locked
// with flock (so that flock(1) and every other run see it) from the load to the
// end of the run. A file made for the lock and never saved is removed again.
class SimulatedPicFile {
public:
    explicit SimulatedPicFile(std::string path) : m_path(std::move(path)) {}
    ~SimulatedPicFile();
    SimulatedPicFile(const SimulatedPicFile&) = delete;
    SimulatedPicFile& operator=(const SimulatedPicFile&) = delete;

    enum class Take { Taken, InUse, Refused };
    // Locks the file without waiting and loads it into `memory`. InUse when
    // another program holds it; Refused, with `error` in English, when it
    // cannot be opened or loaded. Taken again at once once held.
    Take TakeAndLoad(PicMemory& memory, std::string& error);
    bool Held() const { return m_lock.handle != -1; }
    bool Save(const PicMemory& memory, std::string& error);
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
    tavlo::FileLock m_lock;
    bool m_saved = false;
};

}  // namespace tavlo::sim
