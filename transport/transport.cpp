#include "transport/transport.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "transport/unasked_report.h"
#include "transport/wait_stop.h"

namespace tavlo {

uint8_t OutputReport[kReportBufferSize];
uint8_t InputReport[kReportBufferSize];
HidCaps hidCaps;
bool deviceAttached = false;

namespace {

hid::Platform* g_platform = nullptr;
MessageBoxService* g_boxes = nullptr;

// Why a matched board was not attached; each is told once per run.
enum class Refusal { Unreadable, TooShort, TooLong, Count };

// Everything the transport keeps between calls apart from the public globals,
// so that one assignment brings it back to the start of a run.
struct Connection {
    hid::Handle queryHandle = hid::kNoHandle;
    hid::Handle writeHandle = hid::kNoHandle;
    hid::Handle readHandle = hid::kNoHandle;

    std::string devicePath;
    std::string selectedDevice;
    int readTimeoutMs = kReadTimeoutMs;
    bool locating = false;
    // QueryCapabilities read the lengths of the candidate now being matched.
    bool capabilitiesRead = false;
    bool refusalReported[static_cast<int>(Refusal::Count)] = {};
    bool openRefusedForPermission = false;
    bool permissionHintShown = false;
    bool inUseShown = false;
    // The open refusals already told, by label and code: a board that cannot be
    // opened is looked for again every 500 ms, and its box must not come back.
    std::vector<std::pair<std::string, int>> openErrorsShown;
    int capabilityError = 0;
    AttachFailure lastFailure;
    TransferRecord lastTransfer;
    int droppedReports = 0;
};
Connection g_connection;

void CloseHandleIfOpen(hid::Handle& handle) {
    if (handle != hid::kNoHandle) {
        g_platform->Close(handle);
        handle = hid::kNoHandle;
    }
}

void ShowTransportBox(const std::string& text) {
    if (g_boxes) {
        g_boxes->ShowBox({text, kApplicationName, BoxIcon::Exclamation, BoxButtons::Ok});
    }
}

// The board's reports must fit the 256-byte buffers, and each must carry at
// least its report id and a command code or status byte.
bool ReportLengthsFit() {
    return hidCaps.InputReportByteLength >= kMinReportLength &&
           hidCaps.OutputReportByteLength >= kMinReportLength &&
           hidCaps.InputReportByteLength <= kReportBufferSize &&
           hidCaps.OutputReportByteLength <= kReportBufferSize;
}

// Why the capabilities just queried do not do; only when they do not.
Refusal RefusalOfCapabilities() {
    if (!g_connection.capabilitiesRead) {
        return Refusal::Unreadable;
    }
    if (hidCaps.InputReportByteLength < kMinReportLength ||
        hidCaps.OutputReportByteLength < kMinReportLength) {
        return Refusal::TooShort;
    }
    return Refusal::TooLong;
}

std::string RefusalText(Refusal refusal) {
    if (refusal == Refusal::Unreadable) {
        return "L'interface KOTAR ne fait pas connaître la longueur de ses rapports : "
               "elle n'est pas utilisée.";
    }
    std::string text = "L'interface KOTAR annonce des rapports de " +
                       std::to_string(hidCaps.InputReportByteLength) + " / " +
                       std::to_string(hidCaps.OutputReportByteLength) + " octets, ";
    if (refusal == Refusal::TooShort) {
        text += "trop courts pour porter une commande (2 octets au moins)";
    } else {
        text += "au-delà des 256 octets que ce programme sait échanger";
    }
    return text + " : elle n'est pas utilisée.";
}

AttachRefusal AttachRefusalOf(Refusal refusal) {
    switch (refusal) {
        case Refusal::Unreadable:
            return AttachRefusal::Unreadable;
        case Refusal::TooShort:
            return AttachRefusal::TooShort;
        default:
            return AttachRefusal::TooLong;
    }
}

// A board the transport cannot talk to is closed again and not attached; the
// search goes on, as a refused board could not serve anyway.
void RefuseBoard(Refusal refusal) {
    g_connection.lastFailure = {AttachRefusalOf(refusal),
                                refusal == Refusal::Unreadable ? g_connection.capabilityError : 0,
                                g_connection.devicePath};
    CloseDevice();
    deviceAttached = false;
    bool& reported = g_connection.refusalReported[static_cast<int>(refusal)];
    if (!reported && g_boxes) {
        reported = true;
        ShowTransportBox(RefusalText(refusal));
    }
}

// A failed step closed the board, so the steps after it can only find it gone:
// the first failure is the one that tells what happened, and it stands until a
// board is attached again.
void RecordTransfer(TransferEnd end, int code) {
    TransferRecord& record = g_connection.lastTransfer;
    if (record.end == TransferEnd::Written) {
        record = {end, code};
    }
}

// The board's replies carry nothing that names their request, so one that was
// not read in its time (a time-out, an extra one from the board) would be taken
// for the answer to the next request, and every later one shifted by one:
// whatever is waiting is dropped before each exchange.
void DropStaleInput(int settleMs) {
    if (g_connection.readHandle != hid::kNoHandle) {
        g_connection.droppedReports += g_platform->DropPending(
            g_connection.readHandle, hidCaps.InputReportByteLength, settleMs);
    }
}

// In the middle of a run, a report waiting (or coming within `settleMs`)
// answered no request: the run ends there, the board closed. False, with the
// board left open, when nothing came (or nothing is open to listen to).
bool EndedOnUnaskedReport(int settleMs) {
    const int droppedBefore = g_connection.droppedReports;
    DropStaleInput(settleMs);
    if (g_connection.droppedReports == droppedBefore) {
        return false;
    }
    RecordTransfer(TransferEnd::BoardGone, hid::kUnaskedReportError);
    CloseDevice();
    deviceAttached = false;
    return true;
}

// Tells an open of the board's node that the system refused, once per run for
// each label and code; a board another program holds has a box of its own.
void ShowOpenRefusal(const char* label) {
    const int code = g_platform->LastError();
    if (code == 0) {
        return;
    }
    const hid::OpenRefusal refusal = g_platform->ClassifyOpenError(code);
    if (refusal == hid::OpenRefusal::NoRights) {
        g_connection.openRefusedForPermission = true;
    }
    if (refusal == hid::OpenRefusal::InUse) {
        if (!g_connection.inUseShown) {
            g_connection.inUseShown = true;
            ShowTransportBox(
                "L'interface KOTAR est utilisée par un autre programme : elle sera prise dès "
                "que cet autre programme l'aura rendue.");
        }
        return;
    }
    const std::pair<std::string, int> told{label, code};
    for (const auto& shown : g_connection.openErrorsShown) {
        if (shown == told) {
            return;
        }
    }
    g_connection.openErrorsShown.push_back(told);
    ShowLastError(label);
}

}  // namespace

void InstallPlatform(hid::Platform* platform) {
    g_platform = platform;
}
void InstallMessageBoxService(MessageBoxService* boxes) {
    g_boxes = boxes;
}
hid::Platform* InstalledPlatform() {
    return g_platform;
}

void ResetTransport() {
    if (g_platform) {
        CloseDevice();
    }
    g_connection = Connection{};
    std::memset(OutputReport, 0, sizeof OutputReport);
    std::memset(InputReport, 0, sizeof InputReport);
    hidCaps = HidCaps{};
    deviceAttached = false;
}

const char* AttachedDevicePath() {
    return g_connection.devicePath.c_str();
}

void ShowLastError(const char* label) {
    const int code = g_platform->LastError();
    if (code == 0) {
        return;
    }
    std::string message = std::string(label) + g_platform->ErrorText(code);
    while (!message.empty() && (message.back() == ' ' || message.back() == '\t' ||
                                message.back() == '\r' || message.back() == '\n')) {
        message.pop_back();
    }
    ShowTransportBox(message);
}

void CloseDevice() {
    CloseHandleIfOpen(g_connection.queryHandle);
    CloseHandleIfOpen(g_connection.readHandle);
    CloseHandleIfOpen(g_connection.writeHandle);
}

// The boxes follow the three steps of the Windows calls whose names they carry:
// the device's description is had, read for the lengths, and let go (which
// cannot fail). An error at the first step stands at the second as well.
void QueryCapabilities() {
    hid::ReportLengths lengths;
    const hid::LengthsResult result =
        g_platform->GetReportLengths(g_connection.queryHandle, lengths);
    g_connection.capabilityError = g_platform->LastError();
    if (result == hid::LengthsResult::NoDescription) {
        ShowLastError("HidD_GetPreparsedData: ");
    }
    if (result == hid::LengthsResult::Read) {
        hidCaps.InputReportByteLength = lengths.input;
        hidCaps.OutputReportByteLength = lengths.output;
        g_connection.capabilitiesRead = true;
    } else {
        ShowLastError("HidP_GetCaps: ");
    }
}

void OpenReadChannel() {
    g_connection.readHandle = g_platform->Open(g_connection.devicePath, hid::Access::Read);
    if (g_connection.readHandle == hid::kNoHandle) {
        ShowOpenRefusal("CreateFile (ReadHandle): ");
    } else {
        ShowLastError("CreateFile (ReadHandle): ");
    }
}

void SelectDevice(const std::string& pathOrSerial) {
    g_connection.selectedDevice = pathOrSerial;
}

void SetReadTimeoutMillis(int millis) {
    g_connection.readTimeoutMs = millis;
}

int ReadTimeoutMillis() {
    return g_connection.readTimeoutMs;
}

DeviceSelection::DeviceSelection(const std::string& pathOrSerial)
    : m_text(pathOrSerial),
      m_canonicalPath(pathOrSerial.empty() ? std::string()
                                           : g_platform->CanonicalDevicePath(pathOrSerial)) {}

bool DeviceSelection::NamesPath(const std::string& path) const {
    return !m_text.empty() && g_platform->CanonicalDevicePath(path) == m_canonicalPath;
}

bool DeviceSelection::NamesSerialNumber(const std::string& serialNumber) const {
    return !m_text.empty() && !serialNumber.empty() && serialNumber == m_text;
}

namespace {

// Whether the device at `path` announces the serial number `selection` names
// (looked at only when the selection is not its path). Query handles need no
// access to the device node.
bool SerialNumberIs(const std::string& path, const DeviceSelection& selection) {
    const hid::Handle handle = g_platform->Open(path, hid::Access::Query);
    if (handle == hid::kNoHandle) {
        return false;
    }
    hid::DeviceStrings strings;
    const bool match = g_platform->GetStrings(handle, strings) &&
                       selection.NamesSerialNumber(strings.serialNumber);
    g_platform->Close(handle);
    return match;
}

}  // namespace

std::vector<BoardListing> ListBoards() {
    std::vector<BoardListing> boards;
    std::vector<std::string> paths;
    if (!g_platform->ListInterfaces(paths)) {
        paths.clear();
    }
    for (const std::string& path : paths) {
        const hid::Handle handle = g_platform->Open(path, hid::Access::Query);
        if (handle == hid::kNoHandle) {
            continue;
        }
        hid::Attributes attributes;
        if (g_platform->GetAttributes(handle, attributes) &&
            attributes.vendorId == kBoardVendorId && attributes.productId == kBoardProductId) {
            BoardListing board;
            board.path = path;
            hid::DeviceStrings strings;
            if (g_platform->GetStrings(handle, strings)) {
                board.serialNumber = strings.serialNumber;
                board.productName = strings.productName;
            }
            g_platform->GetReportLengths(handle, board.lengths);
            boards.push_back(std::move(board));
        }
        g_platform->Close(handle);
    }
    g_platform->ReleaseInterfaceList();
    return boards;
}

bool LocateDevice() {
    if (g_connection.locating) {
        return false;
    }
    g_connection.locating = true;
    g_connection.openRefusedForPermission = false;
    g_connection.lastFailure = {};

    std::vector<std::string> paths;
    if (!g_platform->ListInterfaces(paths)) {
        paths.clear();  // an enumeration failure reads as an exhausted list
    }
    const DeviceSelection selection(g_connection.selectedDevice);
    for (size_t index = 0; index < paths.size(); ++index) {
        const std::string& path = paths[index];
        if (!selection.Empty() && !selection.NamesPath(path) && !SerialNumberIs(path, selection)) {
            continue;  // another board, or no board at all
        }
        g_connection.queryHandle = g_platform->Open(path, hid::Access::Query);
        ShowLastError("CreateFile: ");

        hid::Attributes attributes;
        bool haveAttributes = false;
        if (g_connection.queryHandle != hid::kNoHandle) {
            haveAttributes = g_platform->GetAttributes(g_connection.queryHandle, attributes);
            ShowLastError("HidD_GetAttributes: ");
        }

        deviceAttached = false;
        if (haveAttributes && attributes.vendorId == kBoardVendorId &&
            attributes.productId == kBoardProductId) {
            deviceAttached = true;
            g_connection.devicePath = path;
            g_connection.lastTransfer = {};
            g_connection.capabilitiesRead = false;
            QueryCapabilities();
            if (!g_connection.capabilitiesRead || !ReportLengthsFit()) {
                RefuseBoard(RefusalOfCapabilities());
                g_connection.devicePath.clear();
                continue;
            }
            g_connection.writeHandle = g_platform->Open(path, hid::Access::Write);
            const int writeError =
                g_connection.writeHandle == hid::kNoHandle ? g_platform->LastError() : 0;
            if (g_connection.writeHandle == hid::kNoHandle) {
                ShowOpenRefusal("CreateFile: ");
            } else {
                ShowLastError("CreateFile: ");
            }
            OpenReadChannel();
            const int readError =
                g_connection.readHandle == hid::kNoHandle ? g_platform->LastError() : 0;
            // queryHandle stays open with the board.
            if (g_connection.openRefusedForPermission && !g_connection.permissionHintShown) {
                g_connection.permissionHintShown = true;
                ShowTransportBox(g_platform->NoRightsAdvice(hid::Language::French));
            }
            // A board whose node cannot be opened cannot be talked to: it is not
            // attached (its first exchange would only wait out the time-out), and
            // it is looked for again, as another program may let it go.
            if (g_connection.writeHandle == hid::kNoHandle ||
                g_connection.readHandle == hid::kNoHandle) {
                const int code = writeError != 0 ? writeError : readError;
                const bool inUse = g_platform->ClassifyOpenError(code) == hid::OpenRefusal::InUse;
                g_connection.lastFailure = {
                    inUse ? AttachRefusal::InUse : AttachRefusal::CannotOpen, code, path};
                CloseDevice();
                deviceAttached = false;
                g_connection.devicePath.clear();
                continue;
            }
            // A reply that an earlier run gave up on reaches the node a few
            // milliseconds after it opens (a board on USB keeps it in its
            // endpoint until then): it must not answer this run's first request.
            g_connection.droppedReports = 0;
            DropStaleInput(kOpenSettleMs);
        } else {
            CloseHandleIfOpen(g_connection.queryHandle);
        }
        if (deviceAttached) {
            break;
        }
    }
    g_platform->ReleaseInterfaceList();
    ShowLastError("SetupDiDestroyDeviceInfoList");

    g_connection.locating = false;
    return deviceAttached;
}

int DroppedReports() {
    return g_connection.droppedReports;
}

TransferRecord LastTransfer() {
    return g_connection.lastTransfer;
}

bool LastOpenRefusedForPermission() {
    return g_connection.openRefusedForPermission;
}

const AttachFailure& LastAttachFailure() {
    return g_connection.lastFailure;
}

void SendReport(uint8_t* buffer) {
    buffer[0] = 0;
    bool sent = false;
    const bool open = g_connection.writeHandle != hid::kNoHandle;
    if (open) {
        if (EndedOnUnaskedReport(0)) {
            return;
        }
        sent = g_platform->Write(g_connection.writeHandle, buffer, hidCaps.OutputReportByteLength);
    }
    const int code = g_platform->LastError();
    ShowLastError("WriteFile: ");
    if (!sent) {
        RecordTransfer(open ? TransferEnd::Refused : TransferEnd::BoardGone, open ? code : 0);
        CloseDevice();
        deviceAttached = false;
    }
}

bool ConfirmNoReplyLeft() {
    return !EndedOnUnaskedReport(kOpenSettleMs);
}

void ReceiveReport(uint8_t* buffer) {
    buffer[0] = 0;
    hid::WaitResult result = hid::WaitResult::Timeout;
    if (g_connection.readHandle == hid::kNoHandle) {
        // No read can start on a board that is not open (a failed send closed it),
        // yet the caller is owed the full wait: a receive lasts the same whether
        // the board stayed silent or could not be asked.
        g_platform->Pause(g_connection.readTimeoutMs);
        if (hid::WaitStopRequested()) {
            result = hid::WaitResult::Stopped;
        }
    } else {
        result = g_platform->Read(g_connection.readHandle, buffer, hidCaps.InputReportByteLength,
                                  g_connection.readTimeoutMs);
    }
    if (result != hid::WaitResult::Report) {
        buffer[0] = 0;
        if (result == hid::WaitResult::Timeout) {
            RecordTransfer(TransferEnd::TimedOut, 0);
        } else if (result == hid::WaitResult::Stopped) {
            RecordTransfer(TransferEnd::Stopped, 0);
        } else {
            RecordTransfer(TransferEnd::BoardGone, g_platform->LastError());
        }
        CloseDevice();
        deviceAttached = false;
    }
}

void ExchangeIfAttached() {
    if (deviceAttached) {
        SendReport(OutputReport);
        ReceiveReport(InputReport);
    }
}

}  // namespace tavlo
