/*
 * Keeps a stop as an atomic flag and, once enabled, as an event that waits can watch. A pause
 * waits on the event, so a stop cuts it short; without the event it sleeps its full time and then
 * looks at the flag.
 */
#include "transport/wait_stop.h"

#include <atomic>
#include <chrono>
#include <thread>

#include <windows.h>

namespace tavlo::hid {
namespace {

std::atomic<bool> g_requested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "read and set in a signal handler");

HANDLE g_event = nullptr;

}  // namespace

bool EnableWaitStop() {
    if (g_event == nullptr) {
        g_event = CreateEventW(nullptr, TRUE, FALSE, nullptr);  // stays set once set
    }
    return g_event != nullptr;
}

void RequestWaitStop() {
    g_requested = true;
    if (g_event != nullptr) {
        SetEvent(g_event);
    }
}

std::intptr_t WaitStopHandle() {
    return reinterpret_cast<std::intptr_t>(g_event);
}

bool PauseUnlessStopped(int millis) {
    if (g_requested) {
        return false;
    }
    if (g_event != nullptr) {
        // Running out of time is the good outcome here: a set event gives WAIT_OBJECT_0 and so
        // false, and a failed wait gives false too.
        return WaitForSingleObject(g_event, static_cast<DWORD>(millis > 0 ? millis : 0)) ==
               WAIT_TIMEOUT;
    }
    if (millis > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(millis));
    }
    return !g_requested;
}

void ClearWaitStop() {
    g_requested = false;
    if (g_event != nullptr) {
        ResetEvent(g_event);
    }
}

bool WaitStopRequested() {
    return g_requested;
}

}  // namespace tavlo::hid
