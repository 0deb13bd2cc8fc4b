#pragma once
// The simulated desk both front ends run against with --simulate: a few ordinary
// HID devices and one board.

#include <memory>

#include "sim/simulated_platform.h"

namespace tavlo::sim {

// The desk's devices at the paths the system's own backend would list them
// under, so that --simulate shows and takes the paths a technician sees with a
// real board: hidraw nodes on Linux; on Windows, HID interface paths in the
// lower case the Win32 backend gives them, each with an instance part of its own.
#ifdef _WIN32
// The board's path on the demo platform.
inline constexpr const char* kDemoBoardPath =
    "\\\\?\\hid#vid_03eb&pid_201d#7&1a2b3c4d&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030}";
// Where a second board appears, for runs that try the choice between two.
inline constexpr const char* kSecondBoardPath =
    "\\\\?\\hid#vid_03eb&pid_201d#7&2f6e9a81&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030}";
// The ordinary devices: a wireless receiver and a keyboard.
inline constexpr const char* kDemoReceiverPath =
    "\\\\?\\hid#vid_046d&pid_c52b&mi_00#8&3b5c7d19&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030}";
inline constexpr const char* kDemoKeyboardPath =
    "\\\\?\\hid#vid_04f2&pid_0833&mi_00#7&0c4e2a6b&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030}";
#else
inline constexpr const char* kDemoBoardPath = "/dev/hidraw2";
inline constexpr const char* kSecondBoardPath = "/dev/hidraw3";
inline constexpr const char* kDemoReceiverPath = "/dev/hidraw0";
inline constexpr const char* kDemoKeyboardPath = "/dev/hidraw1";
#endif

// The desk's board as its firmware and boot loader answer: the model that
// --simulate and the virtual board (tools/virtual-board) both serve.
std::unique_ptr<Board> MakeDemoBoard();

// A platform with a few ordinary HID devices and one board, as a desk might have.
std::unique_ptr<SimulatedPlatform> MakeDemoPlatform();

// A second board on the desk, with its own serial number.
SimDevice& AddSecondDemoBoard(SimulatedPlatform& platform);

}  // namespace tavlo::sim
