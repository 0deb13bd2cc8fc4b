/*
 * Loads one file into the memory of the boards found at two fixed paths, and saves back the first
 * board whose counters have moved since. Take does the loading and the snapshots. Load runs it at
 * once and, if the file is in use, leaves it to be run again by a device's claim when it is opened
 * for writing.
 */
#include "sim/pic_store.h"

#include <cerrno>

#include "sim/demo_platform.h"

namespace tavlo::sim {
namespace {

constexpr const char* kBoardPaths[] = {kDemoBoardPath, kSecondBoardPath};

}  // namespace

SimulatedPicFile::Take SimulatedPicStore::Take(std::string& error) {
    m_loaded.clear();
    std::vector<Board*> boards;
    for (const char* path : kBoardPaths) {
        SimDevice* device = m_platform.Find(path);
        if (device != nullptr && device->board) {
            boards.push_back(device->board.get());
        }
    }
    // With no board to fill, the file is not touched and the run may go on.
    if (boards.empty()) {
        return SimulatedPicFile::Take::Taken;
    }
    const SimulatedPicFile::Take taken = m_file.TakeAndLoad(boards.front()->memory, error);
    if (taken != SimulatedPicFile::Take::Taken) {
        return taken;
    }
    for (Board* board : boards) {
        // The front board was filled by TakeAndLoad; another board gets its own copy from the same
        // path.
        if (board != boards.front() && !LoadSimulatedPic(m_file.Path(), board->memory, error)) {
            return SimulatedPicFile::Take::Refused;
        }
        // Counted after loading, so that SaveIfChanged compares against the state the run started
        // from.
        m_loaded.push_back({board, board->erases, board->programmed.size()});
    }
    return taken;
}

bool SimulatedPicStore::Load(std::string& error) {
    switch (Take(error)) {
        case SimulatedPicFile::Take::Taken:
            return true;
        case SimulatedPicFile::Take::Refused:
            return false;
        case SimulatedPicFile::Take::InUse:
            break;
    }
    for (const char* path : kBoardPaths) {
        if (SimDevice* device = m_platform.Find(path)) {
            // The claim keeps `this`, so the store must outlive every later write open on the
            // platform.
            device->claim = [this]() {
                std::string later;
                switch (Take(later)) {
                    case SimulatedPicFile::Take::Taken:
                        return 0;
                    case SimulatedPicFile::Take::InUse:
                        return EWOULDBLOCK;
                    case SimulatedPicFile::Take::Refused:
                        break;
                }
                return EIO;  // became unreadable meanwhile: the board cannot be used
            };
        }
    }
    return true;
}

bool SimulatedPicStore::SaveIfChanged(std::string& error) {
    // One run works on one board: the first one changed is the one to keep.
    for (const Snapshot& loaded : m_loaded) {
        if (loaded.board->erases != loaded.erases ||
            loaded.board->programmed.size() != loaded.programmed) {
            return m_file.Save(loaded.board->memory, error);
        }
    }
    return true;
}

}  // namespace tavlo::sim
