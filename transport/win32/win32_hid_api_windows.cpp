// The real HidApi: the Windows device-setup, HID and kernel calls. Built for
// Windows only; everything that decides anything is in win32_platform.cpp.

#include <windows.h>
// The HID headers of mingw-w64 declare C functions without a C++ linkage block.
// hidsdi.h brings hidusage.h and hidpi.h, in the order they need.
extern "C" {
#include <hidsdi.h>
}
#include <setupapi.h>

#include <map>
#include <memory>

#include "transport/wait_stop.h"
#include "transport/win32/win32_hid_api.h"

namespace tavlo::hid::win32 {

// The portable code works with its own copies of these system codes. Each copy listed here is
// compared with the Windows macro, so a wrong number stops the build instead of misreading an
// error at run time.
static_assert(kErrorInvalidFunction == ERROR_INVALID_FUNCTION);
static_assert(kErrorFileNotFound == ERROR_FILE_NOT_FOUND);
static_assert(kErrorAccessDenied == ERROR_ACCESS_DENIED);
static_assert(kErrorInvalidHandle == ERROR_INVALID_HANDLE);
static_assert(kErrorWriteFault == ERROR_WRITE_FAULT);
static_assert(kErrorGenFailure == ERROR_GEN_FAILURE);
static_assert(kErrorSharingViolation == ERROR_SHARING_VIOLATION);
static_assert(kErrorInvalidParameter == ERROR_INVALID_PARAMETER);
static_assert(kErrorOperationAborted == ERROR_OPERATION_ABORTED);
static_assert(kErrorDeviceNotConnected == ERROR_DEVICE_NOT_CONNECTED);
static_assert(kErrorTimeout == ERROR_TIMEOUT);
// A HANDLE travels through NativeHandle by reinterpret_cast in both directions, so a size
// difference would lose handle bits.
static_assert(sizeof(NativeHandle) == sizeof(HANDLE));

namespace {

HANDLE ToHandle(NativeHandle native) {
    return reinterpret_cast<HANDLE>(native);
}

// The result points into `text` and is valid only while that string lives unchanged.
const wchar_t* Wide(const std::u16string& text) {
    static_assert(sizeof(wchar_t) == sizeof(char16_t));
    return reinterpret_cast<const wchar_t*>(text.c_str());
}

// A HID string of at most 126 characters (a USB string descriptor), up to its
// first NUL.
bool ReadHidString(BOOLEAN(__stdcall* get)(HANDLE, PVOID, ULONG), HANDLE handle,
                   std::u16string& text) {
    // Sizes here are in bytes: the buffer is 512, and the call is told 510. The zeroed last unit
    // is never offered to it, so the assignment below finds a NUL even if the string fills the
    // rest.
    char16_t buffer[256] = {};
    if (!get(handle, buffer, sizeof buffer - sizeof buffer[0])) {
        return false;
    }
    text.assign(buffer);
    return true;
}

// HidApi over the system calls. Handles opened for reading or writing have an Io record in m_io.
// Query handles have none, so the transfer methods refuse them with ERROR_INVALID_HANDLE, just
// like unknown ones. Outcomes are copied into m_lastError at once, because a later system call may
// overwrite the thread's own code.
class RealHidApi : public HidApi {
public:
    // Only the events are released here. Device handles still open belong to the caller, who must
    // close them through CloseHandle while this object exists.
    ~RealHidApi() override {
        for (auto& [native, io] : m_io) {
            ::CloseHandle(io->event);
        }
    }

    bool EnumerateHidInterfaces(std::vector<std::u16string>& paths) override {
        paths.clear();
        GUID hidGuid;
        HidD_GetHidGuid(&hidGuid);
        const HDEVINFO set =
            SetupDiGetClassDevsW(&hidGuid, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
        if (set == INVALID_HANDLE_VALUE) {
            Keep();
            return false;
        }
        SP_DEVICE_INTERFACE_DATA entry{};
        entry.cbSize = sizeof entry;
        for (DWORD index = 0; SetupDiEnumDeviceInterfaces(set, nullptr, &hidGuid, index, &entry);
             ++index) {
            DWORD size = 0;
            // Called without a buffer, this is expected to fail. It is made only for `size`, the
            // bytes the record needs, so its result is ignored.
            SetupDiGetDeviceInterfaceDetailW(set, &entry, nullptr, 0, &size, nullptr);
            if (size < sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W)) {
                continue;  // the interface went away in between
            }
            // DWORD-aligned storage for the variable-length record.
            std::unique_ptr<DWORD[]> block(new DWORD[(size + sizeof(DWORD) - 1) / sizeof(DWORD)]);
            // The allocation is rounded up to whole DWORDs: a record of 101 bytes gets (101 + 3) /
            // 4 = 26 of them, or 104 bytes.
            auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_W*>(block.get());
            // cbSize must be the size of the fixed structure, not of the block with its longer
            // path; the call rejects other values.
            detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W);
            if (SetupDiGetDeviceInterfaceDetailW(set, &entry, detail, size, nullptr, nullptr)) {
                paths.emplace_back(reinterpret_cast<const char16_t*>(detail->DevicePath));
            }
        }
        SetupDiDestroyDeviceInfoList(set);
        // Running off the end of the list leaves an error code in the thread, so success is set
        // explicitly. An empty list is a success too.
        m_lastError = ERROR_SUCCESS;
        return true;
    }

    // A query handle asks for no access rights, which is enough for attributes, strings and
    // capabilities but not for transfers. Read and write handles are overlapped, so that their
    // transfers can be timed out and cancelled.
    NativeHandle OpenDevice(const std::u16string& path, OpenKind kind) override {
        DWORD access = 0;
        DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE;
        DWORD flags = 0;
        if (kind == OpenKind::Write) {
            access = GENERIC_WRITE;
            // Others may still open the device for reading but not for writing. Our own read
            // handle fits beside this one: it asks only for reading, and itself shares both
            // reading and writing.
            share = FILE_SHARE_READ;
            flags = FILE_FLAG_OVERLAPPED;
        } else if (kind == OpenKind::Read) {
            access = GENERIC_READ;
            flags = FILE_FLAG_OVERLAPPED;
        }
        const HANDLE handle =
            CreateFileW(Wide(path), access, share, nullptr, OPEN_EXISTING, flags, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            Keep();
            return kInvalidNative;
        }
        if (flags & FILE_FLAG_OVERLAPPED) {
            // Manual reset, as GetOverlappedResult expects of the event it waits on.
            auto io = std::make_unique<Io>();
            io->event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
            if (io->event == nullptr) {
                // The code must be saved before the device handle is closed, since that call can
                // replace it.
                Keep();
                ::CloseHandle(handle);
                return kInvalidNative;
            }
            io->overlapped.hEvent = io->event;
            m_io[reinterpret_cast<NativeHandle>(handle)] = std::move(io);
        }
        m_lastError = ERROR_SUCCESS;
        return reinterpret_cast<NativeHandle>(handle);
    }

    // No transfer may be pending here: the driver would still use the OVERLAPPED record that is
    // freed with the map entry. The `::` prefix picks the system function over this method of the
    // same name.
    bool CloseHandle(NativeHandle native) override {
        if (const auto it = m_io.find(native); it != m_io.end()) {
            ::CloseHandle(it->second->event);
            m_io.erase(it);
        }
        return Result(::CloseHandle(ToHandle(native)));
    }

    bool GetAttributes(NativeHandle native, uint16_t& vendorId, uint16_t& productId) override {
        HIDD_ATTRIBUTES attributes{};
        attributes.Size = sizeof attributes;
        if (!Result(HidD_GetAttributes(ToHandle(native), &attributes))) {
            return false;
        }
        vendorId = attributes.VendorID;
        productId = attributes.ProductID;
        return true;
    }

    // `lengths` is written only when the result is Read. The lengths are in bytes and count the
    // report id byte.
    LengthsResult GetCaps(NativeHandle native, HidCapsLengths& lengths) override {
        PHIDP_PREPARSED_DATA preparsed = nullptr;
        if (!Result(HidD_GetPreparsedData(ToHandle(native), &preparsed))) {
            return LengthsResult::NoDescription;
        }
        HIDP_CAPS caps{};
        const NTSTATUS status = HidP_GetCaps(preparsed, &caps);
        HidD_FreePreparsedData(preparsed);
        if (status != HIDP_STATUS_SUCCESS) {
            // HidP_GetCaps reports through its status and not through GetLastError, so a fixed
            // code stands in for it.
            m_lastError = ERROR_INVALID_DATA;
            return LengthsResult::NoLengths;
        }
        lengths.inputReportByteLength = caps.InputReportByteLength;
        lengths.outputReportByteLength = caps.OutputReportByteLength;
        m_lastError = ERROR_SUCCESS;
        return LengthsResult::Read;
    }

    bool GetSerialNumberString(NativeHandle native, std::u16string& text) override {
        return Result(ReadHidString(HidD_GetSerialNumberString, ToHandle(native), text));
    }

    bool GetProductString(NativeHandle native, std::u16string& text) override {
        return Result(ReadHidString(HidD_GetProductString, ToHandle(native), text));
    }

    // The driver may fill `buffer` after this returns. On Pending, the caller must keep the buffer
    // in place until FinishIo has seen the operation end.
    IoStart StartRead(NativeHandle native, uint8_t* buffer, uint32_t length,
                      uint32_t& transferred) override {
        Io* io = Find(native);
        if (!io) {
            return Start(FALSE, transferred, 0, ERROR_INVALID_HANDLE);
        }
        Reset(*io);
        DWORD count = 0;
        const BOOL done = ReadFile(ToHandle(native), buffer, length, &count, &io->overlapped);
        // The error is fetched even after a success, but Start looks at it only when `done` is
        // false.
        return Start(done, transferred, count, ::GetLastError());
    }

    // As with a read, `data` must stay valid and unchanged until a pending write has ended.
    IoStart StartWrite(NativeHandle native, const uint8_t* data, uint32_t length,
                       uint32_t& transferred) override {
        Io* io = Find(native);
        if (!io) {
            return Start(FALSE, transferred, 0, ERROR_INVALID_HANDLE);
        }
        Reset(*io);
        DWORD count = 0;
        const BOOL done = WriteFile(ToHandle(native), data, length, &count, &io->overlapped);
        return Start(done, transferred, count, ::GetLastError());
    }

    // Waits for the pending operation, at most `timeoutMs`, without ending it. Signalled says only
    // that it is over; FinishIo tells whether it succeeded and how many bytes moved. After any
    // other outcome the operation may still be running.
    WaitOutcome WaitForIo(NativeHandle native, uint32_t timeoutMs, bool stoppable) override {
        Io* io = Find(native);
        if (!io) {
            m_lastError = ERROR_INVALID_HANDLE;
            return WaitOutcome::Failed;
        }
        const HANDLE stop = reinterpret_cast<HANDLE>(WaitStopHandle());
        const HANDLE events[2] = {io->event, stop};
        // The stop handle is left out if it is null, because a null entry would make the whole
        // wait fail.
        const DWORD count = stoppable && stop != nullptr ? 2 : 1;
        // When both events are set, the lower index wins, so a finished transfer is reported ahead
        // of a stop request.
        switch (WaitForMultipleObjects(count, events, FALSE, timeoutMs)) {
            case WAIT_OBJECT_0:
                m_lastError = ERROR_SUCCESS;
                return WaitOutcome::Signalled;
            case WAIT_OBJECT_0 + 1:
                m_lastError = ERROR_OPERATION_ABORTED;
                return WaitOutcome::Stopped;
            case WAIT_TIMEOUT:
                m_lastError = ERROR_TIMEOUT;
                return WaitOutcome::Timeout;
            default:
                Keep();
                return WaitOutcome::Failed;
        }
    }

    // Asks for the end of this one operation and returns without waiting for it. It fails if the
    // operation is already over, so FinishIo is needed in either case.
    bool CancelIo(NativeHandle native) override {
        Io* io = Find(native);
        if (!io) {
            m_lastError = ERROR_INVALID_HANDLE;
            return false;
        }
        return Result(CancelIoEx(ToHandle(native), &io->overlapped));
    }

    bool FinishIo(NativeHandle native, uint32_t& transferred) override {
        Io* io = Find(native);
        if (!io) {
            m_lastError = ERROR_INVALID_HANDLE;
            return false;
        }
        DWORD count = 0;
        // TRUE makes the call block until the operation is over. A cancelled operation then
        // returns false with ERROR_OPERATION_ABORTED.
        const bool done =
            Result(GetOverlappedResult(ToHandle(native), &io->overlapped, &count, TRUE));
        transferred = count;
        return done;
    }

    uint32_t LastError() const override { return m_lastError; }

    // Leaves m_lastError alone, so looking up a text does not disturb the code being explained. A
    // code without a text gives an empty string.
    std::u16string SystemMessage(uint32_t code) const override {
        wchar_t* text = nullptr;
        // With ALLOCATE_BUFFER the system allocates the text and stores its address through the
        // buffer argument, hence the cast of `&text`. LocalFree must release it.
        const DWORD length =
            FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS |
                               FORMAT_MESSAGE_ALLOCATE_BUFFER,
                           nullptr, code, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT),
                           reinterpret_cast<wchar_t*>(&text), 0, nullptr);
        std::u16string message;
        if (length > 0 && text != nullptr) {
            message.assign(reinterpret_cast<const char16_t*>(text), length);
        }
        LocalFree(text);
        return message;
    }

private:
    // The event and OVERLAPPED record of one overlapped handle, at a fixed place
    // in memory while an operation may be pending.
    struct Io {
        OVERLAPPED overlapped{};
        HANDLE event = nullptr;
    };

    Io* Find(NativeHandle native) {
        const auto it = m_io.find(native);
        return it == m_io.end() ? nullptr : it->second.get();
    }

    // Prepares the record for a new transfer and keeps only its event. The event is cleared so
    // that the previous transfer's signal cannot end the next wait early. It must not run while an
    // operation is pending.
    static void Reset(Io& io) {
        const HANDLE event = io.event;
        io.overlapped = OVERLAPPED{};
        io.overlapped.hEvent = event;
        ResetEvent(event);
    }

    // Turns the result of ReadFile or WriteFile into an IoStart. ERROR_IO_PENDING is the normal
    // answer of an overlapped call that goes on in the background, not a failure. `transferred` is
    // set only on Done.
    IoStart Start(BOOL done, uint32_t& transferred, DWORD count, DWORD error) {
        if (done) {
            transferred = count;
            m_lastError = ERROR_SUCCESS;
            return IoStart::Done;
        }
        m_lastError = error;
        return error == ERROR_IO_PENDING ? IoStart::Pending : IoStart::Failed;
    }

    // Wrap the system call directly in this: any other call in between could change the code that
    // GetLastError returns.
    bool Result(BOOL ok) {
        m_lastError = ok ? ERROR_SUCCESS : ::GetLastError();
        return ok != FALSE;
    }

    void Keep() { m_lastError = ::GetLastError(); }

    std::map<NativeHandle, std::unique_ptr<Io>> m_io;
    DWORD m_lastError = ERROR_SUCCESS;
};

}  // namespace

std::unique_ptr<HidApi> MakeRealHidApi() {
    return std::make_unique<RealHidApi>();
}

}  // namespace tavlo::hid::win32
