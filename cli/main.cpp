// tavlo-cli: every board operation from a terminal or a script. It gathers the
// values, calls the same board operations as the window, and reports: results
// on stdout, everything else on stderr, and an exit code a script can act on.
// Here: the global options and the dispatch; each group of commands lives in
// its own file and runs from its subcommand's callback.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "base/file_io.h"
#include "base/output_file.h"
#include "base/running_mark.h"
#include "base/version.h"
#include "cli/cli_context.h"
#include "cli/commands.h"
#include "cli/hex_loading.h"
#include "cli/interrupt.h"
#include "cli/json_output.h"
#include "cli/messages.h"
#include "sim/rehearsed_faults.h"

namespace tavlo::cli {
namespace {

std::string Footer() {
    std::string faults;
    for (const sim::RehearsedFaultInfo& info : sim::RehearsedFaults()) {
        // Built whole: a line may be long (Windows' device paths), and none is cut.
        std::string name = info.name;
        name.resize(std::max<size_t>(name.size(), 14), ' ');
        faults += "  " + name + info.what + "\n";
    }
    return "The RESET prompt: read, erase, write, verify and blank-check start the board's boot\n"
           "loader, then stop at \"Press the board's RESET button now, then press Enter\": with\n"
           "the jumper in programming position, press RESET on the board, then Enter alone; n\n"
           "(or no, non) and Enter stops the run there, saying what was sent, and anything else\n"
           "is asked again. What was typed before a prompt is shown answers nothing. write\n"
           "asks before it erases, and a second time before it verifies; so does read -o FILE\n"
           "--verify before it reads again. --yes, or no terminal on standard input, assumes\n"
           "RESET was pressed and does not stop; write - and verify - at a terminal need --yes.\n"
           "The simulated board stops as a real one does.\n"
           "\n"
           "Faults of the simulated board, to rehearse a script (--simulate-fault=KIND):\n" +
           faults +
           "\n"
           "Exit codes:\n"
           "  0  done\n"
           "  1  usage error (unknown option or command, a number out of range, a missing\n"
           "     argument)\n"
           "  2  no board (none within --wait, several and no --device, or --device matches\n"
           "     none), or the board cannot be opened or another program holds it\n"
           "  3  transfer failed (write refused, no reply within the time-out, board gone)\n"
           "  4  verify: the PIC differs from the file; blank-check: the PIC is not blank\n"
           "  5  the HEX file is refused (unreadable, not a regular file, too large,\n"
           "     malformed, words the PIC lacks), or the output cannot be written\n"
           "  6  the boot loader refused a record\n"
           "  7  a prompt answered n or with end of input (stderr says what was sent before)\n"
#ifdef _WIN32
           "  130  stopped by Ctrl-C (149: Ctrl-Break); a stop once the work is done\n"
           "     changes nothing. Closing the console window ends the run at once.\n";
#else
           "  128+N  stopped by signal N (130 for SIGINT, 143 for SIGTERM, 129 for SIGHUP or a\n"
           "     terminal that hung up at a prompt);\n"
           "     a signal once the work is done changes nothing\n";
#endif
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
    app.add_flag("--json", options.json,
                 "One JSON document on stdout for every command, errors included");
    app.add_flag("--trace", options.trace,
                 "Every report sent (>) and received (<) on stderr: microseconds since the "
                 "start, then its bytes in hex");
    app.add_option(
           "--simulate-fault", options.fault,
           "With --simulate: the simulated board fails as KIND does (listed in tavlo-cli --help)")
        ->type_name("KIND");
}

std::string GlobalOptionsText(const CLI::App& app) {
    std::string text = "Global options (before or after the command):\n";
    for (const CLI::Option* option : app.get_options()) {
        if (option->get_name() == "--help" || option->get_name() == "--version") {
            continue;
        }
        std::string name = option->get_name(false, true);
        if (!option->get_type_name().empty()) {
            name += " " + option->get_type_name();
        }
        char line[256];
        std::snprintf(line, sizeof line, "  %-32s %s\n", name.c_str(),
                      option->get_description().c_str());
        text += line;
    }
    text += "The exit codes: tavlo-cli --help.\n";
    return text;
}

// The parser's own texts that name its inner workings, said as the rest of
// the program says things.
std::string HouseWords(const std::string& text) {
    if (text == "A subcommand is required") {
        return "a command is required (the commands: tavlo-cli --help)";
    }
    if (text.rfind("At Most 1 required but received ", 0) == 0) {
        return "one command per run (" + text.substr(text.rfind(' ') + 1) + " given)";
    }
    // An option that takes one value, typed more than once.
    const size_t colon = text.find(": At Most 1 required but received ");
    if (colon != std::string::npos && text[0] == '-') {
        const std::string count = text.substr(text.rfind(' ') + 1);
        return text.substr(0, colon) + " given " + (count == "2" ? "twice" : count + " times");
    }
    return text;
}

// The arguments as typed, for the parser's messages, which quote them whole.
std::vector<std::string> g_typed;

// Words left over after the command: a second command, or words the command
// does not take. `text` is the parser's own, which lists them after ": ".
std::string ExtrasText(const CLI::App& app, const std::string& text) {
    const size_t colon = text.find(": ");
    if (colon == std::string::npos) {
        return text;
    }
    // The parser lists them last first: put them back in the order typed.
    std::vector<std::string> left;
    std::istringstream words(text.substr(colon + 2));
    for (std::string word; words >> word;) {
        left.push_back(word);
    }
    std::string extras;
    for (const std::string& typed : g_typed) {
        const auto found = std::find(left.begin(), left.end(), typed);
        if (found != left.end()) {
            extras += (extras.empty() ? "" : " ") + typed;
            left.erase(found);
        }
    }
    for (const std::string& word : left) {
        extras += (extras.empty() ? "" : " ") + word;
    }
    const std::string first = extras.substr(0, extras.find(' '));
    for (const CLI::App* command : app.get_subcommands({})) {
        if (command->get_name() == first) {
            return "one command per run: '" + first + "' is a second command";
        }
    }
    const std::vector<CLI::App*> chosen = app.get_subcommands();
    const std::string command = chosen.empty() ? "" : chosen.front()->get_name();
    const bool several = extras.find(' ') != std::string::npos;
    if (command.empty()) {
        return std::string(several ? "unexpected arguments: " : "unexpected argument: ") + extras;
    }
    return command + " does not take " + (several ? "these arguments: " : "this argument: ") +
           extras + " (tavlo-cli " + command + " --help)";
}

// "tavlo-cli: ..." for every message of the parser, and an unknown command named;
// a long value typed is cut there as in every other message.
std::string ParserMessage(const CLI::App* app, const CLI::Error& error) {
    std::string text = HouseWords(error.what());
    if (dynamic_cast<const CLI::ExtrasError*>(&error) != nullptr) {
        text = ExtrasText(*app, text);
    }
    if (app->get_subcommands().empty()) {
        const std::vector<std::string> extras = app->remaining();
        if (!extras.empty() && !extras.front().empty() && extras.front()[0] != '-') {
            text = "unknown command '" + extras.front() + "'";
        }
    }
    for (const std::string& typed : g_typed) {
        // "--name=value" reaches the parser as the option and its value.
        const size_t equals = typed.rfind("--", 0) == 0 ? typed.find('=') : std::string::npos;
        text = ShownIn(std::move(text), typed);
        if (equals != std::string::npos) {
            text = ShownIn(std::move(text), typed.substr(equals + 1));
        }
    }
    return std::string(kProgram) + ": " + text + "\nRun with --help for more information.\n";
}

// The option typed with an empty value where the parser would not see one:
// "--name=" (read as the option alone, which then takes the next word), "-o="
// (read as the value "="), and "--simulate" followed by "" (read as no file).
std::string EmptyValueTyped(int argc, char** argv) {
    for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        const std::string typed = argv[i];
        const size_t equals = typed.find('=');
        if (typed.size() >= 3 && typed[0] == '-' && equals == typed.size() - 1) {
            return typed.substr(0, equals);
        }
        if (typed == "--simulate" && i + 1 < argc && argv[i + 1][0] == '\0') {
            return typed;
        }
    }
    return "";
}

// The parser, its options and its commands, each command running from its
// callback once every option is parsed.
void BuildParser(CLI::App& app, Context& context) {
    // CLI11 reads "/name" as an option on Windows by default; paths such as
    // /dev/... or C:/... must stay arguments, and the options are the same
    // everywhere. Subcommands made below inherit this.
    app.allow_windows_style_options(false);
    app.get_formatter()->column_width(34);
    app.set_version_flag("--version", std::string(kProgram) + " " + kVersion,
                         "Show the version and exit");
    app.require_subcommand(1, 1);
    // Global options are taken after the command too: `read --yes -o b.hex`.
    app.fallthrough();
    app.failure_message(ParserMessage);
    AddGlobalOptions(app, context.options);
    AddBoardCommands(app, context);
    AddMachineCommands(app, context);
    AddPicCommands(app, context);
    AddFileCommands(app, context);
    // The exit codes once, in the main help; each command's help lists the global
    // options once, as they may come after the command.
    app.footer(Footer());
    const std::string globals = GlobalOptionsText(app);
    for (CLI::App* command : app.get_subcommands({})) {
        command->footer(globals);
    }
    RefuseEmptyValues(app);
}

// The run when the parser ended it: --help and --version (exit 0), or a usage
// error (exit 1), as text or, with --json, as one document.
int EndedByParser(CLI::App& app, const CLI::ParseError& e, int argc, char** argv) {
    if (e.get_exit_code() == 0 && JsonAsked(argc, argv)) {
        // --help and --version are one document too, the text inside it.
        nlohmann::json document;
        if (dynamic_cast<const CLI::CallForVersion*>(&e) != nullptr) {
            document = {{"program", kProgram}, {"version", kVersion}};
        } else {
            const bool all = dynamic_cast<const CLI::CallForAllHelp*>(&e) != nullptr;
            document = {
                {"help", app.help("", all ? CLI::AppFormatMode::All : CLI::AppFormatMode::Normal)}};
        }
        PrintTo(stdout, "%s\n", Dump(document).c_str());
        return kExitDone;
    }
    // The help and the parser's messages go out as every other text does.
    std::ostringstream out;
    std::ostringstream err;
    const int code = app.exit(e, out, err) == 0 ? kExitDone : kExitUsage;
    WriteText(stdout, out.str());
    WriteText(stderr, err.str());
    if (code != kExitDone && JsonAsked(argc, argv)) {
        std::string message = ParserMessage(&app, e);
        message = message.substr(std::strlen(kProgram) + 2);
        PrintError(code, message.substr(0, message.find('\n')), nlohmann::json::object(),
                   nlohmann::json());
    }
    return code;
}

// Output that did not reach its reader is a failure, not a result.
int ClosingStandardOutput(int code) {
    int failure = std::fflush(stdout) != 0 ? errno : (std::ferror(stdout) ? EIO : 0);
    if (std::fclose(stdout) != 0 && failure == 0) {
        failure = errno;
    }
    if (failure != 0) {
        Error(std::string("cannot write to standard output: ") + std::strerror(failure));
        if (code == kExitDone) {
            code = kExitFileError;
        }
    }
    return code;
}

}  // namespace

int Main(int argc, char** argv) {
    // Before any file of the program's own is open: an output path that is
    // one of these is written into it.
    NoteInheritedDescriptors();
    NoteStandardInput();
    Context context;
    CLI::App app{
        "tavlo-cli: the KOTAR interface board from a terminal or a script.\n"
        "Results go to stdout, everything else to stderr.",
        kProgram};
    BuildParser(app, context);
    if (const std::string option = EmptyValueTyped(argc, argv); !option.empty()) {
        Error(option + ": an empty value is not allowed");
        if (JsonAsked(argc, argv)) {
            PrintError(kExitUsage, ErrorsSoFar(), nlohmann::json::object(), nlohmann::json());
        }
        return kExitUsage;
    }
    CatchStopSignals();
    g_typed.assign(argv + 1, argv + argc);

    // The chosen command runs from its callback, once every option is parsed.
    int code = kExitDone;
    try {
        app.parse(argc, argv);
        code = context.exitCode;
    } catch (const CLI::ParseError& e) {
        return EndedByParser(app, e, argc, argv);
    }
    // A stop that came once the work was done changes nothing: the run ended as
    // it says. A stop that ended the work returned 128+N where it did.
    if (context.options.json) {
        PrintRunDocument(context, code);
    }
    return ClosingStandardOutput(code);
}

}  // namespace tavlo::cli

int main(int argc, char** argv) {
    tavlo::HoldRunningMark();  // the installer waits for the program to be closed
    std::vector<std::string> arguments = tavlo::Utf8Arguments(argc, argv);
    std::vector<char*> pointers;
    for (std::string& argument : arguments) {
        pointers.push_back(argument.data());
    }
    pointers.push_back(nullptr);
    return tavlo::cli::Main(static_cast<int>(arguments.size()), pointers.data());
}
