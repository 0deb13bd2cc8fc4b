#pragma once
// SIGINT, SIGTERM and SIGHUP end a run the way the run chooses: the signal is
// kept in a flag that the operations' progress callback reads, so the exchange
// in flight finishes (a wait for the board's reply ends at once), the operator
// is told how far the run got, and the exit code is 128 + the signal's number. A second signal ends
// the run at once (removing a temporary file being written). SIGPIPE is ignored: a closed stdout or
// stderr stops the printing, never the programming.

namespace tavlo::cli {

void CatchStopSignals();
// While held, a second signal ends the run as the first does, no sooner: the
// simulated board's exchanges take no time, and its PIC's file must be saved
// with what the simulated PIC holds whatever ends the run.
void HoldSecondSignal(bool hold);
// The signal that asked the run to stop, 0 while none did.
int StopSignal();

}  // namespace tavlo::cli
