#pragma once
// `--simulate=FILE`, in the window and on the command line alike: the simulated
// boards' PIC memory kept in FILE between runs, so that both front ends share
// one simulated PIC. Saved only when the run erased or programmed a board, so a
// run that did neither leaves the file alone.

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "sim/simulated_platform.h"

namespace sim {

class SimulatedPicStore {
public:
    SimulatedPicStore(SimulatedPlatform& platform, std::string path)
        : m_platform(platform), m_path(std::move(path)) {}

    // Loads the file into every board of the platform. False, with `error` in
    // English, when the file exists but cannot be taken: the run must not go
    // on, or its save at exit would overwrite that file.
    bool Load(std::string& error);
    // Saves the memory of the board the run erased or programmed, if any.
    bool SaveIfChanged(std::string& error);

private:
    struct Snapshot {
        Board* board = nullptr;
        uint32_t erases = 0;
        size_t programmed = 0;
    };

    SimulatedPlatform& m_platform;
    std::string m_path;
    std::vector<Snapshot> m_loaded;
};

}  // namespace sim
