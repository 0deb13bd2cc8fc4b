/*
 * Lists, opens, queries, reads and writes HID devices through a HidApi, giving callers its own
 * handle numbers in place of native handles. Open adds an entry to m_handles, and later calls look
 * the number up there before they touch the device. Write and Read start a transfer and pass it to
 * RunTransfer, which returns only when the driver is done with the buffer. A failed call leaves a
 * nonzero code in m_lastError, to be read before the next call replaces it. The table, the scratch
 * buffer and the error code have no lock, so calls on one object must not overlap.
 */
#include "transport/win32/win32_platform.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "base/utf16.h"

namespace tavlo::hid::win32 {

namespace {

OpenKind KindOf(Access access) {
    switch (access) {
        case Access::Write:
            return OpenKind::Write;
        case Access::Read:
            return OpenKind::Read;
        default:
            return OpenKind::Query;
    }
}

}  // namespace

Win32Platform::Win32Platform(std::unique_ptr<HidApi> api) : m_api(std::move(api)) {}

// This body runs before the members are destroyed, so m_api is still there to close the handles.
Win32Platform::~Win32Platform() {
    for (const OpenHandle& open : m_handles) {
        m_api->CloseHandle(open.native);
    }
}

// Returns null for a number that was never given out or is already closed. The pointer goes stale
// as soon as m_handles grows or shrinks, so use it only within the current call.
Win32Platform::OpenHandle* Win32Platform::Find(Handle handle) {
    for (OpenHandle& open : m_handles) {
        if (open.handle == handle) {
            return &open;
        }
    }
    return nullptr;
}

// Call this straight after the failing m_api call; another call in between would replace the code
// it fetches.
void Win32Platform::FailWithApiError() {
    const uint32_t code = m_api->LastError();
    // A refusal without a code would read as a success to the caller.
    m_lastError = code != kErrorSuccess ? code : kErrorGenFailure;
}

// `paths` is emptied first, so a failure never leaves an old list behind. Finding no device is a
// success with an empty list.
bool Win32Platform::ListInterfaces(std::vector<std::string>& paths) {
    paths.clear();
    std::vector<std::u16string> wide;
    if (!m_api->EnumerateHidInterfaces(wide)) {
        FailWithApiError();
        return false;
    }
    paths.reserve(wide.size());
    for (const std::u16string& path : wide) {
        paths.push_back(tavlo::Utf16ToUtf8(path));
    }
    m_lastError = 0;
    return true;
}

void Win32Platform::ReleaseInterfaceList() {
    // The device-information set was released by the enumeration itself.
    m_lastError = 0;
}

Handle Win32Platform::Open(const std::string& path, Access access) {
    const NativeHandle native = m_api->OpenDevice(tavlo::Utf8ToUtf16(path), KindOf(access));
    if (native == kInvalidNative) {
        FailWithApiError();
        return kNoHandle;
    }
    OpenHandle open;
    // Numbers count up and are not handed out again after Close, so a stale handle is refused
    // instead of reaching a device opened later.
    open.handle = m_nextHandle++;
    open.native = native;
    open.access = access;
    if (access == Access::Read) {
        // The driver refuses a read into less than the whole input report. A
        // device whose capabilities cannot be had is read with the caller's
        // length, which was learnt the same way.
        HidCapsLengths caps;
        // If this fails, inputLength stays 0 and the open still succeeds; Read then falls back on
        // the caller's length.
        if (m_api->GetCaps(native, caps) == LengthsResult::Read) {
            open.inputLength = caps.inputReportByteLength;
        }
    }
    m_handles.push_back(open);
    m_lastError = 0;
    return open.handle;
}

bool Win32Platform::GetAttributes(Handle handle, Attributes& out) {
    const OpenHandle* open = Find(handle);
    if (!open) {
        Fail(kErrorInvalidHandle);
        return false;
    }
    // Locals take the values first, so `out` stays untouched when the query fails.
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    if (!m_api->GetAttributes(open->native, vendorId, productId)) {
        FailWithApiError();
        return false;
    }
    out.vendorId = vendorId;
    out.productId = productId;
    m_lastError = 0;
    return true;
}

bool Win32Platform::GetStrings(Handle handle, DeviceStrings& out) {
    const OpenHandle* open = Find(handle);
    if (!open) {
        Fail(kErrorInvalidHandle);
        return false;
    }
    out = {};
    std::u16string text;
    // A failed string query is not an error here: the field stays empty, and the code it left
    // behind is dropped by the reset at the end.
    if (m_api->GetSerialNumberString(open->native, text)) {
        out.serialNumber = tavlo::Utf16ToUtf8(text);
    }
    text.clear();
    if (m_api->GetProductString(open->native, text)) {
        out.productName = tavlo::Utf16ToUtf8(text);
    }
    m_lastError = 0;
    return true;
}

LengthsResult Win32Platform::GetReportLengths(Handle handle, ReportLengths& out) {
    const OpenHandle* open = Find(handle);
    if (!open) {
        Fail(kErrorInvalidHandle);
        // An unknown handle gives the same result as a device without a description; only the
        // error code tells them apart.
        return LengthsResult::NoDescription;
    }
    HidCapsLengths caps;
    const LengthsResult result = m_api->GetCaps(open->native, caps);
    if (result != LengthsResult::Read) {
        FailWithApiError();
        return result;
    }
    out.input = caps.inputReportByteLength;
    out.output = caps.outputReportByteLength;
    m_lastError = 0;
    return result;
}

// Takes the result of StartRead or StartWrite, and must follow it directly because a failed start
// is explained by the API's last error. On Done, `transferred` is already filled in. On Pending,
// this waits and collects the count through FinishIo. When it returns, nothing is pending, so the
// caller may reuse or free the buffer.
bool Win32Platform::RunTransfer(const OpenHandle& open, IoStart start, uint32_t timeoutMs,
                                uint32_t& transferred, bool stoppable, Ended& how) {
    how = Ended::Failed;
    if (start == IoStart::Done) {
        how = Ended::Done;
        return true;
    }
    if (start == IoStart::Failed) {
        FailWithApiError();
        return false;
    }
    const WaitOutcome waited = m_api->WaitForIo(open.native, timeoutMs, stoppable);
    if (waited == WaitOutcome::Signalled) {
        if (m_api->FinishIo(open.native, transferred)) {
            how = Ended::Done;
            return true;
        }
        FailWithApiError();
        return false;
    }
    // The reason is taken before the cancel, since CancelIo and FinishIo both overwrite the API's
    // last error. Otherwise a time-out would be reported as an aborted operation.
    const uint32_t why = waited == WaitOutcome::Timeout   ? kErrorTimeout
                         : waited == WaitOutcome::Stopped ? kErrorOperationAborted
                                                          : m_api->LastError();
    // The buffer belongs to the driver until the operation is over: cancel it and
    // wait for the end, so that nothing is left pending and the buffer is free.
    m_api->CancelIo(open.native);
    // The result of CancelIo is ignored because it also fails when the transfer has just ended;
    // FinishIo settles it. A report that arrives right at the time-out is therefore delivered, not
    // lost.
    if (m_api->FinishIo(open.native, transferred)) {
        how = Ended::Done;
        return true;  // it completed between the wait and the cancel
    }
    how = waited == WaitOutcome::Timeout   ? Ended::TimedOut
          : waited == WaitOutcome::Stopped ? Ended::Stopped
                                           : Ended::Failed;
    m_lastError = why != kErrorSuccess ? why : kErrorGenFailure;
    return false;
}

bool Win32Platform::Write(Handle handle, const uint8_t* report, size_t length) {
    const OpenHandle* open = Find(handle);
    if (!open || open->access != Access::Write) {
        Fail(kErrorInvalidHandle);
        return false;
    }
    // The upper bound keeps the cast to 32 bits below from cutting the length short.
    if (length == 0 || length > UINT32_MAX) {
        Fail(kErrorInvalidParameter);  // not even the report id byte
        return false;
    }
    uint32_t written = 0;
    Ended how = Ended::Failed;
    const IoStart start =
        m_api->StartWrite(open->native, report, static_cast<uint32_t>(length), written);
    // A write is not stoppable: a stop request does not interrupt it, and it ends by completing,
    // failing or reaching kWriteTimeoutMs.
    if (!RunTransfer(*open, start, kWriteTimeoutMs, written, false, how)) {
        return false;
    }
    if (written != length) {
        Fail(kErrorWriteFault);  // the driver takes a report whole or not at all
        return false;
    }
    m_lastError = 0;
    return true;
}

WaitResult Win32Platform::Read(Handle handle, uint8_t* report, size_t length, int timeoutMs) {
    // A negative time-out counts as 0, not as an endless wait: with -1, a report that is not there
    // at once gives Timeout.
    const uint32_t wait = static_cast<uint32_t>(std::max(timeoutMs, 0));
    const OpenHandle* open = Find(handle);
    if (!open || open->access != Access::Read) {
        Fail(kErrorInvalidHandle);
        return WaitResult::Failed;
    }
    if (length == 0) {
        Fail(kErrorInvalidParameter);  // no room for the report id byte
        return WaitResult::Failed;
    }
    // With an input report of 65 bytes and a caller asking for 8, 65 are requested and the first 8
    // handed over. With inputLength 0, exactly `length` bytes are requested.
    const size_t request = std::max<size_t>(open->inputLength, length);
    if (request > UINT32_MAX) {
        Fail(kErrorInvalidParameter);
        return WaitResult::Failed;
    }
    // The buffer only grows, and may move when it does. That is allowed here because no read is
    // pending: RunTransfer does not return before the driver has finished.
    if (m_scratch.size() < request) {
        m_scratch.resize(request);
    }
    uint32_t got = 0;
    Ended how = Ended::Failed;
    const IoStart start =
        m_api->StartRead(open->native, m_scratch.data(), static_cast<uint32_t>(request), got);
    // This wait can be stopped. Timeout and Stopped are told apart from real failures through
    // `how`, although all three also leave an error code.
    if (!RunTransfer(*open, start, wait, got, true, how)) {
        return how == Ended::TimedOut  ? WaitResult::Timeout
               : how == Ended::Stopped ? WaitResult::Stopped
                                       : WaitResult::Failed;
    }
    if (got == 0) {
        Fail(kErrorDeviceNotConnected);  // an empty completion: no report, no device
        return WaitResult::Failed;
    }
    if (got < length) {
        // The driver hands over whole reports, padded to the longest: a
        // shorter one lacks bytes that nobody may make up.
        Fail(static_cast<uint32_t>(kShortReportError));
        return WaitResult::Failed;
    }
    // At this point `got` is at least `length`, so only received bytes are copied. On any other
    // outcome the caller's buffer is left as it was.
    std::memcpy(report, m_scratch.data(), length);
    m_lastError = 0;
    return WaitResult::Report;
}

void Win32Platform::Close(Handle handle) {
    const auto it =
        std::find_if(m_handles.begin(), m_handles.end(),
                     [handle](const OpenHandle& open) { return open.handle == handle; });
    if (it == m_handles.end()) {
        Fail(kErrorInvalidHandle);
        return;
    }
    // The native handle is copied out because erasing destroys the entry. The entry goes before
    // the system call, so the handle is gone even if closing fails.
    const NativeHandle native = it->native;
    m_handles.erase(it);
    if (m_api->CloseHandle(native)) {
        m_lastError = 0;
    } else {
        FailWithApiError();
    }
}

std::string Win32Platform::ErrorText(int code) const {
    // This code is the backend's own and not a system one, so its text must not be looked up in
    // the system's messages.
    if (code == kShortReportError) {
        return kShortReportText;
    }
    return tavlo::Utf16ToUtf8(m_api->SystemMessage(static_cast<uint32_t>(code)));
}

// Code 5 (access denied) gives NoRights, 32 (sharing violation) gives InUse, and others, such as 2
// (file not found), give Other.
OpenRefusal Win32Platform::ClassifyOpenError(int code) const {
    switch (static_cast<uint32_t>(code)) {
        case kErrorAccessDenied:
            return OpenRefusal::NoRights;
        case kErrorSharingViolation:
            return OpenRefusal::InUse;
        default:
            return OpenRefusal::Other;
    }
}

std::string Win32Platform::NoRightsAdvice(Language language) const {
    // Any language other than French gets the English text.
    if (language == Language::French) {
        return "Windows refuse l'accès à l'interface KOTAR. Un autre programme la tient "
               "peut-être ouverte pour lui seul : fermez-le. Sinon, l'interface est liée à un "
               "autre pilote que le pilote HID de Windows : dans le Gestionnaire de "
               "périphériques, elle doit figurer sous « Périphériques d'interface utilisateur » ; "
               "si elle figure ailleurs, désinstallez ce pilote, puis débranchez et rebranchez "
               "l'interface.";
    }
    return "Windows refuses access to the KOTAR board. Another program may hold it open for "
           "itself alone: close that program. Otherwise the board is bound to a driver other "
           "than Windows' own HID driver: in Device Manager it must be listed under \"Human "
           "Interface Devices\"; if it is listed elsewhere, uninstall that driver, then unplug "
           "and replug the board.";
}

std::string Win32Platform::CanonicalDevicePath(const std::string& path) const {
    return CanonicalInterfacePath(path);
}

// `\\?\HID#VID_03EB` becomes `\\?\hid#vid_03eb`. The range test does not depend on the locale, and
// it leaves multi-byte UTF-8 characters whole, since their bytes all lie outside A to Z.
std::string Win32Platform::CanonicalInterfacePath(const std::string& path) {
    std::string folded = path;
    for (char& c : folded) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return folded;
}

}  // namespace tavlo::hid::win32
