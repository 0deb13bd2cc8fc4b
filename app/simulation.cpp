#include "app/simulation.h"

#include "sim/pic_image_file.h"
#include "transport/transport.h"

namespace tavlo {

BoxAnswer SimulatedJumperUi::ShowBox(const BoxRequest& request) {
    const BoxAnswer answer = m_inner.ShowBox(request);
    // Closing a jumper prompt counts as having moved the jumper.
    if (request.caption == kJumperCaption) {
        // The attached board; before one is attached, the first board there is.
        sim::Board* board = m_platform.BoardAt(AttachedDevicePath());
        if (board == nullptr) {
            board = m_platform.FirstBoard();
        }
        if (board != nullptr) {
            board->jumper = request.text.find("programmation") != std::string::npos
                                ? sim::Jumper::Programming
                                : sim::Jumper::Normal;
        }
    }
    return answer;
}

sim::Board* SimulatedPicStore::DemoBoard() {
    sim::SimDevice* device = m_platform.Find(sim::kDemoBoardPath);
    return device ? device->board.get() : nullptr;
}

bool SimulatedPicStore::Load(std::string& error) {
    sim::Board* board = DemoBoard();
    if (!board) {
        return true;
    }
    if (!sim::LoadSimulatedPic(m_path, board->memory, error)) {
        return false;
    }
    m_erasesAtLoad = board->erases;
    m_programmedAtLoad = board->programmed.size();
    return true;
}

bool SimulatedPicStore::SaveIfChanged(std::string& error) {
    sim::Board* board = DemoBoard();
    if (!board ||
        (board->erases == m_erasesAtLoad && board->programmed.size() == m_programmedAtLoad)) {
        return true;
    }
    return sim::SaveSimulatedPic(m_path, board->memory, error);
}

}  // namespace tavlo
