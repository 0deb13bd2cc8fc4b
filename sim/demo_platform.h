#pragma once
// The simulated desk both front ends run against with --simulate: a few ordinary
// HID devices and one board.

#include <memory>

#include "sim/simulated_platform.h"

namespace tavlo::sim {

// The board's path on the demo platform.
inline constexpr const char* kDemoBoardPath = "/dev/hidraw2";
// Where a second board appears, for runs that try the choice between two.
inline constexpr const char* kSecondBoardPath = "/dev/hidraw3";

// The desk's board as its firmware and boot loader answer: the model that
// --simulate and the virtual board (tools/virtual-board) both serve.
std::unique_ptr<Board> MakeDemoBoard();

// A platform with a few ordinary HID devices and one board, as a desk might have.
std::unique_ptr<SimulatedPlatform> MakeDemoPlatform();

// A second board on the desk, with its own serial number.
SimDevice& AddSecondDemoBoard(SimulatedPlatform& platform);

}  // namespace tavlo::sim
