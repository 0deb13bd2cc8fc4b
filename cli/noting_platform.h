#pragma once
// Passes every call to the real platform and notes how the last failed transfer
// failed: the transport closes the board after a failure (which clears the
// platform's last error), and the command line must still tell a reply that
// never came (the jumper in the wrong position, most likely) from a board gone.

#include "transport/forwarding_platform.h"

namespace tavlo::cli {

class NotingPlatform : public hid::ForwardingPlatform {
public:
    explicit NotingPlatform(hid::Platform& inner) : ForwardingPlatform(inner) {}

    bool readTimedOut = false;  // the last failed read was a time-out
    int failureCode = 0;        // the error code of the last failed write or read

    bool Write(hid::Handle handle, const uint8_t* report, size_t length) override {
        const bool written = m_inner.Write(handle, report, length);
        if (!written) {
            readTimedOut = false;
            failureCode = m_inner.LastError();
        }
        return written;
    }
    hid::WaitResult Read(hid::Handle handle, uint8_t* report, size_t length,
                         int timeoutMs) override {
        const hid::WaitResult result = m_inner.Read(handle, report, length, timeoutMs);
        if (result != hid::WaitResult::Report) {
            readTimedOut = result == hid::WaitResult::Timeout;
            failureCode = m_inner.LastError();
        }
        return result;
    }
};

}  // namespace tavlo::cli
