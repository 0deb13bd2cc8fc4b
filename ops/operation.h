#pragma once
// Board operations: every exchange a front end makes with the board, below any
// window. An operation fills OutputReport, exchanges through the transport's
// primitives and reads InputReport exactly as the window always has, so the
// window and the command line put the same bytes on the wire, in the same order,
// with the same time-outs. Operations show no box and never ask the operator
// anything; what they need from their caller goes through a Host, and they
// return an outcome the caller can act on, with their data.
//
// They use the transport's process-wide state as it is: a failed transfer closes
// the board for the rest of the run, and later operations report NoBoard.

#include <cstdint>
#include <string>

#include "transport/transport.h"

namespace tavlo::ops {

enum class Outcome {
    Done,
    NoBoard,         // the board was not attached when the operation began: nothing was sent
    TransferFailed,  // a write refused, no reply within the time-out, or the board gone
    Refused,         // the boot loader answered a nonzero status (Result::status)
    Busy,            // the board stayed busy past the ready wait's bound
    Cancelled,       // the caller's Progress asked to stop
};

// A short English phrase for the outcome, for the command line ("no board",
// "transfer failed", ...).
const char* OutcomeText(Outcome outcome);

struct Result {
    Outcome outcome = Outcome::Done;
    uint16_t status = 0;  // the boot loader's status when Refused
    int64_t micros = 0;   // the timed part, as the window logs it
    // When TransferFailed: how the transfer failed (refused with the system's
    // code, no reply in time, the board gone), as the transport recorded it.
    TransferRecord transfer{};
    bool Ok() const { return outcome == Outcome::Done; }
};

// What an operation needs from its caller.
class Host {
public:
    virtual ~Host() = default;
    // A line for the log, in the window's formats (status polls, records, ...).
    virtual void Log(const std::string& line) = 0;
    // A pause the operation asks for (the cut cycle's ready wait).
    virtual void Pause(uint32_t millis) = 0;
    // `done` of `total` units (words, records or repetitions) are finished. False
    // asks the operation to stop after the current exchange or repetition; it
    // then returns Cancelled.
    virtual bool Progress(uint64_t done, uint64_t total) {
        (void)done;
        (void)total;
        return true;
    }
};

// A Host that drops log lines and does not pause (tests, benchmarks).
class QuietHost : public Host {
public:
    void Log(const std::string&) override {}
    void Pause(uint32_t) override {}
};

}  // namespace tavlo::ops
