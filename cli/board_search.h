#pragma once
// Finding the board a run uses: the boards that match --device (a path in any
// spelling, or a serial number), the wait for one to appear, and attaching the
// one found, with the cause told when it cannot be used.

#include <cstdint>
#include <string>
#include <vector>

#include "transport/transport.h"

namespace tavlo::cli {

// Boards that match the selection (path or serial), or all of them without one.
std::vector<BoardListing> MatchingBoards(const std::string& device);
// Waits up to `seconds` for at least one board that matches.
std::vector<BoardListing> WaitForBoards(const std::string& device, uint64_t seconds);
// One board as `list` prints it.
std::string BoardLine(const BoardListing& board);

// Finds the one board to use within `waitSeconds` and attaches it; an exit code
// with its message when there is none, several, or it cannot be opened.
int AttachBoard(const std::string& device, uint64_t waitSeconds);

}  // namespace tavlo::cli
