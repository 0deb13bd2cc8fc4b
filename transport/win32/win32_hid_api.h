#pragma once
// The Windows calls the Win32 HID backend is made of, one method each (or a
// short fixed sequence of them), declared with this program's own types so that
// the backend's logic builds and is tested on any system against a fake. The
// real adapter (win32_hid_api_windows.cpp) is the only file that includes
// <windows.h>.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "transport/hid_platform.h"

namespace tavlo::hid::win32 {

// A HANDLE as a number. kInvalidNative is INVALID_HANDLE_VALUE.
using NativeHandle = std::uintptr_t;
inline constexpr NativeHandle kInvalidNative = ~NativeHandle{0};

// The system error codes the backend acts on (winerror.h); the adapter checks
// them against the real header.
inline constexpr uint32_t kErrorSuccess = 0;
inline constexpr uint32_t kErrorInvalidFunction = 1;
inline constexpr uint32_t kErrorFileNotFound = 2;
inline constexpr uint32_t kErrorAccessDenied = 5;
inline constexpr uint32_t kErrorInvalidHandle = 6;
inline constexpr uint32_t kErrorWriteFault = 29;
inline constexpr uint32_t kErrorGenFailure = 31;
inline constexpr uint32_t kErrorSharingViolation = 32;
inline constexpr uint32_t kErrorInvalidParameter = 87;
inline constexpr uint32_t kErrorOperationAborted = 995;
inline constexpr uint32_t kErrorDeviceNotConnected = 1167;
inline constexpr uint32_t kErrorTimeout = 1460;

// How a device is opened (CreateFileW, OPEN_EXISTING):
// - Query: no access rights, shared for reading and writing; serves the ids,
//   strings and capabilities, and is allowed even while another program holds
//   the device;
// - Write: GENERIC_WRITE, shared for reading only, overlapped: while it is open
//   no other program can open the device for writing;
// - Read: GENERIC_READ, shared for reading and writing, overlapped.
enum class OpenKind { Query, Write, Read };

// What ReadFile or WriteFile on an overlapped handle did at once.
enum class IoStart {
    Done,     // completed at once; the count is known
    Pending,  // ERROR_IO_PENDING: wait for the handle's event
    Failed,   // refused; LastError tells why
};

// Stopped: a stop was asked (wait_stop.h) while a stoppable wait went on.
enum class WaitOutcome { Signalled, Timeout, Failed, Stopped };

struct HidCapsLengths {
    uint16_t inputReportByteLength = 0;   // report id byte included
    uint16_t outputReportByteLength = 0;  // report id byte included
};

class HidApi {
public:
    virtual ~HidApi() = default;

    // SetupDiGetClassDevsW(GUID_DEVINTERFACE_HID, DIGCF_PRESENT |
    // DIGCF_DEVICEINTERFACE), SetupDiEnumDeviceInterfaces until it says no more,
    // SetupDiGetDeviceInterfaceDetailW for each path, SetupDiDestroyDeviceInfoList.
    // False when the set cannot be had.
    virtual bool EnumerateHidInterfaces(std::vector<std::u16string>& paths) = 0;

    // CreateFileW as OpenKind says; a handle opened for Write or Read comes with
    // an event and an OVERLAPPED record of its own, released by CloseHandle.
    virtual NativeHandle OpenDevice(const std::u16string& path, OpenKind kind) = 0;
    virtual bool CloseHandle(NativeHandle handle) = 0;

    // HidD_GetAttributes.
    virtual bool GetAttributes(NativeHandle handle, uint16_t& vendorId, uint16_t& productId) = 0;
    // HidD_GetPreparsedData, HidP_GetCaps, HidD_FreePreparsedData: NoDescription
    // when the first fails, NoLengths when the second does.
    virtual LengthsResult GetCaps(NativeHandle handle, HidCapsLengths& caps) = 0;
    // HidD_GetSerialNumberString, HidD_GetProductString.
    virtual bool GetSerialNumberString(NativeHandle handle, std::u16string& text) = 0;
    virtual bool GetProductString(NativeHandle handle, std::u16string& text) = 0;

    // ReadFile / WriteFile with the handle's OVERLAPPED record, its event reset
    // first. `transferred` is set when the call is Done.
    virtual IoStart StartRead(NativeHandle handle, uint8_t* buffer, uint32_t length,
                              uint32_t& transferred) = 0;
    virtual IoStart StartWrite(NativeHandle handle, const uint8_t* data, uint32_t length,
                               uint32_t& transferred) = 0;
    // WaitForSingleObject on the handle's event; when `stoppable`,
    // WaitForMultipleObjects on it and the stop's event (WaitStopHandle).
    virtual WaitOutcome WaitForIo(NativeHandle handle, uint32_t timeoutMs, bool stoppable) = 0;
    // CancelIoEx on the handle's OVERLAPPED record.
    virtual bool CancelIo(NativeHandle handle) = 0;
    // GetOverlappedResult(…, TRUE): returns once the operation is over, so that
    // the buffer is free again. False when it ended in failure (cancelled:
    // ERROR_OPERATION_ABORTED).
    virtual bool FinishIo(NativeHandle handle, uint32_t& transferred) = 0;

    // GetLastError of the call just made.
    virtual uint32_t LastError() const = 0;
    // FormatMessageW(FROM_SYSTEM | IGNORE_INSERTS, user's default language);
    // empty when the system has no text.
    virtual std::u16string SystemMessage(uint32_t code) const = 0;
};

// The adapter over the real calls; defined in the Windows build only.
std::unique_ptr<HidApi> MakeRealHidApi();

}  // namespace tavlo::hid::win32
