/*
 * Turns a --device selection into one attached board, or into an exit code with a message.
 * AttachBoard drives the rest: WaitForBoards polls MatchingBoards until a board appears, the time
 * is up or a stop signal comes, and a single match is then selected by its path and opened through
 * the transport. The selection, the attach failure and the report lengths are state of the
 * transport, shared with the whole program, so the failure text must be built right after the
 * failed attempt.
 */
#include "cli/board_search.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "base/file_io.h"
#include "cli/cli_text.h"
#include "cli/interrupt.h"
#include "cli/messages.h"

namespace tavlo::cli {
namespace {

// The system's text for an error code, without its line break.
std::string SystemText(int code) {
    std::string text = InstalledPlatform()->ErrorText(code);
    // A text ending in "\r\n" takes two turns; the empty test comes first because back() needs at
    // least one character.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.pop_back();
    }
    return text;
}

// Why the board at `path` was not attached, in English, naming the cause.
std::string AttachFailureText(const std::string& path) {
    const AttachFailure& failure = LastAttachFailure();
    const std::string board = "the board at " + path;
    // Code 0 means the system gave no error, so the message then ends without a reason.
    const std::string reason = failure.code != 0 ? ": " + SystemText(failure.code) : "";
    switch (failure.refusal) {
        case AttachRefusal::InUse:
            return board + " is in use by another program";
        case AttachRefusal::CannotOpen:
            return CannotOpenText(*InstalledPlatform(), board, failure.code);
        case AttachRefusal::Unreadable:
            return "cannot read the report descriptor of " + board + reason;
        // Both cases share one sentence with the lengths announced, input first, and differ only
        // in the reason given after them.
        case AttachRefusal::TooShort:
        case AttachRefusal::TooLong:
            return board + " announces reports of " +
                   std::to_string(hidCaps.InputReportByteLength) + " / " +
                   std::to_string(hidCaps.OutputReportByteLength) + " bytes, " +
                   (failure.refusal == AttachRefusal::TooShort
                        ? "too short to carry a command"
                        : "beyond the " + std::to_string(kReportBufferSize) +
                              " this program exchanges") +
                   ": not used";
        case AttachRefusal::None:
            break;
    }
    return board + " could not be opened";
}

}  // namespace

std::vector<BoardListing> MatchingBoards(const std::string& device) {
    std::vector<BoardListing> boards = ListBoards();
    if (device.empty()) {
        return boards;
    }
    // The window's rule: one device, one spelling.
    const DeviceSelection selection(device);
    // The boards are moved out of the local list, which is not used again. A board matches by path
    // or by serial number, so one selection can match several; AttachBoard deals with that.
    std::vector<BoardListing> matching;
    for (BoardListing& board : boards) {
        if (selection.NamesPath(board.path) || selection.NamesSerialNumber(board.serialNumber)) {
            matching.push_back(std::move(board));
        }
    }
    return matching;
}

std::string BoardLine(const BoardListing& board) {
    return FormatBoardLine(board.path, board.serialNumber, board.productName, board.lengths.input,
                           board.lengths.output);
}

std::vector<BoardListing> WaitForBoards(const std::string& device, uint64_t seconds) {
    // A steady clock keeps the wait right when the system's time is changed meanwhile.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    bool told = false;
    for (;;) {
        std::vector<BoardListing> boards = MatchingBoards(device);
        // Tested after the search, so even a wait of 0 seconds looks once. The result is empty
        // when the time ran out or a signal came: the caller must ask StopSignal() to tell the two
        // apart.
        if (!boards.empty() || std::chrono::steady_clock::now() >= deadline || StopSignal() != 0) {
            return boards;
        }
        // Said once, to an operator at a terminal: a script knows what it asked for.
        if (!told && IsTerminal(stderr)) {
            PrintTo(stderr,
                    "%s: waiting up to %llu s for the board: check the USB cable and, "
                    "for read/erase/write/verify, the jumper in programming position\n",
                    kProgram, static_cast<unsigned long long>(seconds));
            told = true;
        }
        // The pause spares the system constant listing, and bounds the delay before a new board or
        // a stop is noticed to about 100 ms plus one search.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

int AttachBoard(const std::string& device, uint64_t waitSeconds) {
    const std::vector<BoardListing> boards = WaitForBoards(device, waitSeconds);
    // Comes before the plain "no board" answer, which would otherwise hide the interruption.
    // SIGINT, number 2, gives 130.
    if (boards.empty() && StopSignal() != 0) {
        Error("interrupted while waiting for the board: nothing was sent");
        return 128 + StopSignal();
    }
    if (boards.empty()) {
        Error(device.empty() ? "no board" : "no board matches --device " + Shown(device));
        return kExitNoBoard;
    }
    // It never picks one of several by itself: a command such as write would then change a PIC the
    // operator did not mean.
    if (boards.size() > 1) {
        std::string text = "several boards present; choose one with --device PATH|SERIAL:";
        for (const BoardListing& board : boards) {
            text += "\n  " + BoardLine(board);
            // Takes off the line break that ends BoardLine's text, since each entry already starts
            // with its own.
            text.pop_back();
        }
        Error(text);
        return kExitNoBoard;
    }
    const BoardListing& board = boards.front();
    // The listing already tells the lengths, so a board whose reports exceed the buffer is refused
    // before it is selected or opened.
    if (board.lengths.input > kReportBufferSize || board.lengths.output > kReportBufferSize) {
        Error(board.path + " announces reports of " + std::to_string(board.lengths.input) + " / " +
              std::to_string(board.lengths.output) + " bytes, beyond the " +
              std::to_string(kReportBufferSize) + " this program exchanges: not used");
        return kExitNoBoard;
    }
    // Selects by the path found, not by what the user typed, so that LocateDevice looks for this
    // very board.
    SelectDevice(board.path);
    if (!LocateDevice()) {
        Error(AttachFailureText(board.path));
        return kExitNoBoard;
    }
    return kExitDone;
}

}  // namespace tavlo::cli
