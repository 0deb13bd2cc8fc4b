#include "app/simulation.h"

namespace tavlo {

BoxAnswer SimulatedJumperUi::ShowBox(const BoxRequest& request) {
    const BoxAnswer answer = m_inner.ShowBox(request);
    // Closing a jumper prompt counts as having moved the jumper.
    if (request.caption == kJumperCaption) {
        if (sim::Board* board = m_platform.CurrentBoard()) {
            board->jumper = request.text.find("programmation") != std::string::npos
                                ? sim::Jumper::Programming
                                : sim::Jumper::Normal;
        }
    }
    return answer;
}

}  // namespace tavlo
