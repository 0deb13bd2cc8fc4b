#include "transport/hidraw/hidraw_platform.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>

#include "transport/hidraw/hid_uevent.h"
#include "transport/hidraw/report_descriptor.h"
#include "transport/permission_hint.h"
#include "transport/wait_stop.h"

namespace tavlo::hid {

namespace {

constexpr std::string_view kNodePrefix = "hidraw";

// N of "hidrawN", or -1 for any other name.
long HidrawNumber(std::string_view name) {
    if (name.substr(0, kNodePrefix.size()) != kNodePrefix || name.size() == kNodePrefix.size() ||
        name.size() > kNodePrefix.size() + 9) {
        return -1;
    }
    long number = 0;
    for (char c : name.substr(kNodePrefix.size())) {
        if (c < '0' || c > '9') {
            return -1;
        }
        number = number * 10 + (c - '0');
    }
    return number;
}

std::string_view BaseName(std::string_view path) {
    const size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Every sysfs attribute read here fits one page, and a report descriptor holds at
// most 4096 bytes; anything longer is not a HID device's attribute.
constexpr size_t kMaxAttributeBytes = 4096;

// The whole content of a small sysfs attribute; 0 or the errno of the failed
// step. The tree is only as trustworthy as whoever could write to it: the open
// does not wait (a FIFO in place of the attribute would block it until a writer
// came) and the read stops past the cap (a link to /dev/zero never ends).
template <typename Buffer>
int ReadAttribute(const std::string& path, Buffer& content) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        return errno;
    }
    content.clear();
    char chunk[kMaxAttributeBytes + 1];
    for (;;) {
        const size_t room = kMaxAttributeBytes + 1 - content.size();
        const ssize_t n = ::read(fd, chunk, room);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            const int error = errno;
            ::close(fd);
            return error;
        }
        if (n == 0) {
            break;
        }
        content.insert(content.end(), chunk, chunk + n);
        if (content.size() > kMaxAttributeBytes) {
            ::close(fd);
            content.clear();
            return EFBIG;
        }
    }
    ::close(fd);
    return 0;
}

}  // namespace

HidrawPlatform::HidrawPlatform(std::string sysfsRoot, std::string devRoot)
    : m_sysfsRoot(std::move(sysfsRoot)), m_devRoot(std::move(devRoot)) {}

HidrawPlatform::~HidrawPlatform() {
    for (const OpenHandle& open : m_handles) {
        ::close(open.handle);
    }
}

std::string HidrawPlatform::ClassFolder() const {
    return m_sysfsRoot + "/class/hidraw";
}

HidrawPlatform::OpenHandle* HidrawPlatform::Find(Handle handle) {
    for (OpenHandle& open : m_handles) {
        if (open.handle == handle) {
            return &open;
        }
    }
    return nullptr;
}

bool HidrawPlatform::ListInterfaces(std::vector<std::string>& paths) {
    paths.clear();
    DIR* folder = ::opendir(ClassFolder().c_str());
    if (!folder) {
        m_lastError = errno;
        return false;
    }
    std::vector<long> numbers;
    errno = 0;
    while (const dirent* entry = ::readdir(folder)) {
        const long number = HidrawNumber(entry->d_name);
        if (number >= 0) {
            numbers.push_back(number);
        }
    }
    const int readError = errno;
    ::closedir(folder);
    if (readError != 0) {
        m_lastError = readError;
        return false;
    }
    // readdir's order is the file system's; hidraw numbers give a stable one.
    std::sort(numbers.begin(), numbers.end());
    for (long number : numbers) {
        paths.push_back(m_devRoot + "/" + std::string(kNodePrefix) + std::to_string(number));
    }
    m_lastError = 0;
    return true;
}

void HidrawPlatform::ReleaseInterfaceList() {
    // The list is the caller's vector; nothing is held between the calls.
    m_lastError = 0;
}

Handle HidrawPlatform::Open(const std::string& path, Access access) {
    const std::string_view name = BaseName(path);
    if (HidrawNumber(name) < 0) {
        m_lastError = ENOENT;
        return kNoHandle;
    }
    OpenHandle open;
    open.access = access;
    open.entry = ClassFolder() + "/" + std::string(name);

    if (access == Access::Query) {
        // A path descriptor of the sysfs entry: gives the handle a number of its
        // own and tells at once whether the device is there, with no access
        // rights to the device at all.
        open.handle = ::open(open.entry.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    } else {
        open.handle = OpenNode(path, access);
    }
    if (open.handle < 0) {
        m_lastError = errno;
        return kNoHandle;
    }

    if (access == Access::Read) {
        // Where a report goes in the caller's buffer depends on whether the
        // device numbers its reports. Without a descriptor that cannot be
        // known, and a guess would shift every byte of a numbered device's
        // reports: the open fails with the descriptor's own error.
        std::vector<uint8_t> descriptor;
        DescriptorSummary summary;
        int error = ReadAttribute(open.entry + "/device/report_descriptor", descriptor);
        if (error == 0 && !ParseReportDescriptor(descriptor.data(), descriptor.size(), summary)) {
            error = EINVAL;
        }
        if (error != 0) {
            ::close(open.handle);
            m_lastError = error;
            return kNoHandle;
        }
        open.usesReportIds = summary.usesReportIds;
    }
    const Handle handle = open.handle;
    m_handles.push_back(std::move(open));
    m_lastError = 0;
    return handle;
}

int HidrawPlatform::OpenNode(const std::string& path, Access access) {
    // O_NONBLOCK: an open must not wait, as it would on a FIFO put in the
    // node's place. O_NOCTTY: a node that turns out to be a terminal must not
    // become ours.
    const int mode = access == Access::Write ? O_WRONLY : O_RDONLY;
    const int fd = OpenDeviceNode(path, mode | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        return -1;
    }
    // A hidraw node is a character device; a FIFO, a socket or a plain file in
    // its place is no device, and a read or write on it could wait for ever.
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISCHR(status.st_mode)) {
        ::close(fd);
        errno = ENODEV;
        return -1;
    }
    // The write handle holds the board for this program while it is open: a
    // second program's reports would interleave with ours, and the boot loader
    // keeps state between them. flock, so that flock(1) sees it too.
    if (access == Access::Write && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    // Writes hand over a whole report and return when the system has taken it.
    if (access == Access::Write && ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

int HidrawPlatform::OpenDeviceNode(const std::string& path, int flags) {
    return ::open(path.c_str(), flags);
}

bool HidrawPlatform::ReadUevent(Handle handle, std::string& uevent) {
    const OpenHandle* open = Find(handle);
    if (!open) {
        m_lastError = EBADF;
        return false;
    }
    if (const int error = ReadAttribute(open->entry + "/device/uevent", uevent); error != 0) {
        m_lastError = error;
        return false;
    }
    return true;
}

bool HidrawPlatform::GetAttributes(Handle handle, Attributes& out) {
    std::string uevent;
    if (!ReadUevent(handle, uevent)) {
        return false;
    }
    const std::optional<Attributes> ids = ParseHidUevent(uevent);
    if (!ids) {
        m_lastError = EINVAL;
        return false;
    }
    out = *ids;
    m_lastError = 0;
    return true;
}

bool HidrawPlatform::GetStrings(Handle handle, DeviceStrings& out) {
    std::string uevent;
    if (!ReadUevent(handle, uevent)) {
        return false;
    }
    out = ParseHidUeventStrings(uevent);
    m_lastError = 0;
    return true;
}

LengthsResult HidrawPlatform::GetReportLengths(Handle handle, ReportLengths& out) {
    const OpenHandle* open = Find(handle);
    if (!open) {
        m_lastError = EBADF;
        return LengthsResult::NoDescription;
    }
    std::vector<uint8_t> descriptor;
    if (const int error = ReadAttribute(open->entry + "/device/report_descriptor", descriptor);
        error != 0) {
        m_lastError = error;
        return LengthsResult::NoDescription;
    }
    DescriptorSummary summary;
    if (!ParseReportDescriptor(descriptor.data(), descriptor.size(), summary)) {
        m_lastError = EINVAL;
        return LengthsResult::NoLengths;
    }
    out = summary.lengths;
    m_lastError = 0;
    return LengthsResult::Read;
}

bool HidrawPlatform::Write(Handle handle, const uint8_t* report, size_t length) {
    const OpenHandle* open = Find(handle);
    if (!open || open->access != Access::Write) {
        m_lastError = EBADF;
        return false;
    }
    if (length == 0) {
        m_lastError = EINVAL;  // not even the report id byte
        return false;
    }
    ssize_t written;
    do {
        written = ::write(handle, report, length);
    } while (written < 0 && errno == EINTR);
    if (written < 0) {
        m_lastError = errno;
        return false;
    }
    if (static_cast<size_t>(written) != length) {
        // hidraw takes a report whole or not at all; part of one is a fault.
        m_lastError = EIO;
        return false;
    }
    m_lastError = 0;
    return true;
}

WaitResult HidrawPlatform::Read(Handle handle, uint8_t* report, size_t length, int timeoutMs) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
    // The time left, for a wait started again after a signal or a false alarm.
    const auto remainingMs = [&deadline]() {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        return static_cast<int>(std::max<Clock::rep>(left.count(), 0));
    };

    const OpenHandle* open = Find(handle);
    if (!open || open->access != Access::Read) {
        m_lastError = EBADF;
        return WaitResult::Failed;
    }
    if (length == 0) {
        m_lastError = EINVAL;  // no room for the report id byte
        return WaitResult::Failed;
    }

    // A report without an id goes from byte 1 on, so one byte less is read. At
    // least one byte is asked for all the same: a read of 0 bytes would consume
    // a report and say nothing.
    const size_t offset = open->usesReportIds ? 0 : 1;
    const size_t room = length - offset;
    const size_t request = std::max<size_t>(room, 1);
    if (m_scratch.size() < request) {
        m_scratch.resize(request);
    }

    // The device, and beside it the stop's pipe: a stop asked by a signal ends
    // the wait at once, whatever the time-out.
    const int stop = static_cast<int>(WaitStopHandle());
    pollfd watches[2] = {{handle, POLLIN, 0}, {stop, POLLIN, 0}};
    const nfds_t count = stop >= 0 ? 2 : 1;
    pollfd& watch = watches[0];
    for (int wait = std::max(timeoutMs, 0);; wait = remainingMs()) {
        if (WaitStopRequested()) {
            m_lastError = EINTR;
            return WaitResult::Stopped;
        }
        const int ready = ::poll(watches, count, wait);
        if (ready < 0) {
            if (errno == EINTR) {
                continue;
            }
            m_lastError = errno;
            return WaitResult::Failed;
        }
        if (ready == 0) {
            m_lastError = ETIMEDOUT;
            return WaitResult::Timeout;
        }
        if (watch.revents == 0) {
            continue;  // only the stop's pipe: told at the top
        }
        if (watch.revents & (POLLERR | POLLHUP | POLLNVAL)) {
            // The device was unplugged (or the handle is no longer valid).
            m_lastError = (watch.revents & POLLNVAL) ? EBADF : ENODEV;
            return WaitResult::Failed;
        }

        ssize_t got;
        do {
            got = ::read(handle, m_scratch.data(), request);
        } while (got < 0 && errno == EINTR);
        if (got < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                if (remainingMs() == 0) {
                    m_lastError = ETIMEDOUT;
                    return WaitResult::Timeout;
                }
                continue;  // readable a moment ago, taken since: wait on
            }
            m_lastError = errno;
            return WaitResult::Failed;
        }
        if (got == 0) {
            m_lastError = ENODEV;  // end of file: the device is gone
            return WaitResult::Failed;
        }

        const size_t placed = std::min(static_cast<size_t>(got), room);
        if (!open->usesReportIds && placed < room) {
            // A device without report ids has one input report, of one length:
            // a shorter one lacks bytes that nobody may make up.
            m_lastError = kShortReportError;
            return WaitResult::Failed;
        }
        if (offset != 0) {
            report[0] = 0;
        }
        std::memcpy(report + offset, m_scratch.data(), placed);
        std::memset(report + offset + placed, 0, room - placed);
        m_lastError = 0;
        return WaitResult::Report;
    }
}

void HidrawPlatform::Close(Handle handle) {
    const auto it =
        std::find_if(m_handles.begin(), m_handles.end(),
                     [handle](const OpenHandle& open) { return open.handle == handle; });
    if (it == m_handles.end()) {
        m_lastError = EBADF;
        return;
    }
    m_handles.erase(it);
    // Linux releases the descriptor even when close() reports an error, so it is
    // never closed twice.
    m_lastError = ::close(handle) == 0 ? 0 : errno;
}

std::string HidrawPlatform::ErrorText(int code) const {
    if (code == kShortReportError) {
        return kShortReportText;
    }
    return std::strerror(code);
}

// The node's mode and the udev rule decide who may open it; the write handle's
// flock says whether another program holds it.
OpenRefusal HidrawPlatform::ClassifyOpenError(int code) const {
    if (code == EACCES || code == EPERM) {
        return OpenRefusal::NoRights;
    }
    if (code == EWOULDBLOCK) {
        return OpenRefusal::InUse;
    }
    return OpenRefusal::Other;
}

std::string HidrawPlatform::NoRightsAdvice(Language language) const {
    return language == Language::French ? tavlo::PermissionHintFrench() : tavlo::PermissionHint();
}

std::string HidrawPlatform::CanonicalDevicePath(const std::string& path) const {
    return CanonicalNodePath(path, m_devRoot);
}

std::string HidrawPlatform::CanonicalNodePath(const std::string& path, const std::string& devRoot) {
    const std::string spelled = path.find('/') == std::string::npos ? devRoot + "/" + path : path;
    std::string collapsed;
    for (char c : spelled) {
        if (!(c == '/' && !collapsed.empty() && collapsed.back() == '/')) {
            collapsed += c;
        }
    }
    if (char* real = ::realpath(collapsed.c_str(), nullptr)) {
        collapsed = real;
        std::free(real);
    }
    return collapsed;
}

}  // namespace tavlo::hid
