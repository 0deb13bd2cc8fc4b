#pragma once
// HID on Windows through the device-setup and HID services, behind HidApi so
// that everything here builds and is tested on any system.
//
// Differences from the Linux backend that callers may notice:
// - paths are the system's device interface paths (\\?\hid#vid_03eb&pid_201d…),
//   passed around in UTF-8;
// - report lengths come from the HID class driver's capabilities (preparsed
//   data), not from a descriptor;
// - a report always carries its report id byte, numbered or not, and a read asks
//   for the device's whole input report length, as the driver requires;
// - a write that the driver has not taken within the reply time-out is
//   cancelled and fails (ERROR_TIMEOUT) instead of waiting for ever;
// - the write handle refuses to share writing: a second program that opens the
//   board for writing is refused with ERROR_SHARING_VIOLATION, and so are we
//   when one holds it already.
//
// Last errors are the system's codes (GetLastError); ErrorText gives their
// FormatMessage text in UTF-8.

#include <memory>
#include <string>
#include <vector>

#include "transport/hid_platform.h"
#include "transport/win32/win32_hid_api.h"

namespace tavlo::hid::win32 {

class Win32Platform : public Platform {
public:
    // The time a write may take before it is cancelled.
    static constexpr uint32_t kWriteTimeoutMs = 6000;

    explicit Win32Platform(std::unique_ptr<HidApi> api);
    ~Win32Platform() override;  // closes whatever is still open

    Win32Platform(const Win32Platform&) = delete;
    Win32Platform& operator=(const Win32Platform&) = delete;

    bool ListInterfaces(std::vector<std::string>& paths) override;
    void ReleaseInterfaceList() override;

    Handle Open(const std::string& path, Access access) override;
    bool GetAttributes(Handle handle, Attributes& out) override;
    // Either string may be missing (many devices have no serial number): it is
    // left empty, and only an unknown handle fails.
    bool GetStrings(Handle handle, DeviceStrings& out) override;
    // HidP_GetCaps' input and output report lengths.
    LengthsResult GetReportLengths(Handle handle, ReportLengths& out) override;

    // Exactly `length` bytes, or a failure (a short count is ERROR_WRITE_FAULT).
    bool Write(Handle handle, const uint8_t* report, size_t length) override;
    // Reads the device's whole input report and places its first `length` bytes;
    // a report shorter than `length` fails (kShortReportError). A time-out
    // cancels the read and waits for the cancellation to land before returning.
    WaitResult Read(Handle handle, uint8_t* report, size_t length, int timeoutMs) override;
    void Close(Handle handle) override;

    int LastError() const override { return static_cast<int>(m_lastError); }
    std::string ErrorText(int code) const override;
    // ERROR_SHARING_VIOLATION: another program holds the board (our own write
    // handle refuses to share writing, and so does any other program's).
    // ERROR_ACCESS_DENIED: no rights, with advice that fits Windows, where no
    // user rights guard a HID device: a program holding it exclusively, or a
    // driver other than the system's HID driver.
    OpenRefusal ClassifyOpenError(int code) const override;
    std::string NoRightsAdvice(Language language) const override;

    // A device interface path names one device in any letter case: the
    // spelling is the path in lower case (ASCII letters; the rest as it is).
    std::string CanonicalDevicePath(const std::string& path) const override;
    static std::string CanonicalInterfacePath(const std::string& path);

private:
    struct OpenHandle {
        Handle handle = kNoHandle;
        NativeHandle native = kInvalidNative;
        Access access = Access::Query;
        uint16_t inputLength = 0;  // the device's input report length (Read only)
    };

    OpenHandle* Find(Handle handle);
    // One overlapped transfer on `open` to its end: waits up to timeoutMs, and on
    // a time-out or a failed wait cancels it and waits for the cancellation.
    // True with `transferred` when it completed.
    // How a started transfer ended; a read (`stoppable`) also ends when a stop
    // is asked, with `how` Stopped.
    enum class Ended { Done, TimedOut, Stopped, Failed };
    bool RunTransfer(const OpenHandle& open, IoStart start, uint32_t timeoutMs,
                     uint32_t& transferred, bool stoppable, Ended& how);
    void Fail(uint32_t code) { m_lastError = code; }
    void FailWithApiError();

    std::unique_ptr<HidApi> m_api;
    std::vector<OpenHandle> m_handles;
    Handle m_nextHandle = 1;
    std::vector<uint8_t> m_scratch;  // reports land here first
    uint32_t m_lastError = 0;
};

}  // namespace tavlo::hid::win32
