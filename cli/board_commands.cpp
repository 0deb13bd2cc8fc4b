// The commands about the board itself: which boards are there, their status
// and their firmware's version.
#include <cstdio>
#include <string>

#include "base/file_io.h"
#include "cli/board_search.h"
#include "cli/cli_context.h"
#include "cli/commands.h"
#include "cli/messages.h"
#include "machine/machine_reports.h"
#include "ops/machine_ops.h"

namespace tavlo::cli {
namespace {

// Opens the platform itself and attaches no board, so several boards present are no error here as
// they are for AttachBoard. --device still narrows the list and --wait still applies, both through
// WaitForBoards.
int RunList(Context& context) {
    NumberChecks checks = context.StartChecks();
    // Must come before the platform is opened: it settles the settings that OpenPlatform and the
    // lines below read, such as simulate and json.
    if (!context.FinishChecks(checks)) {
        return kExitUsage;
    }
    // The jumper position matters here only to a rehearsed fault; the simulated board's own jumper
    // is set in RunOnBoard, which this command does not go through.
    if (const int code = context.OpenPlatform(Jumper::Normal); code != kExitDone) {
        return code;
    }
    const std::vector<BoardListing> boards =
        WaitForBoards(context.options.device, context.settings.waitSeconds);
    context.result = nlohmann::json::array();
    for (const BoardListing& board : boards) {
        if (context.settings.json) {
            // A board may give no serial number or product name: JSON then holds null, so that a
            // reader need not treat an empty string as a special case.
            const auto orNull = [](const std::string& text) {
                return text.empty() ? nlohmann::json() : nlohmann::json(text);
            };
            context.result.push_back({{"path", board.path},
                                      {"serial", orNull(board.serialNumber)},
                                      {"product", orNull(board.productName)},
                                      {"input_length", board.lengths.input},
                                      {"output_length", board.lengths.output}});
        } else {
            // The line is written as it comes, with nothing added: BoardLine supplies the line
            // break.
            WriteText(stdout, BoardLine(board).c_str());
        }
    }
    // An empty list is a failure, so a script can tell from the exit code alone that no board was
    // found.
    if (boards.empty()) {
        Error("no board");
        return kExitNoBoard;
    }
    return kExitDone;
}

int RunStatus(Context& context) {
    NumberChecks checks = context.StartChecks();
    if (!context.FinishChecks(checks)) {
        return kExitUsage;
    }
    return context.RunOnBoard(Jumper::Normal, [&context] {
        // Checked inside the command because the report lengths belong to the attached board, and
        // before ops::Status so that nothing is sent to a board that cannot carry it.
        if (const int code = context.RefuseShortMachineReports(); code != kExitDone) {
            return code;
        }
        ops::StatusBytes bytes{};
        const ops::Result result = ops::Status(bytes);
        if (!result.Ok()) {
            return context.ReportOutcome(result, Jumper::Normal);
        }
        if (context.settings.json) {
            // Byte 1 is the status value the cut cycle waits on (signed, 0 = ready);
            // the others are the board's and shown as they come.
            const int value = static_cast<int8_t>(bytes[0]);
            context.result = {{"status", value},
                              {"ready", value == 0},
                              {"bytes", std::vector<int>(bytes.begin(), bytes.end())}};
        } else {
            PrintTo(stdout, "%s\n", FormatStatusBytes(bytes.data()).c_str());
        }
        return kExitDone;
    });
}

// Goes the same way as RunStatus: checks, board with the jumper in normal position, report
// lengths, then the exchange. Output is produced only after the result is known to be good.
int RunVersion(Context& context) {
    NumberChecks checks = context.StartChecks();
    if (!context.FinishChecks(checks)) {
        return kExitUsage;
    }
    return context.RunOnBoard(Jumper::Normal, [&context] {
        if (const int code = context.RefuseShortMachineReports(); code != kExitDone) {
            return code;
        }
        std::string text;
        const ops::Result result = ops::Version(text);
        if (!result.Ok()) {
            return context.ReportOutcome(result, Jumper::Normal);
        }
        if (context.settings.json) {
            context.result = {{"version", text}};
        } else {
            PrintTo(stdout, "%s\n", text.c_str());
        }
        return kExitDone;
    });
}

}  // namespace

void AddBoardCommands(CLI::App& app, Context& context) {
    CLI::App* list = app.add_subcommand("list",
                                        "The boards present, one line each: path, serial "
                                        "(or -), product name, input and output report "
                                        "lengths, tab-separated");
    // The callback returns nothing, so the exit code travels through the context. It is captured
    // by reference and must outlive the parse that runs the callback.
    list->callback([&context] { context.exitCode = RunList(context); });

    CLI::App* status = app.add_subcommand(
        "status", "The eight status bytes, as the window logs them (jumper: normal)");
    status->callback([&context] { context.exitCode = RunStatus(context); });

    CLI::App* version =
        app.add_subcommand("version", "The firmware's version text (jumper: normal)");
    version->callback([&context] { context.exitCode = RunVersion(context); });
}

}  // namespace tavlo::cli
