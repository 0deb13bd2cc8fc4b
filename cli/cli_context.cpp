/*
 * Carries a command from its parsed options to its exit code. StartChecks and FinishChecks turn
 * the options into settings and must succeed before a platform is opened, since OpenPlatform
 * relies on them. RunOnBoard then opens the platform, attaches one board, runs the command and
 * saves the simulated PIC; the command calls back for the steps it shares with others, such as the
 * boot loader's start and the wording of results. Stop signals are polled between steps and end
 * the run with 128 plus the signal's number, apart from the codes for failures.
 */
#include "cli/cli_context.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "base/file_io.h"
#include "cli/board_search.h"
#include "cli/interrupt.h"
#include "cli/messages.h"
#include "cli/progress_host.h"
#include "cli/prompt.h"
#include "cli/trace_platform.h"
#include "ops/machine_ops.h"
#include "ops/pic_ops.h"
#include "sim/demo_platform.h"
#include "transport/system_platform.h"

namespace tavlo::cli {
namespace {

const char* JumperName(Jumper jumper) {
    return jumper == Jumper::Normal ? "normal" : "programming";
}

}  // namespace

// Writes the two numbers into the settings at once, yet they count only if FinishChecks accepts
// the run. The wait goes from 0 to a day and may be 0, a single look; the time-out goes from 1 ms
// to an hour.
NumberChecks Context::StartChecks() {
    NumberChecks checks;
    settings.waitSeconds = checks("--wait", options.wait, false, 0, 86400);
    settings.timeoutMs = checks("--timeout", options.timeout, false, 1, 3600000);
    return checks;
}

bool Context::FinishChecks(NumberChecks& checks) {
    if (options.progress && options.noProgress) {
        checks.errors.push_back("--progress and --no-progress exclude each other");
    }
    if (options.simulate->count() > 0 && options.simulateFile == "-") {
        // The simulated PIC is kept in a file that is read and written back:
        // standard output can be neither.
        checks.errors.push_back(
            "--simulate=-: the simulated PIC needs a file it can read and save, not standard "
            "output");
    }
    // An unknown name is reported with the names that exist, and a known one still needs
    // --simulate. Only one of the two errors is given for a fault.
    if (!options.fault.empty()) {
        settings.fault = sim::ParseRehearsedFault(options.fault);
        if (!settings.fault) {
            std::string kinds;
            for (const sim::RehearsedFaultInfo& info : sim::RehearsedFaults()) {
                kinds += (kinds.empty() ? "" : ", ") + std::string(info.name);
            }
            checks.errors.push_back("--simulate-fault: unknown fault '" + Shown(options.fault) +
                                    "' (one of " + kinds + ")");
        } else if (options.simulate->count() == 0) {
            checks.errors.push_back("--simulate-fault needs --simulate");
        }
    }
    // Errors are gathered and printed together, so the user can correct them in one go. The
    // settings below stay untouched when there is one.
    if (!checks.errors.empty()) {
        for (const std::string& error : checks.errors) {
            Error(error);
        }
        return false;
    }
    settings.simulate = options.simulate->count() > 0;
    settings.quiet = options.quiet;
    // An explicit --progress wins even over --quiet or a redirected stderr; without it, progress
    // shows only on a terminal.
    settings.progress =
        options.progress || (!options.noProgress && !options.quiet && IsTerminal(stderr));
    // The simulated board stops at the RESET prompt as a real one does, for an
    // operator at a terminal to try it.
    settings.waitForOperator = !options.yes && IsTerminal(stdin);
    settings.json = options.json;
    settings.trace = options.trace;
    return true;
}

// Installs the platform only as the last step, so a failure on the way leaves none of this run's
// objects installed. The session owns what is installed here and must outlive its use.
int Context::OpenPlatform(Jumper jumper, const HexImage* programmed) {
    if (settings.simulate) {
        auto simulation = sim::MakeDemoPlatform();
        if (settings.fault) {
            sim::ApplyRehearsedFault(
                *simulation, *settings.fault,
                jumper == Jumper::Normal ? sim::Jumper::Normal : sim::Jumper::Programming,
                programmed);
        }
        // The plain pointer is taken before ownership moves to session.platform below; the move
        // leaves the object where it is, so the pointer stays good. It is also what tells
        // RunOnBoard that the board is simulated.
        session.simulated = simulation.get();
        if (!options.simulateFile.empty()) {
            session.picStore =
                std::make_unique<sim::SimulatedPicStore>(*simulation, options.simulateFile);
            std::string error;
            if (!session.picStore->Load(error)) {
                Error("simulated PIC: " + ShownIn(error, options.simulateFile));
                return kExitFileError;
            }
            HoldSecondSignal(true);
            // Held from here to the end of the run, as a real board is while
            // attached: another run on the same file would mix the two PICs.
            if (!session.picStore->Held()) {
                Error("the simulated board " + Shown(options.simulateFile) +
                      " is in use by another program");
                return kExitNoBoard;
            }
        }
        session.platform = std::move(simulation);
    } else {
        session.platform = hid::MakeSystemPlatform();
    }
    hid::Platform* platform = session.platform.get();
    // The trace stands in front of the platform and takes its place when installed, so the
    // exchanges pass through it; session.platform still owns the one underneath.
    if (settings.trace) {
        session.trace = std::make_unique<TracePlatform>(*platform, start);
        platform = session.trace.get();
    }
    InstallPlatform(platform);
    InstallMessageBoxService(&session.boxes);
    // The cast cannot overflow: StartChecks limits the value to 3600000.
    SetReadTimeoutMillis(static_cast<int>(settings.timeoutMs));
    return kExitDone;
}

// The early returns skip the save at the end: the command has not run by then, so it has changed
// nothing in the simulated PIC.
int Context::RunOnBoard(Jumper jumper, const std::function<int()>& command,
                        const HexImage* programmed) {
    if (const int code = OpenPlatform(jumper, programmed); code != kExitDone) {
        return code;
    }
    if (const int code = AttachBoard(options.device, settings.waitSeconds); code != kExitDone) {
        return code;
    }
    // Done after the attach because only then is the path of the board in use known. A real
    // board's jumper is the operator's to set.
    if (session.simulated) {
        if (sim::Board* board = session.simulated->BoardAt(AttachedDevicePath())) {
            board->jumper =
                jumper == Jumper::Normal ? sim::Jumper::Normal : sim::Jumper::Programming;
        }
    }
    // A stop while the board was looked for (--wait) ends the run before
    // anything is sent.
    int code = StopSignal() != 0 ? Interrupted("nothing was sent") : command();
    // The simulated PIC is saved only when something may have changed it, so a
    // refused or read-only run leaves its file as it was.
    if (session.picStore) {
        std::string error;
        if (!session.picStore->SaveIfChanged(error)) {
            // The board's work is done; only its record on disk failed: an
            // output error, not a transfer one.
            Error("simulated PIC: " + ShownIn(error, options.simulateFile) +
                  (code == kExitDone ? ": the run is done, its memory file is not saved" : ""));
            // A run that already failed keeps its own code, such as 130 after SIGINT, and only the
            // message tells of the file.
            if (code == kExitDone) {
                code = kExitFileError;
            }
        }
    }
    return code;
}

// Gives each outcome its message and exit code; a done operation prints nothing. `interrupted` is
// read through its first character, so it must not be null; the empty default adds nothing to the
// message.
int Context::ReportOutcome(const ops::Result& result, Jumper jumper,
                           const char* interrupted) const {
    switch (result.outcome) {
        case ops::Outcome::Done:
            return kExitDone;
        case ops::Outcome::NoBoard:
            Error("no board");
            return kExitNoBoard;
        case ops::Outcome::TransferFailed:
            // A stopped transfer counts as an interruption only when a signal is there to name;
            // otherwise it is reported below as a failed transfer.
            if (result.transfer.end == TransferEnd::Stopped && StopSignal() != 0) {
                Error(std::string("interrupted while waiting for the board's reply") +
                      (*interrupted ? std::string(": ") + interrupted : std::string()));
                return 128 + StopSignal();
            }
            if (result.transfer.end == TransferEnd::TimedOut) {
                Error("no reply from the board within the time-out (" +
                      std::to_string(settings.timeoutMs) + " ms): is the jumper in the " +
                      JumperName(jumper) + " position, or --timeout too short?");
            } else {
                // Code 0 means there is no system error to quote. Trailing line breaks are taken
                // off so that the message stays on one line.
                std::string reason =
                    result.transfer.code ? session.platform->ErrorText(result.transfer.code) : "";
                while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r')) {
                    reason.pop_back();
                }
                Error("transfer failed" + (reason.empty() ? std::string() : ": " + reason));
            }
            return kExitTransferFailed;
        case ops::Outcome::Refused: {
            char text[96];
            std::snprintf(text, sizeof text, "the boot loader refused a record: status 0x%04X",
                          static_cast<unsigned>(result.status));
            Error(text);
            return kExitRefused;
        }
        case ops::Outcome::Cancelled:
            // A cancellation without a signal has no number to return, so it falls to the general
            // text and the transfer exit code below.
            if (StopSignal() != 0) {
                // The count's unit without what the progress line adds to it:
                // "words", not "words programmed".
                const LastProgress progress = LastReportedProgress();
                const std::string unit = progress.unit;
                // In "words programmed" the space is at 5, which leaves "words". Without a space
                // find gives npos and the whole unit is kept; an empty unit is left out of the
                // message.
                const std::string noun = unit.substr(0, unit.find(' '));
                Error("interrupted after " + std::to_string(progress.done) + " of " +
                      std::to_string(progress.total) + (noun.empty() ? "" : " " + noun) +
                      (*interrupted ? std::string(": ") + interrupted : std::string()));
                return 128 + StopSignal();
            }
            Error(ops::OutcomeText(result.outcome));
            return kExitTransferFailed;
        case ops::Outcome::Busy:
            Error(ops::OutcomeText(result.outcome));
            return kExitTransferFailed;
        case ops::Outcome::ReportsTooShort:
            Error("the board's reports (" + std::to_string(hidCaps.InputReportByteLength) +
                  " bytes in, " + std::to_string(hidCaps.OutputReportByteLength) +
                  " out) are too short for this command: nothing was sent");
            return kExitTransferFailed;
    }
    // Each outcome above returns, so only a value outside the enumeration gets here, and it counts
    // as a failure.
    return kExitTransferFailed;
}

// A stop is looked for on entry, so a signal that came during the previous step ends the run
// without a prompt, even when nobody is to be waited for.
int Context::OperatorStep(const char* text, const char* leaves) const {
    if (StopSignal() != 0) {
        return Interrupted(leaves);
    }
    if (!settings.waitForOperator) {
        return kExitDone;
    }
    PromptAnswer answer = AskOperator(text);
#ifdef _WIN32
    // Ctrl-C ends the console read at once, and its handler sets the flag
    // from a thread of its own, maybe a moment later: a stop is not taken
    // for an end of input.
    for (int i = 0; i < 25 && answer == PromptAnswer::EndOfInput && StopSignal() == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
#endif
    // Asked before the answer is looked at: a signal wins even over a go-ahead typed at the same
    // moment.
    if (StopSignal() != 0) {
        Error(std::string("interrupted at the RESET prompt: ") + leaves);
        return 128 + StopSignal();
    }
    switch (answer) {
        case PromptAnswer::GoOn:
            return kExitDone;
        case PromptAnswer::Stop:
            Error(std::string("stopped at the prompt (answered no): ") + leaves);
            return kExitNoAnswer;
        case PromptAnswer::EndOfInput:
            Error(std::string("stopped at the prompt (end of input): ") + leaves);
            return kExitNoAnswer;
        case PromptAnswer::HungUp:
        case PromptAnswer::Signal:
            break;
    }
    // The terminal hung up: a stop as SIGHUP is, whether the signal came or not.
    constexpr int kHangUp = 1;
    // 128 plus 1 gives 129, the code a shell shows for a program ended by SIGHUP.
    Error(std::string("the terminal hung up at the RESET prompt: ") + leaves);
    return 128 + kHangUp;
}

// The order is fixed: the preamble goes out first, and only if it succeeds is the operator asked
// for RESET. The caller may go on to boot-loader commands only on kExitDone.
int Context::StartBootLoader(const char* leaves) const {
    if (StopSignal() != 0) {
        return Interrupted(leaves);
    }
    const ops::Result preamble = ops::ReadPreamble();
    if (!preamble.Ok()) {
        return ReportOutcome(preamble, Jumper::Programming, leaves);
    }
    return OperatorStep("Press the board's RESET button now", leaves);
}

int Context::RefuseShortMachineReports() const {
    if (ops::ReportsFitMachine()) {
        return kExitDone;
    }
    // The outcome alone is enough here: for this case ReportOutcome takes the lengths from hidCaps
    // and reads nothing else of the result.
    return ReportOutcome({ops::Outcome::ReportsTooShort}, Jumper::Normal);
}

// To be called only once StopSignal() is not 0, as the callers here check first: the exit code is
// built from it, 130 for SIGINT or 143 for SIGTERM.
int Context::Interrupted(const char* leaves) const {
    Error(std::string("interrupted: ") + leaves);
    return 128 + StopSignal();
}

}  // namespace tavlo::cli
