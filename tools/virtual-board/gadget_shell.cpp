// The board as a real USB device: a configfs gadget with one HID function,
// bound to dummy_hcd's UDC, so that the host side sees it through usbhid as it
// would see the board on a cable. The function's reports are read and written
// on /dev/hidgN, which exists only while the gadget is bound.

#include <dirent.h>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "tools/virtual-board/device_shell.h"

namespace tavlo::vboard {

namespace {

const char kConfigfs[] = "/sys/kernel/config";
const char kUdcClass[] = "/sys/class/udc";

// Passes the text in a single write, since configfs takes an attribute's value from one call. A
// short write counts as failure: it sets no errno, so EIO supplies the message.
bool WriteText(const std::string& path, const std::string& text, std::string& error) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    const ssize_t written = ::write(fd, text.data(), text.size());
    // Kept before close, which may change errno.
    const int writeError = errno;
    ::close(fd);
    if (written != static_cast<ssize_t>(text.size())) {
        error = path + ": " + std::strerror(written < 0 ? writeError : EIO);
        return false;
    }
    return true;
}

// Reads at most 256 bytes and strips trailing newlines and spaces, so a device number file holding
// "236:0" and a newline gives "236:0".
bool ReadText(const std::string& path, std::string& text) {
    FILE* file = std::fopen(path.c_str(), "re");
    if (!file) {
        return false;
    }
    char buffer[256];
    const size_t got = std::fread(buffer, 1, sizeof buffer, file);
    std::fclose(file);
    text.assign(buffer, got);
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) {
        text.pop_back();
    }
    return true;
}

bool MakeFolder(const std::string& path, std::string& error) {
    if (::mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

// modprobe's own messages go to our standard error; only its status counts.
bool Modprobe(const char* module) {
    const pid_t child = ::fork();
    if (child == 0) {
        ::execlp("modprobe", "modprobe", "-q", module, static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    // A failed fork gives -1, and waitpid(-1) would wait for any child, so that is ruled out
    // first. Status 127 from a failed exec counts as failure too.
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

bool Exists(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0;
}

// The first UDC, dummy_hcd's preferred; empty when there is none.
std::string FindUdc() {
    std::string found;
    if (DIR* folder = ::opendir(kUdcClass)) {
        while (const dirent* entry = ::readdir(folder)) {
            const std::string name = entry->d_name;
            if (name[0] == '.') {
                continue;
            }
            // The first name is kept until a dummy_udc one replaces it, whatever order readdir
            // returns them in; among several dummy_udc entries the last one read wins.
            if (found.empty() || name.rfind("dummy_udc", 0) == 0) {
                found = name;
            }
        }
        ::closedir(folder);
    }
    return found;
}

// Keeps three stages apart: the configfs tree (m_made), the binding to the UDC (m_bound) and the
// open node (m_fd, m_node). Unplug undoes the last two so that Plug can bind the same tree again;
// Remove undoes all three.
class GadgetShell : public DeviceShell {
public:
    GadgetShell(const Options& options, const Core& core)
        : m_serial(options.serial),
          m_descriptor(core.Descriptor()),
          m_reportLength(core.ReportLength()),
          m_root(std::string(kConfigfs) + "/usb_gadget/tavlo-vb-" + std::to_string(::getpid())) {}
    ~GadgetShell() override { Remove(); }

    bool Plug(std::string& error) override {
        // Only the first Plug builds the tree; a later one just binds it again. A failed Make is
        // taken apart at once, while a failure further down leaves the tree for the caller's
        // Remove.
        if (!m_made && !Make(error)) {
            Remove();
            return false;
        }
        if (!WriteText(m_root + "/UDC", m_udc, error)) {
            return false;
        }
        // Set before the node is opened, so that Unplug still unbinds the gadget when OpenNode
        // fails.
        m_bound = true;
        return OpenNode(error);
    }

    void Unplug() override {
        CloseNode();
        if (m_bound) {
            std::string ignored;
            // An empty name unbinds the gadget; the newline is there because an empty text would
            // make a write of no bytes.
            WriteText(m_root + "/UDC", "\n", ignored);
            m_bound = false;
        }
    }

    void Remove() override {
        Unplug();
        // Make sets m_made before its first mkdir, so a half-built tree gets past this test. The
        // calls below ignore their results because some of those parts may not exist.
        if (!m_made && !Exists(m_root)) {
            return;
        }
        // configfs takes a gadget apart in the reverse order it was made.
        ::unlink((m_root + "/configs/c.1/hid.usb0").c_str());
        ::rmdir((m_root + "/configs/c.1/strings/0x409").c_str());
        ::rmdir((m_root + "/configs/c.1").c_str());
        ::rmdir((m_root + "/functions/hid.usb0").c_str());
        ::rmdir((m_root + "/strings/0x409").c_str());
        ::rmdir(m_root.c_str());
        m_made = false;
    }

    int Fd() const override { return m_fd; }

    bool Receive(std::vector<uint8_t>& report, bool& failed) override {
        failed = false;
        uint8_t buffer[256];
        // The descriptor is non-blocking, so EAGAIN just means that no report is waiting; like
        // EINTR it does not set `failed`.
        const ssize_t got = ::read(m_fd, buffer, sizeof buffer);
        if (got < 0) {
            failed = errno != EAGAIN && errno != EINTR;
            return false;
        }
        if (got == 0) {
            return false;
        }
        // usbhid sends an unnumbered report without its id byte; the firmware
        // sees it behind report id 0, as hidraw's writer wrote it.
        report.assign(1, 0);
        report.insert(report.end(), buffer, buffer + got);
        return true;
    }

    bool Send(const std::vector<uint8_t>& bytes, bool& failed) override {
        failed = false;
        const ssize_t written = ::write(m_fd, bytes.data(), bytes.size());
        if (written < 0) {
            // EAGAIN: the last report still waits in the IN endpoint, as on a
            // real board when the host has not opened the node.
            failed = errno != EAGAIN && errno != EINTR;
            return false;
        }
        return true;
    }

    bool WaitsForWritable() const override { return true; }

    std::string Where() const override { return m_node.empty() ? m_root : m_node; }

private:
    bool Make(std::string& error) {
        // The results are ignored because the support may be built into the kernel; the test for
        // the usb_gadget folder decides.
        Modprobe("libcomposite");
        Modprobe("usb_f_hid");
        if (!Exists(std::string(kConfigfs) + "/usb_gadget")) {
            ::mount("none", kConfigfs, "configfs", 0, nullptr);
        }
        if (!Exists(std::string(kConfigfs) + "/usb_gadget")) {
            error = std::string("no configfs USB gadget support at ") + kConfigfs +
                    "/usb_gadget (modprobe libcomposite, mount -t configfs?)";
            return false;
        }
        m_udc = FindUdc();
        if (m_udc.empty()) {
            Modprobe("dummy_hcd");
            // A UDC may appear a little after its module is loaded: 50 tries 20 ms apart wait
            // about one second.
            for (int i = 0; i < 50 && m_udc.empty(); ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                m_udc = FindUdc();
            }
        }
        if (m_udc.empty()) {
            error = "no USB device controller in /sys/class/udc (modprobe dummy_hcd?)";
            return false;
        }
        char id[8];
        const std::string& g = m_root;
        const std::string f = g + "/functions/hid.usb0";
        m_made = true;
        // The chain stops at the first failure, so `error` names the path that caused it. Each
        // folder is made before its attributes are written, because configfs creates the attribute
        // files with the folder. Both ids share one buffer, so each is formatted right before its
        // own write.
        bool ok =
            MakeFolder(g, error) &&
            (std::snprintf(id, sizeof id, "0x%04x", kVendorId),
             WriteText(g + "/idVendor", id, error)) &&
            (std::snprintf(id, sizeof id, "0x%04x", kProductId),
             WriteText(g + "/idProduct", id, error)) &&
            WriteText(g + "/bcdDevice", "0x0100", error) &&
            WriteText(g + "/bcdUSB", "0x0200", error) && MakeFolder(g + "/strings/0x409", error) &&
            WriteText(g + "/strings/0x409/manufacturer", kManufacturer, error) &&
            WriteText(g + "/strings/0x409/product", kProduct, error) &&
            WriteText(g + "/strings/0x409/serialnumber", m_serial, error) &&
            MakeFolder(g + "/configs/c.1", error) &&
            MakeFolder(g + "/configs/c.1/strings/0x409", error) &&
            WriteText(g + "/configs/c.1/strings/0x409/configuration", "board", error) &&
            WriteText(g + "/configs/c.1/MaxPower", "100", error) && MakeFolder(f, error) &&
            WriteText(f + "/protocol", "0", error) && WriteText(f + "/subclass", "0", error) &&
            WriteText(f + "/report_length", std::to_string(m_reportLength), error) &&
            WriteText(f + "/report_desc", std::string(m_descriptor.begin(), m_descriptor.end()),
                      error);
        // Linking puts the function into the configuration, so it comes after the function's
        // attributes are set.
        if (ok && ::symlink(f.c_str(), (g + "/configs/c.1/hid.usb0").c_str()) != 0) {
            error = g + "/configs/c.1/hid.usb0: " + std::strerror(errno);
            ok = false;
        }
        return ok;
    }

    // /dev/hidgN of this function, found by its device number; made in /tmp
    // when no devtmpfs or udev makes it.
    bool OpenNode(std::string& error) {
        std::string number;
        unsigned major = 0;
        unsigned minor = 0;
        if (!ReadText(m_root + "/functions/hid.usb0/dev", number) ||
            std::sscanf(number.c_str(), "%u:%u", &major, &minor) != 2) {
            error = "the HID function has no device number once bound";
            return false;
        }
        const dev_t wanted = makedev(major, minor);
        // The node may appear some time after binding. The first round does not sleep, so 150
        // rounds sleep at most 149 times 20 ms, about 3 seconds.
        for (int i = 0; i < 150 && m_node.empty(); ++i) {
            if (i > 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            if (DIR* folder = ::opendir("/dev")) {
                while (const dirent* entry = ::readdir(folder)) {
                    const std::string path = std::string("/dev/") + entry->d_name;
                    struct stat status {};
                    // The name alone is not enough, since another gadget's hidgN can stand beside
                    // this one; the device number settles it.
                    if (std::strncmp(entry->d_name, "hidg", 4) == 0 &&
                        ::stat(path.c_str(), &status) == 0 && S_ISCHR(status.st_mode) &&
                        status.st_rdev == wanted) {
                        m_node = path;
                    }
                }
                ::closedir(folder);
            }
        }
        if (m_node.empty()) {
            m_node = "/tmp/hidg-vb-" + std::to_string(::getpid());
            ::unlink(m_node.c_str());
            if (::mknod(m_node.c_str(), S_IFCHR | 0600, wanted) != 0) {
                error = m_node + ": " + std::strerror(errno);
                m_node.clear();
                return false;
            }
            // Lets CloseNode delete the node made here and leave one found in /dev alone.
            m_madeNode = true;
        }
        // Non-blocking, so that Receive and Send return to the poll loop instead of waiting for
        // the host.
        m_fd = ::open(m_node.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (m_fd < 0) {
            error = m_node + ": " + std::strerror(errno);
            return false;
        }
        return true;
    }

    // Works at any stage, even with nothing open. The path is cleared last, because unlink needs
    // it, and it has to be cleared: OpenNode searches /dev only while m_node is empty, and the
    // device number may differ after the next binding.
    void CloseNode() {
        if (m_fd >= 0) {
            ::close(m_fd);
            m_fd = -1;
        }
        if (m_madeNode) {
            ::unlink(m_node.c_str());
            m_madeNode = false;
        }
        m_node.clear();
    }

    std::string m_serial;
    std::vector<uint8_t> m_descriptor;
    uint16_t m_reportLength;
    std::string m_root;
    // Found by Make and used again by each Plug that binds the same tree.
    std::string m_udc;
    std::string m_node;
    int m_fd = -1;
    bool m_made = false;
    bool m_bound = false;
    bool m_madeNode = false;
};

}  // namespace

std::unique_ptr<DeviceShell> MakeGadgetShell(const Options& options, const Core& core) {
    return std::make_unique<GadgetShell>(options, core);
}

}  // namespace tavlo::vboard
