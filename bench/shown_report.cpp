/*
 * Reports when a dialog appeared and how much memory the process had used by then. PrintShown
 * reads the clock before it asks PeakKiB for the memory figure, so neither that query nor the
 * printing counts in the time.
 */
#include "bench/shown_report.h"

#ifdef _WIN32
#include <windows.h>
// windows.h first: psapi.h needs its types.
#include <psapi.h>
#else
#include <sys/resource.h>
#endif

#include <chrono>
#include <cstdio>

namespace tavlo::bench {

namespace {
long PeakKiB() {
#ifdef _WIN32
    PROCESS_MEMORY_COUNTERS counters{};
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) {
        return -1;
    }
    // PeakWorkingSetSize is in bytes, hence the division; Linux already gives ru_maxrss in KiB.
    return static_cast<long>(counters.PeakWorkingSetSize / 1024);
#else
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
#endif
}
}  // namespace

void PrintShown(bool connected) {
    const double now =
        std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    std::printf("shown_at=%.6f connected=%d peak_kB=%ld\n", now, connected ? 1 : 0, PeakKiB());
    // Standard output is fully buffered when it goes to a pipe: without the flush a reading script
    // would get the line late.
    std::fflush(stdout);
}

}  // namespace tavlo::bench
