#include "cli/progress_host.h"

#include <cstdio>
#include <thread>

#include "base/file_io.h"
#include "cli/cli_text.h"
#include "cli/interrupt.h"
#include "pic/pic_memory_map.h"
#include "transport/wait_stop.h"

namespace tavlo::cli {
namespace {

LastProgress g_lastProgress;

// The terminal's width for the progress line; 80 when it cannot be known.
unsigned TerminalColumns() {
    const unsigned columns = tavlo::TerminalColumns(stderr);
    return columns > 0 ? columns : 80;
}

}  // namespace

void CliHost::Log(const std::string& line) {
    if (m_showLog) {
        EndProgress();
        PrintTo(stderr, "%s\n", line.c_str());
    }
}

void CliHost::Pause(uint32_t millis) {
    hid::PauseUnlessStopped(static_cast<int>(millis));  // a stop ends it early
}

bool CliHost::Progress(uint64_t done, uint64_t total) {
    if (m_backupOnly) {
        done = BackupWordsIn(m_backupFirst, done);
        total = BackupWordsIn(m_backupFirst, total);
    }
    g_lastProgress = {done, total, m_unit};
    m_lastDone = done;
    if (StopSignal() != 0) {
        return false;  // the exchange in flight is done: stop here
    }
    if (!m_showProgress) {
        return true;
    }
    // Redrawn at most once per percent: a bar must not cost the transfer.
    const uint64_t step = total / 100 + 1;
    if (done == total || done / step != m_lastStep) {
        m_lastStep = done / step;
        const auto elapsed = std::chrono::duration_cast<std::chrono::seconds>(
            std::chrono::steady_clock::now() - m_start);
        PrintTo(stderr, "\r%s",
                ProgressLineText(done, total, m_unit, static_cast<uint64_t>(elapsed.count()),
                                 TerminalColumns())
                    .c_str());
        std::fflush(stderr);
        m_drawn = true;
    }
    return true;
}

void CliHost::EndProgress() {
    if (m_drawn) {
        WriteText(stderr, "\n");
        m_drawn = false;
        m_lastStep = UINT64_MAX;
    }
}

LastProgress LastReportedProgress() {
    return g_lastProgress;
}

}  // namespace tavlo::cli
