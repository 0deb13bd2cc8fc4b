#include "transport/transport.h"

#include <cstring>
#include <string>
#include <vector>

namespace tavlo {

uint8_t OutputReport[kReportBufferSize];
uint8_t InputReport[kReportBufferSize];
HidCaps hidCaps;
bool deviceAttached = false;

namespace {

hid::Platform* g_platform = nullptr;
MessageBoxService* g_boxes = nullptr;

hid::Handle queryHandle = hid::kNoHandle;
hid::Handle writeHandle = hid::kNoHandle;
hid::Handle readHandle = hid::kNoHandle;

std::string g_devicePath;
bool g_locating = false;
// A board whose reports do not fit the buffers is refused; the operator is told
// once per run, not at every search.
bool g_oversizeReported = false;

void CloseHandleIfOpen(hid::Handle& handle) {
    if (handle != hid::kNoHandle) {
        g_platform->Close(handle);
        handle = hid::kNoHandle;
    }
}

// The board's reports must fit the 256-byte buffers, and an output report must
// at least carry its report id.
bool ReportLengthsFit() {
    return hidCaps.InputReportByteLength <= kReportBufferSize &&
           hidCaps.OutputReportByteLength <= kReportBufferSize;
}

void RefuseOversizeBoard() {
    CloseDevice();
    deviceAttached = false;
    if (!g_oversizeReported && g_boxes) {
        g_oversizeReported = true;
        BoxRequest box;
        box.text = "L'interface KOTAR annonce des rapports de " +
                   std::to_string(hidCaps.InputReportByteLength) + " / " +
                   std::to_string(hidCaps.OutputReportByteLength) +
                   " octets, au-delà des 256 octets que ce programme sait échanger : "
                   "elle n'est pas utilisée.";
        box.caption = kApplicationName;
        box.icon = BoxIcon::Exclamation;
        g_boxes->ShowBox(box);
    }
}

}  // namespace

namespace {
std::string g_selectedDevice;
int g_readTimeoutMs = kReadTimeoutMs;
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
    queryHandle = writeHandle = readHandle = hid::kNoHandle;
    std::memset(OutputReport, 0, sizeof OutputReport);
    std::memset(InputReport, 0, sizeof InputReport);
    hidCaps = HidCaps{};
    deviceAttached = false;
    g_devicePath.clear();
    g_locating = false;
    g_oversizeReported = false;
    g_selectedDevice.clear();
    g_readTimeoutMs = kReadTimeoutMs;
}

const char* AttachedDevicePath() {
    return g_devicePath.c_str();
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
    if (g_boxes) {
        g_boxes->ShowBox({message, kApplicationName, BoxIcon::Exclamation, BoxButtons::Ok});
    }
}

void CloseDevice() {
    CloseHandleIfOpen(queryHandle);
    CloseHandleIfOpen(readHandle);
    CloseHandleIfOpen(writeHandle);
}

void QueryCapabilities() {
    std::vector<uint8_t> descriptor;
    const bool haveDescriptor = g_platform->GetReportDescriptor(queryHandle, descriptor);
    ShowLastError("HidD_GetPreparsedData: ");
    hid::ReportLengths lengths;
    if (haveDescriptor && g_platform->GetReportLengths(descriptor, lengths)) {
        hidCaps.InputReportByteLength = lengths.input;
        hidCaps.OutputReportByteLength = lengths.output;
    }
    ShowLastError("HidP_GetCaps: ");
    g_platform->FreeReportDescriptor(descriptor);
    ShowLastError("HidD_FreePreparsedData: ");
}

void OpenReadChannel() {
    readHandle = g_platform->Open(g_devicePath, hid::Access::Read);
    ShowLastError("CreateFile (ReadHandle): ");
}

void SelectDevice(const std::string& pathOrSerial) {
    g_selectedDevice = pathOrSerial;
}

void SetReadTimeoutMillis(int millis) {
    g_readTimeoutMs = millis;
}

int ReadTimeoutMillis() {
    return g_readTimeoutMs;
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
    if (g_locating) {
        return false;
    }
    g_locating = true;

    std::vector<std::string> paths;
    if (!g_platform->ListInterfaces(paths)) {
        paths.clear();  // an enumeration failure reads as an exhausted list
    }
    for (size_t index = 0; index < paths.size(); ++index) {
        const std::string& path = paths[index];
        if (!g_selectedDevice.empty() && path != g_selectedDevice &&
            !SerialNumberIs(path, g_selectedDevice)) {
            continue;  // another board, or no board at all
        }
        queryHandle = g_platform->Open(path, hid::Access::Query);
        ShowLastError("CreateFile: ");

        hid::Attributes attributes;
        bool haveAttributes = false;
        if (queryHandle != hid::kNoHandle) {
            haveAttributes = g_platform->GetAttributes(queryHandle, attributes);
            ShowLastError("HidD_GetAttributes: ");
        }

        deviceAttached = false;
        if (haveAttributes && attributes.vendorId == kBoardVendorId &&
            attributes.productId == kBoardProductId) {
            deviceAttached = true;
            g_devicePath = path;
            QueryCapabilities();
            if (!ReportLengthsFit()) {
                RefuseOversizeBoard();
                g_devicePath.clear();
                continue;
            }
            writeHandle = g_platform->Open(path, hid::Access::Write);
            ShowLastError("CreateFile: ");
            OpenReadChannel();
            // queryHandle stays open with the board.
        } else {
            CloseHandleIfOpen(queryHandle);
        }
        if (deviceAttached) {
            break;
        }
    }
    g_platform->ReleaseInterfaceList();
    ShowLastError("SetupDiDestroyDeviceInfoList");

    g_locating = false;
    return deviceAttached;
}

void SendReport(uint8_t* buffer) {
    buffer[0] = 0;
    bool sent = false;
    if (writeHandle != hid::kNoHandle) {
        sent = g_platform->Write(writeHandle, buffer, hidCaps.OutputReportByteLength);
    }
    ShowLastError("WriteFile: ");
    if (!sent) {
        CloseDevice();
        deviceAttached = false;
    }
}

void ReceiveReport(uint8_t* buffer) {
    buffer[0] = 0;
    // With the read handle not open no read can start: the platform then waits the
    // full time and reports a time-out, as the contract of Read says.
    const hid::WaitResult result =
        g_platform->Read(readHandle, buffer, hidCaps.InputReportByteLength, g_readTimeoutMs);
    if (result != hid::WaitResult::Report) {
        buffer[0] = 0;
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
