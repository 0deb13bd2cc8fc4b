#pragma once
// The machine firmware's operations (jumper in normal position): status,
// version, motors and the cut cycle.

#include <array>
#include <cstdint>
#include <string>

#include "machine/machine_reports.h"
#include "ops/operation.h"

namespace tavlo::ops {

// Bytes 1 to 8 of the status reply. Filled from InputReport whatever the outcome
// (after a failure they are what the buffer held, as the window logs them).
using StatusBytes = std::array<uint8_t, kStatusBytes>;

// Whether the attached board's reports can carry the machine's commands: the
// status reply's eight bytes after the report id, and commands of as many. The
// operations below do not ask it themselves (the window's buttons send as they
// always have); the command line asks first and sends nothing to a board whose
// reports are shorter.
bool ReportsFitMachine();

Result Status(StatusBytes& bytes);
// The version text (bytes 1 on, to the first zero byte), as UTF-8.
Result Version(std::string& text);
// Motors on or off: the command alone, no reply read.
Result Motors(bool on);

struct CutParams {
    uint32_t steps = 0;   // the field's value; the cut command carries its low byte
    uint32_t tempo = 0;   // step tempo, x100 us (low byte sent)
    uint32_t motors = 0;  // motor mask for a forward cut (low byte)
    uint32_t repeat = 1;  // repetitions
    bool back = false;    // Cut Back: the motor byte reversed
};

// The ready wait's bound: once the pauses it asked for add up to this, it gives up.
inline constexpr uint32_t kReadyWaitLimitMillis = 30000;

// The cut cycle as the window runs it: for each repetition, poll the status
// (one log line per reply, paced by Host::Pause) until the board is ready, then
// the cut command and its step data. Logs through the host the lines the window
// logs, the closing duration line included. Progress(repetitions done, repeat)
// is asked before each repetition after the first; false ends with Cancelled.
Result CutCycle(const CutParams& params, Host& host);

}  // namespace tavlo::ops
