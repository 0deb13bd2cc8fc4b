/*
 * Exercises the simulated HID platform through its open, read, write and close calls, as the
 * transport would use it. The tests cover how handle numbers are reused, how a reply shorter than
 * the host's report length is refused, and how boards are looked up by path among other devices.
 */
#include "sim/simulated_platform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace tavlo::sim {
namespace {

// A closed handle's slot goes to the next open, lowest first, as a file
// descriptor does: a program that connects and disconnects for hours must not
// grow the table.
TEST(SimulatedPlatformHandles, ClosedSlotsAreTakenAgain) {
    SimulatedPlatform platform;
    platform.AddBoard("/dev/board");
    const hid::Handle a = platform.Open("/dev/board", hid::Access::Query);
    const hid::Handle b = platform.Open("/dev/board", hid::Access::Write);
    ASSERT_EQ(a, 0);
    ASSERT_EQ(b, 1);
    platform.Close(a);
    EXPECT_EQ(platform.Open("/dev/board", hid::Access::Read), a);
    // Handle 0 was just taken again and 1 is still open, so the lowest free slot is 2.
    EXPECT_EQ(platform.Open("/dev/board", hid::Access::Query), 2);
    platform.Close(b);

    hid::Handle highest = 0;
    for (int cycle = 0; cycle < 10000; ++cycle) {
        const hid::Handle query = platform.Open("/dev/board", hid::Access::Query);
        const hid::Handle write = platform.Open("/dev/board", hid::Access::Write);
        const hid::Handle read = platform.Open("/dev/board", hid::Access::Read);
        // With 0 and 2 held open, a cycle gets 1, 3 and 4. A slot that leaked on close would push
        // this maximum up.
        highest = std::max({highest, query, write, read});
        platform.Close(query);
        platform.Close(write);
        platform.Close(read);
    }
    EXPECT_EQ(highest, 4);  // 0 and 2 stay open
}

TEST(SimulatedPlatformRead, ShortReportIsRefusedAsTheRealBackendsDo) {
    SimulatedPlatform platform;
    SimDevice& device = platform.AddBoard("/dev/board", 65, 65);
    device.board->SetReportLengths(9, 65);  // the board sends 9 bytes; the host reads 65
    const hid::Handle write = platform.Open("/dev/board", hid::Access::Write);
    const hid::Handle read = platform.Open("/dev/board", hid::Access::Read);

    std::vector<uint8_t> status(65, 0);
    status[1] = 0x73;
    ASSERT_TRUE(platform.Write(write, status.data(), status.size()));
    // The buffer is longer than the 65 bytes asked for and filled with a marker, so a refused read
    // that copied anything, even past the end, would show.
    std::vector<uint8_t> buffer(70, 0xAA);
    ASSERT_EQ(platform.Read(read, buffer.data(), 65, 0), hid::WaitResult::Failed);
    EXPECT_EQ(platform.LastError(), hid::kShortReportError);
    EXPECT_TRUE(std::all_of(buffer.begin(), buffer.end(), [](uint8_t b) { return b == 0xAA; }));
    // Taken off: the next read finds nothing.
    EXPECT_EQ(platform.Read(read, buffer.data(), 65, 0), hid::WaitResult::Timeout);
}

TEST(SimulatedPlatformBoards, FoundByTheirPath) {
    SimulatedPlatform platform;
    EXPECT_EQ(platform.FirstBoard(), nullptr);
    // The keyboard is added before the boards, so the first board has to be found by skipping a
    // device that has none.
    platform.AddDevice("/dev/keyboard", 0x04F2, 0x0833);
    SimDevice& first = platform.AddBoard("/dev/board0");
    SimDevice& second = platform.AddBoard("/dev/board1");

    EXPECT_EQ(platform.BoardAt("/dev/board1"), second.board.get());
    EXPECT_EQ(platform.BoardAt("/dev/board0"), first.board.get());
    EXPECT_EQ(platform.BoardAt("/dev/keyboard"), nullptr);
    EXPECT_EQ(platform.BoardAt(""), nullptr);
    EXPECT_EQ(platform.FirstBoard(), first.board.get());
}

}  // namespace
}  // namespace tavlo::sim
