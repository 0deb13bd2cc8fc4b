// The board through /dev/uhid: the kernel's HID core takes it for a USB device
// and gives it a hidraw node like any other.

#include <fcntl.h>
#include <linux/input.h>
#include <linux/uhid.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "tools/virtual-board/device_shell.h"

namespace tavlo::vboard {

namespace {

// Holds the uhid file descriptor and the state of the device made on it. The two are separate:
// Unplug takes the device away but keeps the descriptor, so Plug can make the device again on the
// same one, and Remove ends both.
class UhidShell : public DeviceShell {
public:
    UhidShell(const Options& options, const Core& core)
        : m_serial(options.serial), m_descriptor(core.Descriptor()) {}
    ~UhidShell() override { Remove(); }

    // Serves the first plug and each replug. When the kernel refuses the device the descriptor
    // stays open and m_plugged stays false, so a later call goes straight to the create request.
    bool Plug(std::string& error) override {
        if (m_fd < 0) {
            // Non-blocking, so that Receive comes back with EAGAIN when no event is queued instead
            // of stopping the caller.
            m_fd = ::open("/dev/uhid", O_RDWR | O_CLOEXEC | O_NONBLOCK);
            if (m_fd < 0) {
                error = std::string("cannot open /dev/uhid: ") + std::strerror(errno) +
                        (errno == ENOENT ? " (modprobe uhid?)" : "");
                return false;
            }
        }
        uhid_event event{};
        event.type = UHID_CREATE2;
        uhid_create2_req& create = event.u.create2;
        // The arrays start zeroed and at most their size less one is copied, so each text keeps
        // its final NUL; a longer serial number is cut.
        std::strncpy(reinterpret_cast<char*>(create.name), kProduct, sizeof create.name - 1);
        std::strncpy(reinterpret_cast<char*>(create.phys), "virtual-board", sizeof create.phys - 1);
        std::strncpy(reinterpret_cast<char*>(create.uniq), m_serial.c_str(),
                     sizeof create.uniq - 1);
        create.rd_size = static_cast<uint16_t>(m_descriptor.size());
        std::memcpy(create.rd_data, m_descriptor.data(), m_descriptor.size());
        // The kernel writes these three into the uevent line HID_ID, here 0003:000003EB:0000201D,
        // which ParseHidUevent reads.
        create.bus = BUS_USB;
        create.vendor = kVendorId;
        create.product = kProductId;
        create.version = 0x0100;
        if (!WriteEvent(event)) {
            error = std::string("UHID_CREATE2 refused: ") + std::strerror(errno);
            return false;
        }
        m_plugged = true;
        return true;
    }

    void Unplug() override {
        if (m_plugged) {
            uhid_event event{};
            event.type = UHID_DESTROY;
            WriteEvent(event);
            m_plugged = false;
        }
    }

    // The destroy event goes out through m_fd, so it must come before the close. A second call,
    // such as the destructor's, finds nothing left to do.
    void Remove() override {
        Unplug();
        if (m_fd >= 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }

    // Gives -1 while unplugged even though the descriptor is still open.
    int Fd() const override { return m_plugged ? m_fd : -1; }

    // Takes one event per call. True means `report` was filled; false with `failed` unset means
    // there is nothing to pass on, either because no event was waiting or because it was dealt
    // with here.
    bool Receive(std::vector<uint8_t>& report, bool& failed) override {
        failed = false;
        uhid_event event{};
        const ssize_t got = ::read(m_fd, &event, sizeof event);
        if (got < 0) {
            failed = errno != EAGAIN && errno != EINTR;
            return false;
        }
        switch (event.type) {
            case UHID_OUTPUT:
                // hidraw hands the report over as written, report id first.
                report.assign(event.u.output.data, event.u.output.data + event.u.output.size);
                return true;
            case UHID_GET_REPORT: {
                // The board has no feature reports: refused, so that no caller
                // waits for the kernel's time-out.
                uhid_event reply{};
                reply.type = UHID_GET_REPORT_REPLY;
                // The kernel pairs a reply with its request by this id.
                reply.u.get_report_reply.id = event.u.get_report.id;
                reply.u.get_report_reply.err = EIO;
                WriteEvent(reply);
                return false;
            }
            case UHID_SET_REPORT: {
                uhid_event reply{};
                reply.type = UHID_SET_REPORT_REPLY;
                reply.u.set_report_reply.id = event.u.set_report.id;
                reply.u.set_report_reply.err = EIO;
                WriteEvent(reply);
                return false;
            }
            default:
                return false;  // start, stop, open, close: nothing to answer
        }
    }

    // `bytes` carries no report id, as the descriptor declares none. The size sent is that of the
    // reply, so one cut to 8 bytes reaches the kernel as 8.
    bool Send(const std::vector<uint8_t>& bytes, bool& failed) override {
        uhid_event event{};
        event.type = UHID_INPUT2;
        event.u.input2.size = static_cast<uint16_t>(bytes.size());
        std::memcpy(event.u.input2.data, bytes.data(), bytes.size());
        failed = !WriteEvent(event);
        return !failed;
    }

    std::string Where() const override { return "/dev/uhid"; }

private:
    // Writes the whole structure whatever the event's type; a partial write counts as failure.
    // Needs m_fd open.
    bool WriteEvent(const uhid_event& event) {
        ssize_t written;
        do {
            written = ::write(m_fd, &event, sizeof event);
        } while (written < 0 && errno == EINTR);
        return written == static_cast<ssize_t>(sizeof event);
    }

    std::string m_serial;
    std::vector<uint8_t> m_descriptor;
    int m_fd = -1;
    // True from an accepted UHID_CREATE2 until Unplug; implies that m_fd is open.
    bool m_plugged = false;
};

}  // namespace

std::unique_ptr<DeviceShell> MakeUhidShell(const Options& options, const Core& core) {
    return std::make_unique<UhidShell>(options, core);
}

}  // namespace tavlo::vboard
