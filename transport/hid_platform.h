#pragma once
// What the transport needs of the operating system's HID support, and no more.
// One real backend per system (transport/hidraw for Linux, transport/win32 for
// Windows) and the simulated board (sim/) implement it.
//
// Every call sets the last error: 0 when it succeeds, a nonzero code (an errno
// value on Linux, a GetLastError code on Windows) when it fails. ErrorText gives
// the system's text for a code, and ClassifyOpenError what it means to the user:
// nothing above the platform looks at the codes themselves.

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

// Stopped: a stop was asked (wait_stop.h) before a report came.
enum class WaitResult { Report, Timeout, Failed, Stopped };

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

// How asking for the report lengths went. The device's description of its
// reports (a descriptor on Linux, the driver's preparsed data on Windows) may
// be out of reach, or be had and give no lengths; the window tells the two apart.
enum class LengthsResult { Read, NoDescription, NoLengths };

// What a refused Open means to the user.
enum class OpenRefusal {
    Other,     // a fault; the system's text says which
    NoRights,  // the system refuses this user the device; NoRightsAdvice says what to do
    InUse,     // another program holds the device
};

// The error of a Read whose report is shorter than the device's description of
// it announces: the bytes it lacks are not made up (zeros, or what an older
// report left in a buffer, would read as the board's words). A value outside
// errno's range, and one of the codes Windows leaves to applications.
inline constexpr int kShortReportError = 0x20000001;
// What ErrorText says of it, on every platform.
inline constexpr const char* kShortReportText =
    "the board's report is shorter than the length it announces";

// The command line speaks English, the window French.
enum class Language { English, French };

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

    // The lengths of the device's reports, from a query handle; `out` is set
    // only when the result is Read.
    virtual LengthsResult GetReportLengths(Handle handle, ReportLengths& out) = 0;

    // Writes one whole output report, byte 0 being the report id; returns when
    // the system has taken it or refused it.
    virtual bool Write(Handle handle, const uint8_t* report, size_t length) = 0;

    // Waits up to timeoutMs for one input report and places it in report[0..length),
    // byte 0 being the report id (0 for a device without report ids). Nothing is
    // left pending when it returns, and on Timeout or Failed report is untouched.
    // A report of a device without report ids that is shorter than `length` is
    // taken off and Failed with kShortReportError.
    // A vanished device, and a handle that is not open for reading, are Failed;
    // a stop asked before a report came (wait_stop.h) ends the wait: Stopped.
    virtual WaitResult Read(Handle handle, uint8_t* report, size_t length, int timeoutMs) = 0;

    // Takes and drops every input report that came before this call, and those
    // that come until settleMs pass with none; returns how many. `length` as
    // for Read. Serves before each exchange (settleMs 0) and right after an
    // open, where a reply that an earlier run gave up on may still be on its
    // way: a board on USB keeps it in its endpoint until the node is opened
    // again. By default through Read; the simulated board drops its queue.
    virtual int DropPending(Handle handle, size_t length, int settleMs);

    // Lets `millis` go by with nothing to wait for: the time a read would have
    // waited when no read can start; a stop ends it early. The system's clock,
    // unless the platform keeps a clock of its own (the simulated board).
    virtual void Pause(int millis);

    virtual void Close(Handle handle) = 0;

    virtual int LastError() const = 0;
    // The system's text for a code; may end in a line break; empty when it has none.
    virtual std::string ErrorText(int code) const = 0;

    // What the last error of a refused Open means, and what to tell a user
    // whom the system refuses the device (in the language asked).
    virtual OpenRefusal ClassifyOpenError(int code) const = 0;
    virtual std::string NoRightsAdvice(Language language) const = 0;

    // The one spelling of a device path, so that a path the user typed (--device)
    // is compared with the listed ones in a single way, by every front end: two
    // paths name the same device when their spellings are equal. Each backend
    // has its system's rule; the default (the simulated board's) is the rule of
    // the system this program was built for.
    virtual std::string CanonicalDevicePath(const std::string& path) const;
};

// The rule of the system this program was built for (the one definition of
// transport/hidraw or transport/win32).
std::string SystemCanonicalDevicePath(const std::string& path);

}  // namespace tavlo::hid
