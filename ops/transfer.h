#pragma once
// One operation's exchanges with the board, as every operation counts them: the
// board attached or not when they began, the part the window times, and how
// they ended.

#include <cstdint>

#include "base/stopwatch.h"
#include "ops/operation.h"
#include "transport/transport.h"

namespace tavlo::ops {

class Transfer {
public:
    Transfer() : m_attached(deviceAttached) {}

    // Runs `steps` (sends and receives) under the stopwatch. The skipped exchange
    // of a closed board is timed too: the window logs that duration.
    template <typename Steps>
    void Timed(Steps&& steps) {
        Stopwatch stopwatch;
        stopwatch.Start();
        steps();
        stopwatch.Stop();
        m_micros = stopwatch.elapsedMicros;
    }

    // NoBoard when the board was not attached at the start (nothing was sent);
    // TransferFailed, with what the transport recorded, when a step closed it;
    // Done otherwise. `micros` is the timed part (0 when nothing was timed).
    Result Finish() const {
        Result result;
        result.micros = m_micros;
        if (!m_attached) {
            result.outcome = Outcome::NoBoard;
        } else if (!deviceAttached) {
            result.outcome = Outcome::TransferFailed;
            result.transfer = LastTransfer();
        }
        return result;
    }

private:
    bool m_attached;
    int64_t m_micros = 0;
};

}  // namespace tavlo::ops
