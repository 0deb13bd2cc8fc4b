#pragma once
// What the transport needs of the operating system's HID support, and no more.
// One real backend per platform (transport/hidraw for Linux) and the simulated
// board (sim/) implement it.
//
// Every call sets the last error: 0 when it succeeds, a nonzero code (an errno
// value on Linux) when it fails. ErrorText gives the system's text for a code.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tavlo::hid {

using Handle = int;
inline constexpr Handle kNoHandle = -1;

// Query needs no access rights to the device node: it serves only for the ids
// and the report lengths, so devices the user may not open are still listed.
enum class Access { Query, Write, Read };

enum class WaitResult { Report, Timeout, Failed };

struct Attributes {
    uint16_t vendorId = 0;
    uint16_t productId = 0;
};

// What the device says of itself, for telling boards apart; empty where it says
// nothing.
struct DeviceStrings {
    std::string serialNumber;
    std::string productName;
};

// Byte lengths as the transport counts them: the largest report of each kind
// plus one byte for the report id, which byte 0 of every buffer holds.
struct ReportLengths {
    uint16_t input = 0;
    uint16_t output = 0;
};

class Platform {
public:
    virtual ~Platform() = default;

    // Starts an enumeration of the HID interfaces present now. False when the
    // list cannot be had; the caller treats that as an empty list.
    virtual bool ListInterfaces(std::vector<std::string>& paths) = 0;
    // Ends the enumeration started by ListInterfaces.
    virtual void ReleaseInterfaceList() = 0;

    // kNoHandle when the path cannot be opened with that access.
    virtual Handle Open(const std::string& path, Access access) = 0;
    virtual bool GetAttributes(Handle handle, Attributes& out) = 0;
    // The serial number and product name, from a query handle. A platform that
    // cannot tell them leaves both empty.
    virtual bool GetStrings(Handle handle, DeviceStrings& out) {
        (void)handle;
        out = {};
        return true;
    }

    // The device's description of its reports (its HID report descriptor),
    // then the lengths read from it. False when either cannot be had.
    virtual bool GetReportDescriptor(Handle handle, std::vector<uint8_t>& descriptor) = 0;
    virtual bool GetReportLengths(const std::vector<uint8_t>& descriptor, ReportLengths& out) = 0;
    virtual void FreeReportDescriptor(std::vector<uint8_t>& descriptor) = 0;

    // Writes one whole output report, byte 0 being the report id; returns when
    // the system has taken it or refused it.
    virtual bool Write(Handle handle, const uint8_t* report, size_t length) = 0;

    // Waits up to timeoutMs for one input report and places it in report[0..length),
    // byte 0 being the report id (0 for a device without report ids). Nothing is
    // left pending when it returns, and on Timeout or Failed report is untouched.
    // A vanished device is Failed. With kNoHandle nothing can arrive: the wait
    // runs its time and ends as a Timeout.
    virtual WaitResult Read(Handle handle, uint8_t* report, size_t length, int timeoutMs) = 0;

    virtual void Close(Handle handle) = 0;

    virtual int LastError() const = 0;
    // The system's text for a code; may end in a line break; empty when it has none.
    virtual std::string ErrorText(int code) const = 0;
};

}  // namespace tavlo::hid
