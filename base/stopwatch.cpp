/*
 * Measures elapsed microseconds through a replaceable clock, by default the steady one. The first
 * stopwatch built asks the clock for its counter frequency, and the answer is shared by every
 * later stopwatch until it is reset. Start and Stop then read either the scaled counter or,
 * without a usable frequency, the millisecond tick count.
 */
#include "base/stopwatch.h"

#include <chrono>
#include <limits>

namespace tavlo {

namespace {

// The steady clock as a counter of nanoseconds.
class SteadyCounterClock : public Clock {
public:
    bool QueryFrequency(int64_t& countsPerSecond) override {
        using Period = std::chrono::steady_clock::period;
        // A period that is not one over a whole number has no integer count per second, so the
        // counter is reported as unusable.
        if (Period::num != 1) {
            return false;
        }
        countsPerSecond = Period::den;
        return true;
    }
    int64_t QueryCounter() override {
        return std::chrono::steady_clock::now().time_since_epoch().count();
    }
    uint32_t TickCountMillis() override {
        const auto now = std::chrono::steady_clock::now().time_since_epoch();
        return static_cast<uint32_t>(
            std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
    }
};

Clock* g_clock = nullptr;

// What the first stopwatch of the process learnt of the counter.
struct FrequencyState {
    bool queried = false;
    bool hasPerformanceCounter = false;
    int64_t counterFrequency = 0;
};
FrequencyState g_frequency;

Clock& CurrentClock() {
    return g_clock ? *g_clock : SteadyClock();
}

}  // namespace

Clock& SteadyClock() {
    static SteadyCounterClock clock;
    return clock;
}

// Keeps only the pointer, so the clock must outlive its use; null brings back the steady clock. A
// frequency already cached stays until ResetStopwatchFrequency.
void InstallStopwatchClock(Clock* clock) {
    g_clock = clock;
}

void ResetStopwatchFrequency() {
    g_frequency = FrequencyState{};
}

int64_t CounterToMicros(int64_t counter, int64_t frequency) {
    if (frequency == 0) {
        return 0;
    }
    // The product needs 128 bits: at a billion counts per second, 64 bits would overflow after
    // about 2.6 hours. 1,500,000,000 counts at that rate give 1,500,000.
    const __int128 micros = static_cast<__int128>(counter) * 1'000'000 / frequency;
    if (micros > std::numeric_limits<int64_t>::max()) {
        return std::numeric_limits<int64_t>::max();
    }
    if (micros < std::numeric_limits<int64_t>::min()) {
        return std::numeric_limits<int64_t>::min();
    }
    return static_cast<int64_t>(micros);
}

int64_t ElapsedMicros(int64_t startMicros, int64_t stopMicros) {
    // Subtracted unsigned, because a signed difference of distant readings could overflow, which
    // is undefined.
    uint64_t elapsed = static_cast<uint64_t>(stopMicros) - static_cast<uint64_t>(startMicros);
    if (stopMicros < startMicros) {
        elapsed += static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
    }
    return static_cast<int64_t>(elapsed);
}

Stopwatch::Stopwatch() {
    if (!g_frequency.queried) {
        int64_t frequency = 0;
        g_frequency.hasPerformanceCounter =
            CurrentClock().QueryFrequency(frequency) && frequency > 0;
        g_frequency.counterFrequency = g_frequency.hasPerformanceCounter ? frequency : 0;
        g_frequency.queried = true;
    }
}

int64_t Stopwatch::ReadMicros() {
    if (g_frequency.hasPerformanceCounter) {
        counterReading = CurrentClock().QueryCounter();
        return CounterToMicros(counterReading, g_frequency.counterFrequency);
    }
    // Widened before multiplying, so the product is not cut to 32 bits.
    return static_cast<int64_t>(CurrentClock().TickCountMillis()) * 1000;
}

void Stopwatch::Start() {
    startMicros = ReadMicros();
    running = true;
}

void Stopwatch::Stop() {
    stopMicros = ReadMicros();
    elapsedMicros = ElapsedMicros(startMicros, stopMicros);
}

}  // namespace tavlo
