#include "sim/pic_store.h"

#include "sim/demo_platform.h"
#include "sim/pic_image_file.h"

namespace sim {

bool SimulatedPicStore::Load(std::string& error) {
    m_loaded.clear();
    for (const char* path : {kDemoBoardPath, kSecondBoardPath}) {
        SimDevice* device = m_platform.Find(path);
        if (device == nullptr || !device->board) {
            continue;
        }
        Board& board = *device->board;
        if (!LoadSimulatedPic(m_path, board.memory, error)) {
            return false;
        }
        m_loaded.push_back({&board, board.erases, board.programmed.size()});
    }
    return true;
}

bool SimulatedPicStore::SaveIfChanged(std::string& error) {
    // One run works on one board: the first one changed is the one to keep.
    for (const Snapshot& loaded : m_loaded) {
        if (loaded.board->erases != loaded.erases ||
            loaded.board->programmed.size() != loaded.programmed) {
            return SaveSimulatedPic(m_path, loaded.board->memory, error);
        }
    }
    return true;
}

}  // namespace sim
