#pragma once
// What the start-up probes print once their dialog is on screen: the wall-clock
// time (seconds since the epoch, to be set against the time taken before exec)
// and the process's peak memory, on one line of key=value fields.

namespace tavlo::bench {

void PrintShown(bool connected);

}  // namespace tavlo::bench
