#pragma once
// A stop asked by the operator (a signal on the command line) ends every wait
// for the board at once: the wait for a reply, and the pause that stands in
// for one. What the stop is told through is made once, before any signal
// handler may ask for it; a program that never makes it waits its waits out.
// Once asked, a stop holds: every later wait ends at once too.

#include <cstdint>

namespace tavlo::hid {

// Makes the pipe (POSIX) or the event (Windows) a stop is told through. False
// when the system refuses it; the waits then last as long as they always did.
bool EnableWaitStop();
// Asks every wait, now and to come, to end. Async-signal-safe.
void RequestWaitStop();
bool WaitStopRequested();
// What a wait watches beside the device: on POSIX the pipe's read end, readable
// once a stop is asked (-1 when not enabled); on Windows the event's HANDLE as a
// number (0 when not enabled).
std::intptr_t WaitStopHandle();
// Lets `millis` go by unless a stop is asked first; false when one was.
bool PauseUnlessStopped(int millis);
// Forgets a stop asked earlier (for tests that ask one).
void ClearWaitStop();

}  // namespace tavlo::hid
