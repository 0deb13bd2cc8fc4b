#pragma once
// Passes every call to the real platform and notes how the last failed transfer
// failed: the transport closes the board after a failure (which clears the
// platform's last error), and the command line must still tell a reply that
// never came (the jumper in the wrong position, most likely) from a board gone.

#include "transport/hid_platform.h"

namespace tavlo::cli {

class NotingPlatform : public hid::Platform {
public:
    explicit NotingPlatform(hid::Platform& inner) : m_inner(inner) {}

    bool readTimedOut = false;  // the last failed read was a time-out
    int failureCode = 0;        // the error code of the last failed write or read

    bool ListInterfaces(std::vector<std::string>& paths) override {
        return m_inner.ListInterfaces(paths);
    }
    void ReleaseInterfaceList() override { m_inner.ReleaseInterfaceList(); }
    hid::Handle Open(const std::string& path, hid::Access access) override {
        return m_inner.Open(path, access);
    }
    bool GetAttributes(hid::Handle handle, hid::Attributes& out) override {
        return m_inner.GetAttributes(handle, out);
    }
    bool GetStrings(hid::Handle handle, hid::DeviceStrings& out) override {
        return m_inner.GetStrings(handle, out);
    }
    bool GetReportDescriptor(hid::Handle handle, std::vector<uint8_t>& descriptor) override {
        return m_inner.GetReportDescriptor(handle, descriptor);
    }
    bool GetReportLengths(const std::vector<uint8_t>& descriptor,
                          hid::ReportLengths& out) override {
        return m_inner.GetReportLengths(descriptor, out);
    }
    void FreeReportDescriptor(std::vector<uint8_t>& descriptor) override {
        m_inner.FreeReportDescriptor(descriptor);
    }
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
    void Close(hid::Handle handle) override { m_inner.Close(handle); }
    int LastError() const override { return m_inner.LastError(); }
    std::string ErrorText(int code) const override { return m_inner.ErrorText(code); }

private:
    hid::Platform& m_inner;
};

}  // namespace tavlo::cli
