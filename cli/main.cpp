// tavlo-cli: every board operation from a terminal or a script. It gathers the
// values, calls the same board operations as the window, and reports: results
// on stdout, everything else on stderr, and an exit code a script can act on.
// Here: the global options and the dispatch; each group of commands lives in
// its own file and runs from its subcommand's callback.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <string>

#include "base/version.h"
#include "cli/cli_context.h"

namespace tavlo::cli {
namespace {

std::string Footer() {
    return "Exit codes:\n"
           "  0  done\n"
           "  1  usage error (unknown option or command, a number out of range, a missing\n"
           "     argument), or the RESET prompt answered with end of input\n"
           "  2  no board (none within --wait, several and no --device, or --device matches none)\n"
           "  3  transfer failed (write refused, no reply within the time-out, board gone)\n"
           "  4  verify: the PIC differs from the file\n"
           "  5  the HEX file is refused (unreadable, not a regular file, malformed), or the\n"
           "     output file cannot be written\n"
           "  6  the boot loader refused a record\n";
}

void AddGlobalOptions(CLI::App& app, GlobalOptions& options) {
    app.add_option("--device", options.device,
                   "The board to use, by device path or serial number; without it, the one "
                   "board present")
        ->type_name("PATH|SERIAL");
    options.simulate =
        app.add_option("--simulate", options.simulateFile,
                       "Use the simulated board; with =FILE its PIC memory is loaded from that "
                       "Intel HEX file when it exists and saved back to it")
            ->expected(0, 1)
            ->type_name("[=FILE]");
    app.add_option("--wait", options.wait, "Wait that long for a board to appear (default 0)")
        ->type_name("SECONDS");
    app.add_option("--timeout", options.timeout, "Reply time-out (default 6000)")->type_name("MS");
    app.add_flag("--yes", options.yes, "Do not stop for the operator's RESET prompts");
    app.add_flag("-q,--quiet", options.quiet, "Errors only on stderr");
    app.add_flag("--progress", options.progress,
                 "A progress bar on stderr (default: when stderr "
                 "is a terminal)");
    app.add_flag("--no-progress", options.noProgress, "No progress bar");
}

}  // namespace

int Main(int argc, char** argv) {
    Context context;
    CLI::App app{
        "tavlo-cli: the KOTAR interface board from a terminal or a script.\n"
        "Results go to stdout, everything else to stderr.",
        kProgram};
    app.get_formatter()->column_width(34);
    app.set_version_flag("--version", std::string(kProgram) + " " + kVersion,
                         "Show the version and exit");
    app.require_subcommand(1, 1);
    app.footer(Footer());
    AddGlobalOptions(app, context.options);
    AddBoardCommands(app, context);
    AddMachineCommands(app, context);
    AddPicCommands(app, context);

    // The chosen command runs from its callback, once every option is parsed.
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e) == 0 ? kExitDone : kExitUsage;
    }
    std::fflush(stdout);
    return context.exitCode;
}

}  // namespace tavlo::cli

int main(int argc, char** argv) {
    return tavlo::cli::Main(argc, argv);
}
