#include "cli/cli_context.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "cli/interrupt.h"
#include "cli/prompt.h"
#include "machine/machine_reports.h"
#include "ops/pic_ops.h"

namespace tavlo::cli {
namespace {

const char* JumperName(Jumper jumper) {
    return jumper == Jumper::Normal ? "normal" : "programming";
}

}  // namespace

int Context::ReportOutcome(const ops::Result& result, Jumper jumper,
                           const char* interrupted) const {
    switch (result.outcome) {
        case ops::Outcome::Done:
            return kExitDone;
        case ops::Outcome::NoBoard:
            Error("no board");
            return kExitNoBoard;
        case ops::Outcome::TransferFailed:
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
            if (StopSignal() != 0) {
                // The count's unit without what the progress line adds to it:
                // "words", not "words programmed".
                const LastProgress progress = LastReportedProgress();
                const std::string unit = progress.unit;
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
    return kExitTransferFailed;
}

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
    Error(std::string("the terminal hung up at the RESET prompt: ") + leaves);
    return 128 + kHangUp;
}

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
    constexpr unsigned kMachineReportBytes = kStatusByte + kStatusBytes;
    if (hidCaps.InputReportByteLength >= kMachineReportBytes &&
        hidCaps.OutputReportByteLength >= kMachineReportBytes) {
        return kExitDone;
    }
    return ReportOutcome({ops::Outcome::ReportsTooShort}, Jumper::Normal);
}

int Context::Interrupted(const char* leaves) const {
    Error(std::string("interrupted: ") + leaves);
    return 128 + StopSignal();
}

}  // namespace tavlo::cli
