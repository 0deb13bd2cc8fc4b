#pragma once
// `--simulate=FILE`, in the window and on the command line alike: the simulated
// boards' PIC memory kept in FILE between runs, so that both front ends share
// one simulated PIC. The file is held (locked) for the run, as a real board is
// held while attached. Saved only when the run erased or programmed a board, so
// a run that did neither leaves the file alone.

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "sim/pic_image_file.h"
#include "sim/simulated_platform.h"

namespace tavlo::sim {

class SimulatedPicStore {
public:
    SimulatedPicStore(SimulatedPlatform& platform, std::string path)
        : m_platform(platform), m_file(std::move(path)) {}

    // Takes the file and loads it into every board of the platform. While
    // another program holds it, the boards refuse to be taken, as a board held
    // elsewhere does, and the file is taken and loaded by the first search that
    // finds it free. False, with `error` in English, when the file cannot be
    // taken at all: the run must not go on, or its save at exit would overwrite
    // that file.
    bool Load(std::string& error);
    // The file is this run's (false while another program holds it).
    bool Held() const { return m_file.Held(); }
    const std::string& Path() const { return m_file.Path(); }
    // Saves the memory of the board the run erased or programmed, if any.
    bool SaveIfChanged(std::string& error);

private:
    struct Snapshot {
        Board* board = nullptr;
        uint32_t erases = 0;
        size_t programmed = 0;
    };
    SimulatedPicFile::Take Take(std::string& error);

    SimulatedPlatform& m_platform;
    SimulatedPicFile m_file;
    std::vector<Snapshot> m_loaded;
};

}  // namespace tavlo::sim
