#include "app/simulation.h"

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

std::unique_ptr<sim::SimulatedPlatform> MakeDemoPlatform() {
    auto platform = std::make_unique<sim::SimulatedPlatform>();
    platform->AddDevice("/dev/hidraw0", 0x046D, 0xC52B);  // a wireless receiver
    platform->AddDevice("/dev/hidraw1", 0x04F2, 0x0833);  // a keyboard
    sim::SimDevice& board = platform->AddBoard("/dev/hidraw2");
    board.board->busyPollsAfterCut = 3;  // the machine takes a few polls to finish a cut
    board.board->statusTail = {0x05, 0x3C, 0x00, 0x00, 0x00, 0x01, 0x00};
    return platform;
}

}  // namespace tavlo
