#include "app/start/simulation.h"

#include "transport/transport.h"

namespace tavlo {

BoxAnswer SimulatedJumperUi::ShowBox(const BoxRequest& request) {
    const BoxAnswer answer = m_inner.ShowBox(request);
    // Closing a jumper prompt counts as having moved the jumper.
    if (request.jumper != JumperMove::None) {
        // The attached board; before one is attached, the first board there is.
        sim::Board* board = m_platform.BoardAt(AttachedDevicePath());
        if (board == nullptr) {
            board = m_platform.FirstBoard();
        }
        if (board != nullptr) {
            board->jumper = request.jumper == JumperMove::ToProgramming ? sim::Jumper::Programming
                                                                        : sim::Jumper::Normal;
        }
    }
    return answer;
}

}  // namespace tavlo
