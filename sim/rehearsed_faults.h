#pragma once
// The failures a script must handle, played on cue by the simulated desk
// (tavlo-cli --simulate-fault=KIND), so that they can be rehearsed without
// breaking a real board.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pic/hex_image.h"
#include "sim/board.h"
#include "sim/simulated_platform.h"

namespace tavlo::sim {

enum class RehearsedFault {
    Silent,        // the board never replies
    NoReply,       // the board never replies, and each reply is awaited the whole time-out
    Busy,          // the machine always reports busy
    RefuseRecord,  // the boot loader refuses the second record
    Mismatch,      // one word is programmed wrong, so a verify fails
    Unplug,        // the board vanishes in the middle of the run
    Slow,          // every reply takes as long as over a real board's USB link
    NoBoard,       // no board on the desk
    TwoBoards,     // a second board on the desk
    ShortReports,  // a board whose reports are too short for any command
    LateReply,     // the first reply comes after the time-out
    ExtraReply,    // one reply comes twice
    ShortReplies,  // replies shorter than the reports the board announces
};

struct RehearsedFaultInfo {
    RehearsedFault fault;
    const char* name;  // as typed after --simulate-fault=
    const char* what;  // one line for --help and the manual
};

// Every fault, in the order the help lists them.
const std::vector<RehearsedFaultInfo>& RehearsedFaults();
std::optional<RehearsedFault> ParseRehearsedFault(std::string_view name);

// Sets the fault up on the demo desk before the run begins; `jumper` is the
// position the run needs (it sets when an unplug comes), `programmed` the image
// the run will program, when it programs one (it sets which record is refused).
void ApplyRehearsedFault(SimulatedPlatform& platform, RehearsedFault fault, Jumper jumper,
                         const HexImage* programmed = nullptr);

}  // namespace tavlo::sim
