/*
 * Assembles the simulated desk from fixed devices, paths and serial numbers; each call to a Make
 * function builds a fresh object that the caller owns.
 */
#include "sim/demo_platform.h"

namespace tavlo::sim {

std::unique_ptr<Board> MakeDemoBoard() {
    auto board = std::make_unique<Board>();
    // Status polls after a cut answer 3, 2, 1, then 0.
    board->busyPollsAfterCut = 3;  // the machine takes a few polls to finish a cut
    board->statusTail = {0x05, 0x3C, 0x00, 0x00, 0x00, 0x01, 0x00};
    return board;
}

std::unique_ptr<SimulatedPlatform> MakeDemoPlatform() {
    auto platform = std::make_unique<SimulatedPlatform>();
    platform->AddDevice(kDemoReceiverPath, 0x046D, 0xC52B);
    platform->AddDevice(kDemoKeyboardPath, 0x04F2, 0x0833);
    SimDevice& board = platform->AddBoard(kDemoBoardPath);
    board.serialNumber = "KT-0001";
    board.productName = "KOTAR interface";
    // Replaces the device's board with the demo model; the second board keeps the one AddBoard
    // gives it.
    board.board = MakeDemoBoard();
    return platform;
}

SimDevice& AddSecondDemoBoard(SimulatedPlatform& platform) {
    SimDevice& second = platform.AddBoard(kSecondBoardPath);
    second.serialNumber = "KT-0002";
    second.productName = "KOTAR interface";
    return second;
}

}  // namespace tavlo::sim
