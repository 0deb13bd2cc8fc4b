#pragma once
// HID on Linux through the kernel's hidraw interface, with no library.
//
// Discovery and the query handle use sysfs alone (<sysfs>/class/hidraw/hidrawN,
// its device/uevent for the ids and device/report_descriptor for the reports),
// so devices the user may not open, keyboards for instance, are still listed
// and queried without an error. Only the write and read handles open the device
// node <dev>/hidrawN.
//
// The roots are parameters so that tests can run on a temporary tree.

#include <string>
#include <vector>

#include "transport/hid_platform.h"

namespace tavlo::hid {

class HidrawPlatform : public Platform {
public:
    explicit HidrawPlatform(std::string sysfsRoot = "/sys", std::string devRoot = "/dev");
    ~HidrawPlatform() override;  // closes whatever is still open

    HidrawPlatform(const HidrawPlatform&) = delete;
    HidrawPlatform& operator=(const HidrawPlatform&) = delete;

    // <dev>/hidrawN for every entry of <sysfs>/class/hidraw, by increasing N.
    // Without that folder (no hidraw driver) the list is empty and the call
    // fails with the system's code.
    bool ListInterfaces(std::vector<std::string>& paths) override;
    void ReleaseInterfaceList() override;

    // Query: holds the sysfs entry of the path's hidrawN, the device node is not
    // touched. Write: the node opened write-only and locked (flock, exclusive,
    // without waiting: EWOULDBLOCK when another program holds it). Read: the node opened read-only
    // and non-blocking, knowing from the descriptor whether the device numbers
    // its reports: a descriptor that cannot be read or parsed fails the open
    // (its read error, or EINVAL). Only a character device is taken as a node
    // (ENODEV else).
    // Sysfs attributes longer than 4096 bytes are refused (EFBIG).
    Handle Open(const std::string& path, Access access) override;
    bool GetAttributes(Handle handle, Attributes& out) override;
    // HID_UNIQ and HID_NAME of the same uevent file.
    bool GetStrings(Handle handle, DeviceStrings& out) override;
    // From device/report_descriptor: NoDescription when it cannot be read,
    // NoLengths (EINVAL) when it is malformed.
    LengthsResult GetReportLengths(Handle handle, ReportLengths& out) override;

    // One write() of the whole report, byte 0 being the report id (0 for a device
    // without report ids; the kernel drops it then). A short write fails.
    bool Write(Handle handle, const uint8_t* report, size_t length) override;

    // hidraw hands over a report of a device without report ids without an id
    // byte: it is placed from byte 1 and byte 0 is 0. A numbered report arrives
    // with its id first and is placed as it is, zeros after a shorter one. An
    // unnumbered report shorter than length is taken off and fails
    // (kShortReportError). Fails (EINVAL) when length cannot hold the id byte.
    // Allocates nothing once the first report of the largest length was read.
    WaitResult Read(Handle handle, uint8_t* report, size_t length, int timeoutMs) override;

    void Close(Handle handle) override;

    int LastError() const override { return m_lastError; }
    std::string ErrorText(int code) const override;
    // EACCES and EPERM: no rights, with the udev rule as advice; EWOULDBLOCK
    // (the write handle's lock): in use.
    OpenRefusal ClassifyOpenError(int code) const override;
    std::string NoRightsAdvice(Language language) const override;

    // One spelling for one node: "hidraw7", "/dev//hidraw7" and a link to it
    // are /dev/hidraw7 (with the dev folder given for "/dev").
    std::string CanonicalDevicePath(const std::string& path) const override;
    static std::string CanonicalNodePath(const std::string& path, const std::string& devRoot);

protected:
    // The open(2) of a device node; tests put a refusal of their own in its place
    // (a permission refusal cannot be had as root from the file's mode).
    virtual int OpenDeviceNode(const std::string& path, int flags);

private:
    struct OpenHandle {
        Handle handle = kNoHandle;
        Access access = Access::Query;
        std::string entry;  // <sysfs>/class/hidraw/hidrawN
        bool usesReportIds = false;
    };

    OpenHandle* Find(Handle handle);
    // The sysfs uevent of an open handle's device; false, with the error kept,
    // when the handle is unknown or the file cannot be read.
    bool ReadUevent(Handle handle, std::string& uevent);
    // The node opened for writing or reading, refused unless it is a character
    // device; -1 with errno set when it is not.
    int OpenNode(const std::string& path, Access access);
    std::string ClassFolder() const;

    std::string m_sysfsRoot;
    std::string m_devRoot;
    std::vector<OpenHandle> m_handles;
    std::vector<uint8_t> m_scratch;  // reports land here first
    int m_lastError = 0;
};

}  // namespace tavlo::hid
