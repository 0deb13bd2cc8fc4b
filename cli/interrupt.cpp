#include "cli/interrupt.h"

#include <signal.h>

#include <cstdio>
#include <cstdlib>

#include "base/output_file.h"
#include "transport/wait_stop.h"

namespace tavlo::cli {
namespace {

volatile sig_atomic_t g_stopSignal = 0;
volatile sig_atomic_t g_holdSecond = 0;

void OnStopSignal(int signal) {
    if (g_stopSignal != 0 && g_holdSecond != 0) {
        return;  // the run is ending already, and its simulated PIC is saved first
    }
    if (g_stopSignal != 0) {
        // Asked twice: the operator will not wait for the exchange in flight.
        if (const char* temporary = PendingTemporaryFile()) {
            std::remove(temporary);
        }
#ifdef _WIN32
        // The system's own end of the run would be exit code 3, a failed
        // transfer to a script: the stop's code instead.
        std::_Exit(128 + signal);
#else
        ::signal(signal, SIG_DFL);
        ::raise(signal);
        return;
#endif
    }
#ifdef _WIN32
    ::signal(signal, OnStopSignal);  // the system resets it before the call
#endif
    g_stopSignal = signal;
    // A wait for the board's reply ends now; a prompt sees the flag (prompt.cpp).
    hid::RequestWaitStop();
}

}  // namespace

void CatchStopSignals() {
    hid::EnableWaitStop();
#ifdef _WIN32
    for (int signal : {SIGINT, SIGBREAK, SIGTERM}) {
        ::signal(signal, OnStopSignal);
    }
#else
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // a wait at the RESET prompt ends at once
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        ::sigaction(signal, &action, nullptr);
    }
    ::signal(SIGPIPE, SIG_IGN);
#endif
}

void HoldSecondSignal(bool hold) {
    g_holdSecond = hold ? 1 : 0;
}

int StopSignal() {
    return g_stopSignal;
}

}  // namespace tavlo::cli
