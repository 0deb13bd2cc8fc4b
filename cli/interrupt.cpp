#include "cli/interrupt.h"

#include <signal.h>
#include <unistd.h>

#include "base/atomic_file.h"

namespace tavlo::cli {
namespace {

volatile sig_atomic_t g_stopSignal = 0;

void OnStopSignal(int signal) {
    if (g_stopSignal != 0) {
        // Asked twice: the operator will not wait for the exchange in flight.
        if (const char* temporary = PendingTemporaryFile()) {
            ::unlink(temporary);
        }
        ::signal(signal, SIG_DFL);
        ::raise(signal);
        return;
    }
    g_stopSignal = signal;
}

}  // namespace

void CatchStopSignals() {
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // a wait at the RESET prompt ends at once
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        ::sigaction(signal, &action, nullptr);
    }
    ::signal(SIGPIPE, SIG_IGN);
}

int StopSignal() {
    return g_stopSignal;
}

}  // namespace tavlo::cli
