/*
 * Lets the simulated board follow the operator and keeps its PIC memory in a file. Jumper prompts
 * pass through to the real UI, then set the board's jumper. The store loads the file at the start,
 * or leaves that to the board's claim when another program holds it, and writes it back only if
 * the counts noted at loading have changed.
 */
#include "app/simulation.h"

#include <cerrno>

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
            // The answer is not looked at: Cancel moves the jumper too. Only the word
            // "programmation" in the prompt's text selects the programming position, so rewording
            // a prompt can change the result.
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

// Needs the demo board to exist, which Load checks first. The counts are noted only after a
// successful load, as the baseline for SaveIfChanged.
sim::SimulatedPicFile::Take SimulatedPicStore::Take(std::string& error) {
    sim::Board* board = DemoBoard();
    const sim::SimulatedPicFile::Take taken = m_file.TakeAndLoad(board->memory, error);
    if (taken == sim::SimulatedPicFile::Take::Taken) {
        m_erasesAtLoad = board->erases;
        m_programmedAtLoad = board->programmed.size();
    }
    return taken;
}

bool SimulatedPicStore::Load(std::string& error) {
    if (!DemoBoard()) {
        return true;
    }
    switch (Take(error)) {
        case sim::SimulatedPicFile::Take::Taken:
            return true;
        case sim::SimulatedPicFile::Take::Refused:
            return false;
        case sim::SimulatedPicFile::Take::InUse:
            break;
    }
    // Runs after Load has returned and captures this store, which must therefore still exist
    // whenever the board is claimed. The result is an errno value, 0 for success.
    m_platform.Find(sim::kDemoBoardPath)->claim = [this]() {
        std::string later;
        switch (Take(later)) {
            case sim::SimulatedPicFile::Take::Taken:
                return 0;
            case sim::SimulatedPicFile::Take::InUse:
                return EWOULDBLOCK;
            case sim::SimulatedPicFile::Take::Refused:
                break;
        }
        return EIO;  // became unreadable meanwhile: the board cannot be used
    };
    return true;
}

bool SimulatedPicStore::SaveIfChanged(std::string& error) {
    sim::Board* board = DemoBoard();
    // Nothing to write counts as success. With 2 erases at load and 3 now, the file is saved even
    // if no word was programmed.
    if (!board || !m_file.Held() ||
        (board->erases == m_erasesAtLoad && board->programmed.size() == m_programmedAtLoad)) {
        return true;
    }
    return m_file.Save(board->memory, error);
}

}  // namespace tavlo
