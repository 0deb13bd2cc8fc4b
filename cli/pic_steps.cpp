/*
 * Carries PIC work from board attachment to verification, with kExitDone as the code that lets a
 * caller go on. RunOnBootLoader wraps the caller's work in a board run; write's work later calls
 * CompareWithPic, after starting the boot loader again. Findings gather in context.result, while
 * the operator's text goes to stderr.
 */
#include "cli/pic_steps.h"

#include <cstdio>

#include "base/file_io.h"
#include "cli/cli_context.h"
#include "cli/messages.h"
#include "cli/progress_host.h"
#include "ops/pic_ops.h"

namespace tavlo::cli {

const char* Plural(uint64_t count) {
    return count == 1 ? "" : "s";
}

int CompareWithPic(Context& context, const std::vector<HexWord>& expected) {
    std::vector<ops::WordDifference> differences;
    ops::Result result;
    {
        // The inner scope destroys the host first, which ends a drawn progress line before any
        // message is printed.
        CliHost host(false, context.settings.progress, "words compared");
        result = ops::CompareWords(expected, differences, host);
    }
    if (!result.Ok()) {
        return context.ReportOutcome(result, Jumper::Programming, "the PIC was not verified");
    }
    nlohmann::json listed = nlohmann::json::array();
    for (const ops::WordDifference& d : differences) {
        listed.push_back({{"address", d.address}, {"file", d.expected}, {"pic", d.actual}});
    }
    // Set only after a complete comparison: a failed read leaves the "verified" false that write
    // stored beforehand.
    context.result["compared"] = expected.size();
    context.result["differences"] = std::move(listed);
    context.result["verified"] = differences.empty();
    if (!differences.empty()) {
        const std::string text = FormatDifferences(differences);
        WriteText(stderr, text.c_str());
        context.errorDetails["differences"] = differences.size();
        // Without a newline, find gives npos and substr keeps the whole text.
        Error(text.substr(0, text.find('\n')));
        return kExitVerifyFailed;
    }
    if (!context.settings.quiet) {
        // One word gives "1 word matches", two give "2 words match".
        PrintTo(stderr, "verified: %zu word%s match%s\n", expected.size(), Plural(expected.size()),
                expected.size() == 1 ? "es" : "");
    }
    return kExitDone;
}

bool ErasureUnknown(const ops::Result& result) {
    return result.outcome == ops::Outcome::TransferFailed ||
           result.outcome == ops::Outcome::Cancelled;
}

int RunOnBootLoader(Context& context, const std::function<void()>& attached,
                    const std::function<int()>& work, const HexImage* programmed) {
    const auto onBoard = [&context, &attached, &work] {
        // Runs before the boot loader starts, so a failure there still finds the caller's fields
        // recorded.
        if (attached) {
            attached();
        }
        if (const int code = context.StartBootLoader(); code != kExitDone) {
            return code;
        }
        return work();
    };
    return context.RunOnBoard(Jumper::Programming, onBoard, programmed);
}

}  // namespace tavlo::cli
