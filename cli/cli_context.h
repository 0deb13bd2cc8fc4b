#pragma once
// What every tavlo-cli command shares for one run: the global options and the
// settings checked from them, the board (real or simulated) it runs on, the
// JSON document it builds, and how an operation's outcome is told to the
// operator. Its parts live in their own files (option_checks, session), as
// does what the commands use beside it (board_search, hex_loading,
// json_output, progress_host, messages).

#include <chrono>
#include <functional>
#include <nlohmann/json.hpp>

#include "cli/cli_text.h"
#include "cli/option_checks.h"
#include "cli/session.h"

namespace tavlo {
struct HexImage;
}
namespace tavlo::ops {
struct Result;
}

namespace tavlo::cli {

class Context {
public:
    GlobalOptions options;
    Settings settings;
    Session session;
    int exitCode = kExitDone;  // what the command's callback ended with
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    // With --json: the document a command that succeeds prints, and what a
    // failure adds to its error object (the refused record, ...).
    nlohmann::json result;
    nlohmann::json errorDetails = nlohmann::json::object();

    // Starts the checks with the global numbers, which come first.
    NumberChecks StartChecks();
    // Adds the conflicts between options, prints every error and settles the
    // settings; false when the command must not run.
    bool FinishChecks(NumberChecks& checks);

    // The platform for this run (the simulated desk with --simulate, set up for
    // a command that needs the jumper in `jumper` position and programs
    // `programmed`, if it programs anything), installed.
    int OpenPlatform(Jumper jumper, const HexImage* programmed = nullptr);
    // Opens the platform, attaches the one board, sets the simulated jumper, runs
    // `command`, and keeps the simulated PIC when the run changed it.
    int RunOnBoard(Jumper jumper, const std::function<int()>& command,
                   const HexImage* programmed = nullptr);

    // The exit code for a board operation's result, with its message.
    // `interrupted` says what a run stopped by a signal leaves behind ("the PIC
    // is incomplete; write it again").
    int ReportOutcome(const ops::Result& result, Jumper jumper, const char* interrupted = "") const;
    // The operator presses RESET on the board; with no terminal to answer on, or
    // with --yes or the simulated board, nobody is waited for.
    // `leaves` says what the run has done when it stops there ("nothing was
    // sent"); kExitDone, kExitNoAnswer at end of input, 128+N for a signal.
    int OperatorStep(const char* text, const char* leaves) const;
    // Each boot-loader command starts as Read PIC does: the preamble, then RESET.
    // `leaves` as OperatorStep takes it.
    int StartBootLoader(const char* leaves = "nothing was sent") const;
    // A board whose reports cannot carry the machine's commands
    // (ops::ReportsFitMachine) is refused as the PIC commands refuse it (exit 3,
    // nothing sent).
    int RefuseShortMachineReports() const;
    // A stop asked before the next step: says so with what the run leaves, 128+N.
    int Interrupted(const char* leaves) const;
};

}  // namespace tavlo::cli
