#pragma once
// A set of HID interfaces, zero or more of them simulated boards, behind the same
// platform interface as the real backend. Answers at once: a report that will
// never come is a time-out reported immediately, so no test waits. Keeps a wire
// trace of every report written and read, in order, and plays scripted faults.

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/board_ids.h"
#include "sim/board.h"
#include "transport/hid_platform.h"

namespace tavlo::sim {

// Faults a device plays on cue. Error codes are errno values.
struct Faults {
    int queryOpenError = 0;  // the query open fails with this code
    int writeOpenError = 0;
    int readOpenError = 0;
    int attributesError = 0;
    int descriptorError = 0;
    int writeError = 0;       // with failWriteAt: the write that fails, and its code
    int failWriteAt = -1;     // index among this device's writes (0-based); -1: never
    bool silent = false;      // never answers a read
    int vanishAtReport = -1;  // the n-th report (writes and reads, 0-based) finds it gone
    int vanishAtRead = -1;    // the n-th read (0-based) finds it gone: a reply that never comes
    // The n-th reply (0-based) comes late: after the read waiting for it has
    // timed out, where the next open or exchange finds it. -1: never.
    int lateReplyAt = -1;
    int extraReplyAt = -1;  // the n-th reply (0-based) comes twice; -1: never
    // The n-th reply (0-based) comes twice, and the reader runs ahead of the
    // board from there on: each later reply, the copy first, reaches the reader
    // only once the next request has reached the board, or when the reader
    // listens a while for stale reports (DropPending with a settle time). -1: never.
    int laggingExtraReplyAt = -1;
    size_t shortReplyBytes = 0;  // every reply cut to this many bytes; 0: whole
};

struct WireEvent {
    enum Direction { Out, In } direction;
    std::string path;
    std::vector<uint8_t> bytes;
};

struct SimDevice {
    std::string path;
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    uint16_t inputLength = 65;
    uint16_t outputLength = 65;
    std::string serialNumber;  // empty: the device announces none
    std::string productName;
    std::unique_ptr<Board> board;  // null for devices that are not boards
    Faults faults;
    bool present = true;  // listed by ListInterfaces
    // Asked when the device is opened for writing, which takes it for the run
    // (as the real backend locks the node): an errno refuses the open.
    std::function<int()> claim;
    bool vanished = false;
    int reportsSeen = 0;
    int writesSeen = 0;
    int readsSeen = 0;
    int repliesMade = 0;
    std::vector<uint8_t> lateReply;  // held back by faults.lateReplyAt
    bool lateReplyHeld = false;
    std::vector<uint8_t> laggingReply;  // held back by faults.laggingExtraReplyAt
    bool laggingReplyHeld = false;
    // Replies not read yet, oldest first: a small ring, as a device's input queue
    // is bounded; the oldest is dropped when it is full. Allocates nothing.
    static constexpr size_t kReplyQueue = 8;
    std::array<std::array<uint8_t, 256>, kReplyQueue> replies{};
    std::array<size_t, kReplyQueue> replyLengths{};
    size_t replyHead = 0;
    size_t replyCount = 0;
    void QueueReply(const std::vector<uint8_t>& reply);
};

struct OpenRecord {
    std::string path;
    hid::Access access;
};

class SimulatedPlatform : public hid::Platform {
public:
    // Adds a device that is not a board.
    SimDevice& AddDevice(const std::string& path, uint16_t vendorId, uint16_t productId);
    // Adds a board (vendor 0x03EB, product 0x201D) with its reports' lengths.
    SimDevice& AddBoard(const std::string& path = "/dev/hidraw-sim0", uint16_t inputLength = 65,
                        uint16_t outputLength = 65);
    SimDevice* Find(const std::string& path);
    // The board at `path`; null when no board is there (an empty path included).
    Board* BoardAt(const std::string& path);
    // The first board added, null when there is none.
    Board* FirstBoard();

    std::vector<WireEvent> trace;
    bool recordTrace = true;  // the benchmarks turn it off: it allocates per report
    std::vector<OpenRecord> opens;
    int closes = 0;
    int listError = 0;       // ListInterfaces fails with this code
    int releaseError = 0;    // ReleaseInterfaceList leaves this code
    int timeoutsWaited = 0;  // reads that ended in a time-out, and pauses in their place

    // A virtual full-speed USB link: one 1 ms frame per report in either
    // direction. Off by default; the benchmarks turn it on to know the floor.
    bool usbClock = false;
    int64_t usbMicros = 0;
    // Each reply waited for this long in real time (0: at once), as over a real
    // board's USB link, so that a run lasts long enough to be stopped halfway.
    int replyDelayMs = 0;
    // A reply that does not come is awaited for the whole time-out in real time,
    // as from a real board (off: over at once), and a stop (wait_stop.h) ends
    // the wait as it ends a real one.
    bool realTimeouts = false;

    // Only the output reports written to a path (empty: to any board), in order.
    std::vector<std::vector<uint8_t>> Written(const std::string& path = "") const;
    void ClearTrace() { trace.clear(); }

    // hid::Platform
    bool ListInterfaces(std::vector<std::string>& paths) override;
    void ReleaseInterfaceList() override;
    hid::Handle Open(const std::string& path, hid::Access access) override;
    bool GetAttributes(hid::Handle handle, hid::Attributes& out) override;
    bool GetStrings(hid::Handle handle, hid::DeviceStrings& out) override;
    // The lengths the device was added with, or NoDescription with
    // faults.descriptorError.
    hid::LengthsResult GetReportLengths(hid::Handle handle, hid::ReportLengths& out) override;
    bool Write(hid::Handle handle, const uint8_t* report, size_t length) override;
    // A reply shorter than the read fails with hid::kShortReportError, as a
    // real backend's does.
    hid::WaitResult Read(hid::Handle handle, uint8_t* report, size_t length,
                         int timeoutMs) override;
    // Drops the replies queued now, recorded in the trace; takes no time.
    int DropPending(hid::Handle handle, size_t length, int settleMs) override;
    // Simulated time: counted as a time-out waited, over at once.
    void Pause(int millis) override;
    void Close(hid::Handle handle) override;
    int LastError() const override { return m_lastError; }
    std::string ErrorText(int code) const override;
    // The codes of a Linux board, with its advice: EACCES and EPERM no rights,
    // EWOULDBLOCK (a simulated file another program holds) in use.
    hid::OpenRefusal ClassifyOpenError(int code) const override;
    std::string NoRightsAdvice(hid::Language language) const override;

private:
    struct OpenHandle {
        SimDevice* device = nullptr;
        hid::Access access = hid::Access::Query;
        bool open = false;
    };
    SimDevice* DeviceOf(hid::Handle handle, hid::Access* access = nullptr);
    // Open handles, indexed by handle. A closed slot is taken again by the next
    // open, lowest first, as file descriptors are: connect cycles do not grow it.
    bool Vanishes(SimDevice& device);

    std::deque<SimDevice> m_devices;
    std::vector<OpenHandle> m_handles;
    std::vector<uint8_t> m_cut;  // a reply cut short by faults.shortReplyBytes
    int m_lastError = 0;
};

}  // namespace tavlo::sim
