#include "transport/transport.h"

#include <cstring>
#include <string>
#include <vector>

#include "transport/permission_hint.h"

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
    TransferRecord lastTransfer;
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

// A board the transport cannot talk to is closed again and not attached; the
// search goes on, as a refused board could not serve anyway.
void RefuseBoard(Refusal refusal) {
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

// Notes an open of the board's node that the system refused for lack of rights.
void NoteOpenRefusal() {
    if (IsPermissionError(g_platform->LastError())) {
        g_connection.openRefusedForPermission = true;
    }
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

void QueryCapabilities() {
    std::vector<uint8_t> descriptor;
    const bool haveDescriptor =
        g_platform->GetReportDescriptor(g_connection.queryHandle, descriptor);
    ShowLastError("HidD_GetPreparsedData: ");
    hid::ReportLengths lengths;
    if (haveDescriptor && g_platform->GetReportLengths(descriptor, lengths)) {
        hidCaps.InputReportByteLength = lengths.input;
        hidCaps.OutputReportByteLength = lengths.output;
        g_connection.capabilitiesRead = true;
    }
    ShowLastError("HidP_GetCaps: ");
    g_platform->FreeReportDescriptor(descriptor);
    ShowLastError("HidD_FreePreparsedData: ");
}

void OpenReadChannel() {
    g_connection.readHandle = g_platform->Open(g_connection.devicePath, hid::Access::Read);
    if (g_connection.readHandle == hid::kNoHandle) {
        NoteOpenRefusal();
    }
    ShowLastError("CreateFile (ReadHandle): ");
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

namespace {

// Whether the device at `path` announces `serial` (looked at only when the
// selection is not its path). Query handles need no access to the device node.
bool SerialNumberIs(const std::string& path, const std::string& serial) {
    const hid::Handle handle = g_platform->Open(path, hid::Access::Query);
    if (handle == hid::kNoHandle) {
        return false;
    }
    hid::DeviceStrings strings;
    const bool match = g_platform->GetStrings(handle, strings) && strings.serialNumber == serial;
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
            std::vector<uint8_t> descriptor;
            if (g_platform->GetReportDescriptor(handle, descriptor)) {
                g_platform->GetReportLengths(descriptor, board.lengths);
            }
            g_platform->FreeReportDescriptor(descriptor);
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

    std::vector<std::string> paths;
    if (!g_platform->ListInterfaces(paths)) {
        paths.clear();  // an enumeration failure reads as an exhausted list
    }
    for (size_t index = 0; index < paths.size(); ++index) {
        const std::string& path = paths[index];
        if (!g_connection.selectedDevice.empty() && path != g_connection.selectedDevice &&
            !SerialNumberIs(path, g_connection.selectedDevice)) {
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
            if (g_connection.writeHandle == hid::kNoHandle) {
                NoteOpenRefusal();
            }
            ShowLastError("CreateFile: ");
            OpenReadChannel();
            // queryHandle stays open with the board.
            if (g_connection.openRefusedForPermission && !g_connection.permissionHintShown) {
                g_connection.permissionHintShown = true;
                ShowTransportBox(PermissionHintFrench());
            }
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

TransferRecord LastTransfer() {
    return g_connection.lastTransfer;
}

bool LastOpenRefusedForPermission() {
    return g_connection.openRefusedForPermission;
}

void SendReport(uint8_t* buffer) {
    buffer[0] = 0;
    bool sent = false;
    const bool open = g_connection.writeHandle != hid::kNoHandle;
    if (open) {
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

void ReceiveReport(uint8_t* buffer) {
    buffer[0] = 0;
    // With the read handle not open no read can start: the platform then waits the
    // full time and reports a time-out, as the contract of Read says.
    const hid::WaitResult result = g_platform->Read(
        g_connection.readHandle, buffer, hidCaps.InputReportByteLength, g_connection.readTimeoutMs);
    if (result != hid::WaitResult::Report) {
        buffer[0] = 0;
        if (result == hid::WaitResult::Timeout) {
            RecordTransfer(TransferEnd::TimedOut, 0);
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
