#pragma once
// What the benchmarks share: an allocation counter, a temporary sysfs-like tree,
// and a simulated board answering on the far end of a pseudo-terminal.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "base/message_box.h"
#include "sim/board.h"

namespace tavlo::bench {

// Allocations made since the process started (counted by the global operator new).
size_t Allocations();

// Answers every box with OK, showing nothing.
class SilentBoxes : public MessageBoxService {
public:
    BoxAnswer ShowBox(const BoxRequest&) override { return BoxAnswer::Ok; }
};

class TempTree {
public:
    TempTree();
    ~TempTree();
    std::string Sysfs() const { return (m_root / "sys").string(); }
    std::string Dev() const { return (m_root / "dev").string(); }
    // hidrawN with its uevent ids and a vendor-defined 64-byte in/out descriptor.
    void AddInterface(int n, uint16_t vendor, uint16_t product);

private:
    std::filesystem::path m_root;
};

// A pseudo-terminal whose slave is linked as a device node; a thread on the
// master plays the board: it takes `outputLength`-byte reports and answers with
// the reply's body (without the report id byte, as hidraw hands it over).
class PtyBoard {
public:
    PtyBoard(const std::string& nodePath, uint16_t inputLength, uint16_t outputLength);
    ~PtyBoard();
    sim::Board& GetBoard() { return m_board; }
    // The slave opened directly, for the bare round trip.
    int OpenSlave(int flags) const;

private:
    void Serve();
    sim::Board m_board;
    int m_master = -1;
    int m_stop[2] = {-1, -1};
    std::string m_slavePath;
    std::thread m_thread;
};

}  // namespace tavlo::bench
