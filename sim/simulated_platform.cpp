/*
 * Plays a HID platform in memory. Open hands out an index into m_handles, tied to one device and
 * one kind of access. Write passes the report to the board, which answers within the same call;
 * the answer waits in the device's ring until Read or DropPending takes it off. A request must
 * therefore be written before its reply is read, and a read on an empty ring is a time-out.
 * Counters kept in each device decide when its scripted faults strike, and m_lastError holds the
 * outcome for the caller to fetch.
 */
#include "sim/simulated_platform.h"

#include <chrono>
#include <thread>

#include <cerrno>
#include <cstring>

#include "transport/permission_hint.h"
#include "transport/unasked_report.h"
#include "transport/wait_stop.h"

namespace tavlo::sim {

// The write slot is found from head and count: head 6 with 3 queued gives slot 9 % 8 = 1. On a
// full ring with head 6, the head moves to 7, the count falls to 7, and the new reply lands in
// slot 14 % 8 = 6, the one just freed.
void SimDevice::QueueReply(const std::vector<uint8_t>& reply) {
    if (replyCount == kReplyQueue) {
        replyHead = (replyHead + 1) % kReplyQueue;  // drop the oldest
        --replyCount;
    }
    const size_t slot = (replyHead + replyCount) % kReplyQueue;
    // A reply longer than a slot's 256 bytes is clipped, which keeps the copy below inside the
    // array.
    replyLengths[slot] = reply.size() < replies[slot].size() ? reply.size() : replies[slot].size();
    std::memcpy(replies[slot].data(), reply.data(), replyLengths[slot]);
    ++replyCount;
}

SimDevice& SimulatedPlatform::AddDevice(const std::string& path, uint16_t vendorId,
                                        uint16_t productId) {
    // A deque leaves its elements in place when it grows at the end, so references given out
    // earlier and the pointers in m_handles stay valid.
    SimDevice& device = m_devices.emplace_back();
    device.path = path;
    device.vendorId = vendorId;
    device.productId = productId;
    return device;
}

SimDevice& SimulatedPlatform::AddBoard(const std::string& path, uint16_t inputLength,
                                       uint16_t outputLength) {
    SimDevice& device = AddDevice(path, tavlo::kBoardVendorId, tavlo::kBoardProductId);
    device.inputLength = inputLength;
    device.outputLength = outputLength;
    device.board = std::make_unique<Board>(inputLength, outputLength);
    return device;
}

SimDevice* SimulatedPlatform::Find(const std::string& path) {
    for (auto& device : m_devices) {
        if (device.path == path) {
            return &device;
        }
    }
    return nullptr;
}

Board* SimulatedPlatform::BoardAt(const std::string& path) {
    SimDevice* device = Find(path);
    return device ? device->board.get() : nullptr;
}

Board* SimulatedPlatform::FirstBoard() {
    for (auto& device : m_devices) {
        if (device.board) {
            return device.board.get();
        }
    }
    return nullptr;
}

std::vector<std::vector<uint8_t>> SimulatedPlatform::Written(const std::string& path) const {
    std::vector<std::vector<uint8_t>> written;
    for (const auto& event : trace) {
        if (event.direction == WireEvent::Out && (path.empty() || event.path == path)) {
            written.push_back(event.bytes);
        }
    }
    return written;
}

bool SimulatedPlatform::ListInterfaces(std::vector<std::string>& paths) {
    // Emptied before the error test, so a failed listing leaves no paths from an earlier one.
    paths.clear();
    if (listError) {
        m_lastError = listError;
        return false;
    }
    for (const auto& device : m_devices) {
        if (device.present) {
            paths.push_back(device.path);
        }
    }
    m_lastError = 0;
    return true;
}

void SimulatedPlatform::ReleaseInterfaceList() {
    m_lastError = releaseError;
}

hid::Handle SimulatedPlatform::Open(const std::string& path, hid::Access access) {
    opens.push_back({path, access});
    SimDevice* device = Find(path);
    if (!device || !device->present || device->vanished) {
        m_lastError = ENOENT;
        return hid::kNoHandle;
    }
    const int error = access == hid::Access::Query   ? device->faults.queryOpenError
                      : access == hid::Access::Write ? device->faults.writeOpenError
                                                     : device->faults.readOpenError;
    if (error) {
        m_lastError = error;
        return hid::kNoHandle;
    }
    // Asked last, after presence and the scripted open errors: an open refused for those reasons
    // never runs the claim.
    if (access == hid::Access::Write && device->claim) {
        if (const int refused = device->claim()) {
            m_lastError = refused;
            return hid::kNoHandle;
        }
    }
    size_t slot = 0;
    // Takes the lowest closed slot: with 0 and 1 open and 0 then closed, the next open returns 0
    // again. A handle value kept after its Close may thus come to mean another device.
    while (slot < m_handles.size() && m_handles[slot].open) {
        ++slot;
    }
    if (slot == m_handles.size()) {
        m_handles.emplace_back();
    }
    m_handles[slot] = {device, access, true};
    m_lastError = 0;
    return static_cast<hid::Handle>(slot);
}

// Null for a handle that is out of range or closed. `access` is filled only on success, so callers
// must test the device before they look at it.
SimDevice* SimulatedPlatform::DeviceOf(hid::Handle handle, hid::Access* access) {
    if (handle < 0 || static_cast<size_t>(handle) >= m_handles.size() || !m_handles[handle].open) {
        return nullptr;
    }
    if (access) {
        *access = m_handles[handle].access;
    }
    return m_handles[handle].device;
}

bool SimulatedPlatform::GetAttributes(hid::Handle handle, hid::Attributes& out) {
    SimDevice* device = DeviceOf(handle);
    if (!device) {
        m_lastError = EBADF;
        return false;
    }
    if (device->faults.attributesError) {
        m_lastError = device->faults.attributesError;
        return false;
    }
    out.vendorId = device->vendorId;
    out.productId = device->productId;
    m_lastError = 0;
    return true;
}

bool SimulatedPlatform::GetStrings(hid::Handle handle, hid::DeviceStrings& out) {
    SimDevice* device = DeviceOf(handle);
    if (!device) {
        m_lastError = EBADF;
        return false;
    }
    out.serialNumber = device->serialNumber;
    out.productName = device->productName;
    m_lastError = 0;
    return true;
}

// The lengths are given as they are, so that any length, even one no real
// device announces, can be tried.
hid::LengthsResult SimulatedPlatform::GetReportLengths(hid::Handle handle,
                                                       hid::ReportLengths& out) {
    SimDevice* device = DeviceOf(handle);
    if (!device) {
        m_lastError = EBADF;
        return hid::LengthsResult::NoDescription;
    }
    if (device->faults.descriptorError) {
        m_lastError = device->faults.descriptorError;
        return hid::LengthsResult::NoDescription;
    }
    out.input = device->inputLength;
    out.output = device->outputLength;
    m_lastError = 0;
    return hid::LengthsResult::Read;
}

// Called once for each report written or read, and counts both together. With vanishAtReport at 6,
// reports 0 to 5 pass, which is three request and reply pairs, and the seventh finds the device
// gone. Once `vanished` is set, every later call returns true.
bool SimulatedPlatform::Vanishes(SimDevice& device) {
    if (!device.vanished && device.faults.vanishAtReport >= 0 &&
        device.reportsSeen >= device.faults.vanishAtReport) {
        device.vanished = true;
        device.present = false;
    }
    ++device.reportsSeen;
    return device.vanished;
}

bool SimulatedPlatform::Write(hid::Handle handle, const uint8_t* report, size_t length) {
    hid::Access access;
    SimDevice* device = DeviceOf(handle, &access);
    if (!device || access != hid::Access::Write) {
        m_lastError = EBADF;
        return false;
    }
    if (Vanishes(*device)) {
        m_lastError = ENODEV;
        return false;
    }
    // Counted before the fault is tested, so a refused write uses up its index: with failWriteAt
    // at 1 the second write fails and a retry, index 2, goes through. The refused report reaches
    // neither the trace nor the board.
    const int index = device->writesSeen++;
    if (device->faults.failWriteAt >= 0 && index == device->faults.failWriteAt) {
        m_lastError = device->faults.writeError ? device->faults.writeError : EIO;
        return false;
    }
    if (usbClock) {
        usbMicros += 1000;
    }
    if (recordTrace) {
        trace.push_back(
            {WireEvent::Out, device->path, std::vector<uint8_t>(report, report + length)});
    }
    if (device->board) {
        if (const std::vector<uint8_t>* answer = device->board->Answer(report, length)) {
            // The board has already acted on the report by now; silence only withholds its answer,
            // and the reply is not numbered.
            if (!device->faults.silent) {
                const Faults& faults = device->faults;
                const int index = device->repliesMade++;
                const std::vector<uint8_t>* reply = answer;
                // Cut before the late and lagging cases, so that what they hold back is cut too.
                // With shortReplyBytes at 8, a 65-byte answer keeps its first 8 bytes and a 5-byte
                // one stays whole. The cut goes into m_cut because the board's own answer is
                // const.
                if (faults.shortReplyBytes > 0 && answer->size() > faults.shortReplyBytes) {
                    m_cut.assign(answer->begin(), answer->begin() + faults.shortReplyBytes);
                    reply = &m_cut;
                }
                if (index == faults.lateReplyAt) {
                    device->lateReply = *reply;
                    device->lateReplyHeld = true;
                } else if (faults.laggingExtraReplyAt >= 0 && index >= faults.laggingExtraReplyAt &&
                           (index == faults.laggingExtraReplyAt || device->laggingReplyHeld)) {
                    // With laggingExtraReplyAt at 1, reply 1 is queued and also held. The next
                    // request queues that copy and holds reply 2, the one after queues reply 2 and
                    // holds reply 3, so the reader stays one reply behind. Once DropPending has
                    // released the held reply, later ones take the plain branch below.
                    device->QueueReply(index == faults.laggingExtraReplyAt ? *reply
                                                                           : device->laggingReply);
                    device->laggingReply = *reply;
                    device->laggingReplyHeld = true;
                } else {
                    device->QueueReply(*reply);
                    if (index == faults.extraReplyAt) {
                        device->QueueReply(*reply);
                    }
                }
            }
        }
    }
    m_lastError = 0;
    return true;
}

hid::WaitResult SimulatedPlatform::Read(hid::Handle handle, uint8_t* report, size_t length,
                                        int timeoutMs) {
    if (replyDelayMs > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(replyDelayMs));
    }
    hid::Access access;
    SimDevice* device = DeviceOf(handle, &access);
    if (!device || access != hid::Access::Read) {
        m_lastError = EBADF;
        return hid::WaitResult::Failed;
    }
    // readsSeen advances only while this fault is set. At 0 the first read already finds the
    // device gone; Vanishes then sees the flag and the read fails with ENODEV.
    if (device->faults.vanishAtRead >= 0 && device->readsSeen++ >= device->faults.vanishAtRead) {
        device->vanished = true;
        device->present = false;
    }
    if (Vanishes(*device)) {
        m_lastError = ENODEV;
        return hid::WaitResult::Failed;
    }
    if (device->replyCount == 0) {
        // A stopped wait returns before the count and the late reply below: it is not a time-out,
        // and a reply held back stays held.
        if (realTimeouts && !hid::PauseUnlessStopped(timeoutMs)) {
            m_lastError = EINTR;
            return hid::WaitResult::Stopped;
        }
        ++timeoutsWaited;
        if (device->lateReplyHeld) {
            // Too late for this read; there for whoever reads next.
            device->lateReplyHeld = false;
            device->QueueReply(device->lateReply);
        }
        m_lastError = ETIMEDOUT;
        return hid::WaitResult::Timeout;
    }
    // `reply` refers to the slot itself. Moving the head on does not overwrite it, since only
    // QueueReply writes to slots, so it can still be copied from below.
    const auto& reply = device->replies[device->replyHead];
    const size_t replyLength = device->replyLengths[device->replyHead];
    device->replyHead = (device->replyHead + 1) % SimDevice::kReplyQueue;
    --device->replyCount;
    if (usbClock) {
        usbMicros += 1000;
    }
    if (replyLength < length) {
        // Taken off and refused, as the real backends refuse a report shorter
        // than the one the board announces.
        m_lastError = hid::kShortReportError;
        return hid::WaitResult::Failed;
    }
    // A reply longer than the read is cut to `length`, and the rest is lost with its slot.
    std::memcpy(report, reply.data(), length);
    if (length > 0) {
        // The reader finds 0 in the first byte whatever the board put there, and the trace below
        // records it that way.
        report[0] = 0;
    }
    if (recordTrace) {
        trace.push_back(
            {WireEvent::In, device->path, std::vector<uint8_t>(report, report + length)});
    }
    m_lastError = 0;
    return hid::WaitResult::Report;
}

int SimulatedPlatform::DropPending(hid::Handle handle, size_t /*length*/, int settleMs) {
    hid::Access access;
    SimDevice* device = DeviceOf(handle, &access);
    if (!device || access != hid::Access::Read) {
        m_lastError = EBADF;
        return 0;
    }
    // Queued before the count is taken, so the lagging reply is dropped with the others and the
    // reader is back in step. With no settle time it stays held and turns up after the next
    // request.
    if (settleMs > 0 && device->laggingReplyHeld) {
        // Listened for long enough, the reply the board was behind with comes.
        device->laggingReplyHeld = false;
        device->QueueReply(device->laggingReply);
    }
    // Taken before the loop, which runs replyCount down to 0.
    const int dropped = static_cast<int>(device->replyCount);
    for (; device->replyCount > 0; --device->replyCount) {
        const auto& reply = device->replies[device->replyHead];
        if (recordTrace) {
            // Recorded at the length and with the bytes it was queued with, unlike in Read, which
            // records the caller's buffer.
            trace.push_back(
                {WireEvent::In, device->path,
                 std::vector<uint8_t>(reply.data(),
                                      reply.data() + device->replyLengths[device->replyHead])});
        }
        device->replyHead = (device->replyHead + 1) % SimDevice::kReplyQueue;
    }
    m_lastError = 0;
    return dropped;
}

void SimulatedPlatform::Close(hid::Handle handle) {
    if (handle >= 0 && static_cast<size_t>(handle) < m_handles.size() && m_handles[handle].open) {
        // The slot is only marked closed, since removing it would shift the handles after it.
        // Replies still queued belong to the device, so the next open for reading finds them. A
        // second Close of the same handle fails with EBADF and is not counted.
        m_handles[handle].open = false;
        ++closes;
        m_lastError = 0;
        return;
    }
    m_lastError = EBADF;
}

std::string SimulatedPlatform::ErrorText(int code) const {
    // These two transport codes are tested first, as their texts come from the transport's own
    // headers and not from strerror.
    if (code == hid::kShortReportError) {
        return std::string(hid::kShortReportText) + "\r\n";
    }
    if (code == hid::kUnaskedReportError) {
        return std::string(hid::kUnaskedReportText) + "\r\n";
    }
    return std::string(std::strerror(code)) + "\r\n";  // system texts end in a line break
}

void SimulatedPlatform::Pause(int /*millis*/) {
    ++timeoutsWaited;
}

hid::OpenRefusal SimulatedPlatform::ClassifyOpenError(int code) const {
    if (code == EACCES || code == EPERM) {
        return hid::OpenRefusal::NoRights;
    }
    // This is the code a device's claim returns while another program holds the PIC file. Its EIO,
    // for a file that cannot be read, falls through to Other.
    if (code == EWOULDBLOCK) {
        return hid::OpenRefusal::InUse;
    }
    return hid::OpenRefusal::Other;
}

std::string SimulatedPlatform::NoRightsAdvice(hid::Language language) const {
    return language == hid::Language::French ? tavlo::PermissionHintFrench()
                                             : tavlo::PermissionHint();
}

}  // namespace tavlo::sim
