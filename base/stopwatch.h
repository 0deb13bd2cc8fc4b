#pragma once
// Times one exchange with the board in microseconds. Each command makes its own;
// the counter frequency is asked for once per process, by the first one made.

#include <cstdint>

#include "base/ui_services.h"

namespace tavlo {

struct Stopwatch {
    bool running = false;
    int64_t startMicros = 0;
    int64_t elapsedMicros = 0;
    int64_t stopMicros = 0;
    int64_t counterReading = 0;

    Stopwatch();
    void Start();
    void Stop();

private:
    int64_t ReadMicros();
};

// counter × 1 000 000 / frequency, truncated toward zero, formed without overflow.
int64_t CounterToMicros(int64_t counter, int64_t frequency);
// stop − start, or stop − start + (2^63 − 1) when the clock went backwards; modulo 2^64.
int64_t ElapsedMicros(int64_t startMicros, int64_t stopMicros);

// The clock every stopwatch reads (the steady clock unless one is installed) and
// the process-wide frequency state, which tests reset.
void InstallStopwatchClock(Clock* clock);
Clock& SteadyClock();
void ResetStopwatchFrequency();

}  // namespace tavlo
