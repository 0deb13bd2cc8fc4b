/*
 * Gives the benchmarks an allocation count, a temporary device tree and a board that answers over
 * a pseudo-terminal. Replacing the global operator new makes the count process-wide, so it
 * includes what the board's own thread allocates; callers subtract a reading taken before their
 * loop. A PtyBoard links its slave at a path whose directory must already exist, so the tree is
 * built first. Its thread then serves reports from construction until the destructor stops it.
 */
#include "bench_support.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <new>

namespace {
std::atomic<size_t> g_allocations{0};
}

// The default array and nothrow forms end up here too, so they are counted; over-aligned
// allocations are not. Zero bytes become one because malloc(0) may return null, which would be
// taken for a failure.
void* operator new(size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* block = std::malloc(size ? size : 1)) {
        return block;
    }
    throw std::bad_alloc();
}
// Has to stay paired with the malloc above.
void operator delete(void* block) noexcept {
    std::free(block);
}
void operator delete(void* block, size_t) noexcept {
    std::free(block);
}

namespace tavlo::bench {

size_t Allocations() {
    return g_allocations.load(std::memory_order_relaxed);
}

namespace fs = std::filesystem;

TempTree::TempTree() {
    std::string pattern = (fs::temp_directory_path() / "tavlo-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        std::abort();
    }
    m_root = pattern;
    fs::create_directories(m_root / "dev");
}

TempTree::~TempTree() {
    // The error_code form keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    fs::remove_all(m_root, ignored);
}

void TempTree::AddInterface(int n, uint16_t vendor, uint16_t product) {
    static const uint8_t kVendor64[] = {0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x15, 0x00,
                                        0x26, 0xFF, 0x00, 0x75, 0x08, 0x95, 0x40, 0x09, 0x01,
                                        0x81, 0x02, 0x95, 0x40, 0x09, 0x01, 0x91, 0x02, 0xC0};
    const fs::path device = m_root / "sys/class/hidraw" / ("hidraw" + std::to_string(n)) / "device";
    fs::create_directories(device);
    char line[64];
    // Vendor 0x1000 and product 1 give "HID_ID=0003:00001000:00000001".
    std::snprintf(line, sizeof line, "HID_ID=0003:%08X:%08X\n", vendor, product);
    std::ofstream(device / "uevent") << "DRIVER=hid-generic\n" << line << "HID_NAME=Bench\n";
    std::ofstream(device / "report_descriptor", std::ios::binary)
        .write(reinterpret_cast<const char*>(kVendor64), sizeof kVendor64);
}

PtyBoard::PtyBoard(const std::string& nodePath, uint16_t inputLength, uint16_t outputLength)
    : m_board(inputLength, outputLength) {
    m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    // The slave can't be opened until it has been granted and unlocked.
    if (m_master < 0 || ::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0) {
        std::perror("posix_openpt");
        std::abort();
    }
    m_slavePath = ::ptsname(m_master);
    // Raw mode for good, set through a slave descriptor kept only for that.
    const int slave = ::open(m_slavePath.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    // Without raw mode the terminal would echo, translate control bytes and hold input until a
    // line end, spoiling binary reports.
    termios raw{};
    ::tcgetattr(slave, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(slave, TCSANOW, &raw);
    fs::create_symlink(m_slavePath, nodePath);
    // Made before the thread starts, since Serve polls its read end.
    if (::pipe(m_stop) != 0) {
        std::abort();
    }
    // The thread holds the slave open until Serve returns: on Linux, reading the master fails once
    // the last slave is closed, which would end the service between two openings.
    m_thread = std::thread([this, slave] {
        Serve();
        ::close(slave);
    });
}

PtyBoard::~PtyBoard() {
    const char stop = 1;
    (void)!::write(m_stop[1], &stop, 1);
    // The byte wakes the poll; the descriptors are closed only after the join, as the thread uses
    // them until then.
    m_thread.join();
    ::close(m_stop[0]);
    ::close(m_stop[1]);
    ::close(m_master);
}

int PtyBoard::OpenSlave(int flags) const {
    return ::open(m_slavePath.c_str(), flags | O_NOCTTY | O_CLOEXEC);
}

void PtyBoard::Serve() {
    std::vector<uint8_t> report(m_board.OutputLength());
    size_t got = 0;
    for (;;) {
        pollfd watch[2] = {{m_master, POLLIN, 0}, {m_stop[0], POLLIN, 0}};
        if (::poll(watch, 2, -1) < 0 || (watch[1].revents & POLLIN)) {
            return;
        }
        // Asks only for what the current report lacks, so two reports never mix: with 40 of 65
        // bytes in, it reads at most 25.
        const ssize_t n = ::read(m_master, report.data() + got, report.size() - got);
        if (n <= 0) {
            return;
        }
        got += static_cast<size_t>(n);
        if (got < report.size()) {
            continue;
        }
        got = 0;
        // A null reply means the board has nothing to send, and the loop waits for the next
        // report.
        if (const std::vector<uint8_t>* reply = m_board.Answer(report.data(), report.size())) {
            (void)!::write(m_master, reply->data() + 1, reply->size() - 1);
        }
    }
}

}  // namespace tavlo::bench
