#pragma once
// The host a board operation runs under on the command line: its log lines on
// stderr, a progress bar, and the stop signal read at each step.

#include <chrono>
#include <cstdint>
#include <string>

#include "ops/operation.h"

namespace tavlo::cli {

// Reads the stop signal: an operation then ends after the exchange in flight
// (Cancelled), and the last progress tells how far it got.
class CliHost : public ops::Host {
public:
    CliHost(bool showLog, bool showProgress, const char* unit)
        : m_showLog(showLog), m_showProgress(showProgress), m_unit(unit) {}
    ~CliHost() override { EndProgress(); }

    void Log(const std::string& line) override;
    void Pause(uint32_t millis) override;
    bool Progress(uint64_t done, uint64_t total) override;
    void EndProgress();
    // From now on the words are counted as a backup keeps them, the first read
    // at `first`: the line then counts what the file and the result count.
    void CountBackupWordsFrom(uint32_t first) {
        m_backupOnly = true;
        m_backupFirst = first;
    }
    // The units done when Progress was last told, drawn or not.
    uint64_t LastDone() const { return m_lastDone; }

private:
    bool m_showLog;
    bool m_showProgress;
    const char* m_unit;
    bool m_drawn = false;
    uint64_t m_lastStep = UINT64_MAX;
    uint64_t m_lastDone = 0;
    bool m_backupOnly = false;
    uint32_t m_backupFirst = 0;
    std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
};

// The last progress an operation reported: done and total, for "interrupted
// after N of M".
struct LastProgress {
    uint64_t done = 0;
    uint64_t total = 0;
    const char* unit = "";  // as the host was given it: "words", "words programmed"
};
LastProgress LastReportedProgress();

}  // namespace tavlo::cli
