#include "cli/cli_context.h"

#include <cstdio>
#include <iostream>
#include <string>

#include "cli/interrupt.h"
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
            if (result.transfer.end == TransferEnd::TimedOut) {
                Error(std::string("no reply from the board: is the jumper in the ") +
                      JumperName(jumper) + " position?");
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

bool Context::OperatorStep(const char* text) const {
    if (!settings.waitForOperator) {
        return true;
    }
    std::fprintf(stderr, "%s, then press Enter: ", text);
    std::fflush(stderr);
    std::string line;
    if (!std::getline(std::cin, line)) {
        std::fputc('\n', stderr);
        Error(StopSignal() != 0 ? "interrupted at the RESET prompt"
                                : "stopped at the prompt (end of input)");
        return false;
    }
    return true;
}

int Context::StartBootLoader() const {
    const ops::Result preamble = ops::ReadPreamble();
    if (!preamble.Ok()) {
        return ReportOutcome(preamble, Jumper::Programming);
    }
    if (!OperatorStep("Press the board's RESET button now")) {
        return kExitUsage;
    }
    return kExitDone;
}

}  // namespace tavlo::cli
