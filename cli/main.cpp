// tavlo-cli: every board operation from a terminal or a script. It gathers the
// values, calls the same board operations as the window, and reports: results
// on stdout, everything else on stderr, and an exit code a script can act on.

#include <CLI/CLI.hpp>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/atomic_file.h"
#include "base/file_io.h"
#include "base/message_box.h"
#include "base/version.h"
#include "cli/cli_text.h"
#include "cli/noting_platform.h"
#include "machine/machine_reports.h"
#include "ops/machine_ops.h"
#include "ops/pic_ops.h"
#include "pic/hex_check_english.h"
#include "pic/hex_image.h"
#include "sim/demo_platform.h"
#include "sim/pic_image_file.h"
#include "transport/system_platform.h"
#include "transport/transport.h"

namespace tavlo::cli {
namespace {

constexpr const char* kProgram = "tavlo-cli";

// What the command line was given, before any check.
struct Arguments {
    std::string device;
    bool simulate = false;
    std::string simulateFile;
    std::string wait = "0";
    std::string timeout = std::to_string(kReadTimeoutMs);
    bool yes = false;
    bool quiet = false;
    bool progress = false;
    bool noProgress = false;

    std::string motorState;
    std::string motorMask = "255";
    std::string cutDirection;
    std::string steps = "96";
    std::string tempo = "20";
    std::string repeat = "1";
    std::string from;
    std::string words;
    std::string output;
    std::string file;
    bool typeA = false;
    bool noVerify = false;
};

// The checked values the commands run with.
struct Settings {
    bool quiet = false;
    bool progress = false;
    bool waitForOperator = true;
    uint64_t waitSeconds = 0;
};

void Error(const std::string& text) {
    std::fprintf(stderr, "%s: %s\n", kProgram, text.c_str());
}

// The transport's failed platform steps ("CreateFile: Permission denied") are
// errors the operator must see; there is no box to show them in.
class StderrBoxes : public MessageBoxService {
public:
    BoxAnswer ShowBox(const BoxRequest& request) override {
        std::string text = request.text;
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
            text.pop_back();
        }
        Error(text);
        return BoxAnswer::Ok;
    }
};

class CliHost : public ops::Host {
public:
    CliHost(bool showLog, bool showProgress, const char* unit)
        : m_showLog(showLog), m_showProgress(showProgress), m_unit(unit) {}
    ~CliHost() override { EndProgress(); }

    void Log(const std::string& line) override {
        if (m_showLog) {
            EndProgress();
            std::fprintf(stderr, "%s\n", line.c_str());
        }
    }
    void Pause(uint32_t millis) override {
        std::this_thread::sleep_for(std::chrono::milliseconds(millis));
    }
    bool Progress(uint64_t done, uint64_t total) override {
        if (!m_showProgress) {
            return true;
        }
        // Redrawn at most once per percent: a bar must not cost the transfer.
        const uint64_t step = total / 100 + 1;
        if (done == total || done / step != m_lastStep) {
            m_lastStep = done / step;
            std::fprintf(stderr, "\r%s", ProgressBarText(done, total, m_unit).c_str());
            std::fflush(stderr);
            m_drawn = true;
        }
        return true;
    }
    void EndProgress() {
        if (m_drawn) {
            std::fputc('\n', stderr);
            m_drawn = false;
            m_lastStep = UINT64_MAX;
        }
    }

private:
    bool m_showLog;
    bool m_showProgress;
    const char* m_unit;
    bool m_drawn = false;
    uint64_t m_lastStep = UINT64_MAX;
};

// The board and what the command line knows of it for this run.
struct Session {
    std::unique_ptr<hid::Platform> platform;
    sim::SimulatedPlatform* simulated = nullptr;  // set with --simulate
    std::unique_ptr<NotingPlatform> noting;
    StderrBoxes boxes;
};

enum class Jumper { Normal, Programming };

const char* JumperName(Jumper jumper) {
    return jumper == Jumper::Normal ? "normal" : "programming";
}

int ReportOutcome(const ops::Result& result, const Session& session, Jumper jumper) {
    switch (result.outcome) {
        case ops::Outcome::Done:
            return kExitDone;
        case ops::Outcome::NoBoard:
            Error("no board");
            return kExitNoBoard;
        case ops::Outcome::TransferFailed:
            if (session.noting->readTimedOut) {
                Error(std::string("no reply from the board: is the jumper in the ") +
                      JumperName(jumper) + " position?");
            } else {
                std::string reason = session.noting->ErrorText(session.noting->failureCode);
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
        case ops::Outcome::Busy:
        case ops::Outcome::Cancelled:
            Error(ops::OutcomeText(result.outcome));
            return kExitTransferFailed;
    }
    return kExitTransferFailed;
}

// The operator presses RESET on the board; with no terminal to answer on, or
// with --yes or the simulated board, nobody is waited for.
bool OperatorStep(const Settings& settings, const char* text) {
    if (!settings.waitForOperator) {
        return true;
    }
    std::fprintf(stderr, "%s, then press Enter: ", text);
    std::fflush(stderr);
    std::string line;
    if (!std::getline(std::cin, line)) {
        std::fputc('\n', stderr);
        Error("stopped at the prompt (end of input)");
        return false;
    }
    return true;
}

// Boards that match the selection (path or serial), or all of them without one.
std::vector<BoardListing> MatchingBoards(const std::string& device) {
    std::vector<BoardListing> boards = ListBoards();
    if (device.empty()) {
        return boards;
    }
    std::vector<BoardListing> matching;
    for (BoardListing& board : boards) {
        if (board.path == device || (!board.serialNumber.empty() && board.serialNumber == device)) {
            matching.push_back(std::move(board));
        }
    }
    return matching;
}

std::string BoardLine(const BoardListing& board) {
    return FormatBoardLine(board.path, board.serialNumber, board.productName, board.lengths.input,
                           board.lengths.output);
}

// Waits up to --wait seconds for at least one board that matches.
std::vector<BoardListing> WaitForBoards(const std::string& device, uint64_t seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    for (;;) {
        std::vector<BoardListing> boards = MatchingBoards(device);
        if (!boards.empty() || std::chrono::steady_clock::now() >= deadline) {
            return boards;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

// Finds the one board to use and attaches it; an exit code when there is none.
int AttachBoard(const std::string& device, const Settings& settings) {
    const std::vector<BoardListing> boards = WaitForBoards(device, settings.waitSeconds);
    if (boards.empty()) {
        Error(device.empty() ? "no board" : "no board matches --device " + device);
        return kExitNoBoard;
    }
    if (boards.size() > 1) {
        std::string text = "several boards present; choose one with --device PATH|SERIAL:";
        for (const BoardListing& board : boards) {
            text += "\n  " + BoardLine(board);
            text.pop_back();
        }
        Error(text);
        return kExitNoBoard;
    }
    const BoardListing& board = boards.front();
    if (board.lengths.input > kReportBufferSize || board.lengths.output > kReportBufferSize) {
        Error(board.path + " announces reports of " + std::to_string(board.lengths.input) + " / " +
              std::to_string(board.lengths.output) + " bytes, beyond the " +
              std::to_string(kReportBufferSize) + " this program exchanges: not used");
        return kExitNoBoard;
    }
    SelectDevice(board.path);
    if (!LocateDevice()) {
        Error("the board at " + board.path + " could not be opened");
        return kExitNoBoard;
    }
    return kExitDone;
}

void SetSimulatedJumper(Session& session, Jumper jumper) {
    if (session.simulated) {
        if (sim::Board* board = session.simulated->BoardAt(AttachedDevicePath())) {
            board->jumper =
                jumper == Jumper::Normal ? sim::Jumper::Normal : sim::Jumper::Programming;
        }
    }
}

// Machine commands.

int RunStatus(Session& session) {
    ops::StatusBytes bytes{};
    const ops::Result result = ops::Status(bytes);
    if (!result.Ok()) {
        return ReportOutcome(result, session, Jumper::Normal);
    }
    std::printf("%s\n", FormatStatusBytes(bytes.data()).c_str());
    return kExitDone;
}

int RunVersion(Session& session) {
    std::string text;
    const ops::Result result = ops::Version(text);
    if (!result.Ok()) {
        return ReportOutcome(result, session, Jumper::Normal);
    }
    std::printf("%s\n", text.c_str());
    return kExitDone;
}

int RunMotors(Session& session, bool on) {
    return ReportOutcome(ops::Motors(on), session, Jumper::Normal);
}

int RunCut(Session& session, const Settings& settings, const ops::CutParams& params) {
    CliHost host(!settings.quiet, false, "");
    return ReportOutcome(ops::CutCycle(params, host), session, Jumper::Normal);
}

// Boot-loader commands. Each starts as Read PIC does: the preamble, then RESET.

int StartBootLoader(Session& session, const Settings& settings) {
    const ops::Result preamble = ops::ReadPreamble();
    if (!preamble.Ok()) {
        return ReportOutcome(preamble, session, Jumper::Programming);
    }
    if (!OperatorStep(settings, "Press the board's RESET button now")) {
        return kExitUsage;
    }
    return kExitDone;
}

int RunRead(Session& session, const Settings& settings, uint32_t first, uint32_t count,
            const std::string& output) {
    if (const int code = StartBootLoader(session, settings); code != kExitDone) {
        return code;
    }
    std::vector<uint16_t> words;
    ops::Result result;
    {
        CliHost host(false, settings.progress, "words");
        result = ops::ReadRange(first, count, words, host);
    }
    if (!result.Ok()) {
        return ReportOutcome(result, session, Jumper::Programming);
    }
    if (output.empty()) {
        const std::string text = FormatReadLines(first, words);
        std::fwrite(text.data(), 1, text.size(), stdout);
        return kExitDone;
    }
    std::string reason;
    if (!WriteFileAtomically(output, FormatHexWords(BackupWords(first, words)), reason)) {
        Error(output + ": " + reason);
        return kExitHexRefused;
    }
    if (!settings.quiet) {
        std::fprintf(stderr, "%u word%s read into %s\n", count, count == 1 ? "" : "s",
                     output.c_str());
    }
    return kExitDone;
}

int RunErase(Session& session, const Settings& settings) {
    if (const int code = StartBootLoader(session, settings); code != kExitDone) {
        return code;
    }
    return ReportOutcome(ops::Erase(), session, Jumper::Programming);
}

int Compare(Session& session, const Settings& settings, const HexImage& image) {
    const std::vector<HexWord> expected = HexImageWords(image);
    std::vector<ops::WordDifference> differences;
    ops::Result result;
    {
        CliHost host(false, settings.progress, "words compared");
        result = ops::CompareWords(expected, differences, host);
    }
    if (!result.Ok()) {
        return ReportOutcome(result, session, Jumper::Programming);
    }
    if (!differences.empty()) {
        std::fputs(FormatDifferences(differences).c_str(), stderr);
        return kExitVerifyFailed;
    }
    if (!settings.quiet) {
        std::fprintf(stderr, "verified: %zu word%s match%s\n", expected.size(),
                     expected.size() == 1 ? "" : "s", expected.size() == 1 ? "es" : "");
    }
    return kExitDone;
}

int RunWrite(Session& session, const Settings& settings, const HexImage& image, bool typeA,
             bool verify) {
    if (const int code = StartBootLoader(session, settings); code != kExitDone) {
        return code;
    }
    ops::Result result;
    {
        CliHost host(false, settings.progress, "words programmed");
        result = ops::ProgramImage(image, typeA, host);
    }
    if (!result.Ok()) {
        return ReportOutcome(result, session, Jumper::Programming);
    }
    if (!settings.quiet) {
        const unsigned long long words = image.WordCount();
        const size_t records = image.records.size();
        std::fprintf(stderr, "programmed: %llu word%s in %zu record%s\n", words,
                     words == 1 ? "" : "s", records, records == 1 ? "" : "s");
    }
    if (!verify) {
        return kExitDone;
    }
    // As the window's first Read PIC after Write PIC: the preamble and RESET again.
    if (const int code = StartBootLoader(session, settings); code != kExitDone) {
        return code;
    }
    return Compare(session, settings, image);
}

int RunVerify(Session& session, const Settings& settings, const HexImage& image) {
    if (const int code = StartBootLoader(session, settings); code != kExitDone) {
        return code;
    }
    return Compare(session, settings, image);
}

// Loads and checks a HEX file before anything goes to the board.
int LoadImage(const std::string& path, HexImage& image) {
    const HexCheckResult check = LoadHexImage(path, image);
    if (!check.Ok()) {
        Error(path + ": HEX file refused: " + HexCheckMessageEnglish(check));
        return kExitHexRefused;
    }
    return kExitDone;
}

// The simulated desk: the demo platform, with TAVLO_SIMULATE_BOARDS boards (0,
// 1 or 2; for tests of discovery), and with TAVLO_SIMULATE_SILENT a board that
// never replies (for tests of the time-out). Neither is for operators.
std::unique_ptr<sim::SimulatedPlatform> MakeSimulation(int boards) {
    auto platform = sim::MakeDemoPlatform();
    if (std::getenv("TAVLO_SIMULATE_SILENT") != nullptr) {
        platform->Find(sim::kDemoBoardPath)->faults.silent = true;
    }
    if (boards == 0) {
        platform->Find(sim::kDemoBoardPath)->present = false;
    } else if (boards >= 2) {
        sim::SimDevice& second = platform->AddBoard("/dev/hidraw3");
        second.serialNumber = "KT-0002";
        second.productName = "KOTAR interface";
    }
    return platform;
}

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

}  // namespace

int Main(int argc, char** argv) {
    Arguments args;
    CLI::App app{
        "tavlo-cli: the KOTAR interface board from a terminal or a script.\n"
        "Results go to stdout, everything else to stderr.",
        kProgram};
    // CLI11 reads "/name" as an option on Windows by default; paths such as
    // /dev/... or C:/... must stay arguments, and the options are the same
    // everywhere. Subcommands made below inherit this.
    app.allow_windows_style_options(false);
    app.get_formatter()->column_width(34);
    app.set_version_flag("--version", std::string(kProgram) + " " + kVersion,
                         "Show the version and exit");
    app.require_subcommand(1, 1);
    app.footer(Footer());

    app.add_option("--device", args.device,
                   "The board to use, by device path or serial number; without it, the one "
                   "board present")
        ->type_name("PATH|SERIAL");
    app.add_option("--simulate", args.simulateFile,
                   "Use the simulated board; with =FILE its PIC memory is loaded from that "
                   "Intel HEX file when it exists and saved back to it")
        ->expected(0, 1)
        ->type_name("[=FILE]");
    app.add_option("--wait", args.wait, "Wait that long for a board to appear (default 0)")
        ->type_name("SECONDS");
    app.add_option("--timeout", args.timeout, "Reply time-out (default 6000)")->type_name("MS");
    app.add_flag("--yes", args.yes, "Do not stop for the operator's RESET prompts");
    app.add_flag("-q,--quiet", args.quiet, "Errors only on stderr");
    app.add_flag("--progress", args.progress,
                 "A progress bar on stderr (default: when stderr "
                 "is a terminal)");
    app.add_flag("--no-progress", args.noProgress, "No progress bar");

    CLI::App* list = app.add_subcommand("list",
                                        "The boards present, one line each: path, serial "
                                        "(or -), product name, input and output report "
                                        "lengths, tab-separated");
    CLI::App* status = app.add_subcommand(
        "status", "The eight status bytes, as the window logs them (jumper: normal)");
    CLI::App* version =
        app.add_subcommand("version", "The firmware's version text (jumper: normal)");
    CLI::App* motor = app.add_subcommand("motor", "Motors on or off (jumper: normal)");
    motor->add_option("STATE", args.motorState, "on or off")
        ->required()
        ->check(CLI::IsMember({"on", "off"}));
    motor
        ->add_option("--motors", args.motorMask,
                     "The window's Motors field, 0 to 4294967295 (default 255); the motor "
                     "command itself carries on or off only")
        ->type_name("N");
    CLI::App* cut = app.add_subcommand("cut",
                                       "A cut cycle: the ready wait, the cut command and "
                                       "its step data (jumper: normal)");
    cut->add_option("DIRECTION", args.cutDirection, "forward or back")
        ->required()
        ->check(CLI::IsMember({"forward", "back"}));
    cut->add_option("--steps", args.steps, "Step count, 1 to 128 (default 96)")->type_name("N");
    cut->add_option("--tempo", args.tempo, "Step tempo in units of 100 us, 1 to 127 (default 20)")
        ->type_name("N");
    cut->add_option("--motors", args.motorMask, "Motor mask, 0 to 4294967295 (default 255)")
        ->type_name("N");
    cut->add_option("--repeat", args.repeat, "Repetitions, 0 to 4294967295 (default 1)")
        ->type_name("N");
    CLI::App* read = app.add_subcommand(
        "read",
        "Read PIC words (jumper: programming); by default the whole program memory "
        "0x0000-0x1FFF and the ID/configuration words 0x2000-0x2007");
    read->add_option("--from", args.from,
                     "First word address, 0x0000 to 0x2007 (0x for hexadecimal)")
        ->type_name("ADDR");
    read->add_option("--words", args.words, "How many words (default: up to 0x2007)")
        ->type_name("N");
    read->add_option("-o", args.output,
                     "Write an Intel HEX file that write accepts, in place of the text lines")
        ->type_name("FILE");
    CLI::App* erase = app.add_subcommand("erase", "Erase the PIC (jumper: programming)");
    CLI::App* write =
        app.add_subcommand("write",
                           "Check the whole HEX file, program it, then read back and compare every "
                           "programmed word (jumper: programming)");
    write->add_option("FILE", args.file, "Intel HEX file")->required();
    write->add_flag("--type-a", args.typeA, "The PIC is of type A");
    write->add_flag("--no-verify", args.noVerify, "Do not read back and compare");
    CLI::App* verify = app.add_subcommand(
        "verify", "Read back every word the HEX file names and compare (jumper: programming)");
    verify->add_option("FILE", args.file, "Intel HEX file")->required();

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e) == 0 ? kExitDone : kExitUsage;
    }

    // Numbers, checked as the window's fields check them.
    Settings settings;
    std::vector<std::string> errors;
    const auto number = [&errors](const char* option, const std::string& text, bool allowHex,
                                  uint64_t low, uint64_t high) {
        const NumberCheck check = CheckNumber(option, text, allowHex, low, high);
        if (!check.error.empty()) {
            errors.push_back(check.error);
        }
        return check.value;
    };
    settings.waitSeconds = number("--wait", args.wait, false, 0, 86400);
    const uint64_t timeoutMs = number("--timeout", args.timeout, false, 1, 3600000);
    ops::CutParams cutParams;
    uint32_t first = 0;
    uint32_t count = kMemoryEnd;
    if (motor->parsed() || cut->parsed()) {
        cutParams.motors =
            static_cast<uint32_t>(number("--motors", args.motorMask, false, 0, UINT32_MAX));
    }
    if (cut->parsed()) {
        cutParams.steps = static_cast<uint32_t>(number("--steps", args.steps, false, 1, 128));
        cutParams.tempo = static_cast<uint32_t>(number("--tempo", args.tempo, false, 1, 127));
        cutParams.repeat =
            static_cast<uint32_t>(number("--repeat", args.repeat, false, 0, UINT32_MAX));
        cutParams.back = args.cutDirection == "back";
    }
    if (read->parsed()) {
        if (!args.from.empty()) {
            first = static_cast<uint32_t>(number("--from", args.from, true, 0, kMemoryEnd - 1));
        }
        count = kMemoryEnd - first;
        if (!args.words.empty()) {
            count = static_cast<uint32_t>(number("--words", args.words, true, 1, count));
        }
    }
    if (args.progress && args.noProgress) {
        errors.push_back("--progress and --no-progress exclude each other");
    }
    if (!errors.empty()) {
        for (const std::string& error : errors) {
            Error(error);
        }
        return kExitUsage;
    }
    args.simulate = app.count("--simulate") > 0;
    settings.quiet = args.quiet;
    settings.progress = args.progress || (!args.noProgress && !args.quiet && IsTerminal(stderr));
    settings.waitForOperator = !args.yes && !args.simulate && IsTerminal(stdin);

    // A HEX file is checked whole before any board is looked for.
    HexImage image;
    if (write->parsed() || verify->parsed()) {
        if (const int code = LoadImage(args.file, image); code != kExitDone) {
            return code;
        }
    }

    Session session;
    if (args.simulate) {
        int boards = 1;
        if (const char* count = std::getenv("TAVLO_SIMULATE_BOARDS")) {
            boards = std::atoi(count);
        }
        auto simulation = MakeSimulation(boards);
        session.simulated = simulation.get();
        if (!args.simulateFile.empty()) {
            std::string error;
            for (const char* path : {sim::kDemoBoardPath, "/dev/hidraw3"}) {
                sim::SimDevice* device = simulation->Find(path);
                if (device &&
                    !sim::LoadSimulatedPic(args.simulateFile, device->board->memory, error)) {
                    Error("simulated PIC: " + error);
                    return kExitHexRefused;
                }
            }
        }
        session.platform = std::move(simulation);
    } else {
        session.platform = hid::MakeSystemPlatform();
    }
    session.noting = std::make_unique<NotingPlatform>(*session.platform);
    InstallPlatform(session.noting.get());
    InstallMessageBoxService(&session.boxes);
    SetReadTimeoutMillis(static_cast<int>(timeoutMs));

    if (list->parsed()) {
        const std::vector<BoardListing> boards = WaitForBoards(args.device, settings.waitSeconds);
        for (const BoardListing& board : boards) {
            std::fputs(BoardLine(board).c_str(), stdout);
        }
        if (boards.empty()) {
            Error("no board");
            return kExitNoBoard;
        }
        return kExitDone;
    }

    if (const int code = AttachBoard(args.device, settings); code != kExitDone) {
        return code;
    }
    sim::Board* simBoard =
        session.simulated ? session.simulated->BoardAt(AttachedDevicePath()) : nullptr;
    const uint32_t erasesBefore = simBoard ? simBoard->erases : 0;
    const size_t programmedBefore = simBoard ? simBoard->programmed.size() : 0;

    int code = kExitDone;
    if (status->parsed() || version->parsed() || motor->parsed() || cut->parsed()) {
        SetSimulatedJumper(session, Jumper::Normal);
        if (status->parsed()) {
            code = RunStatus(session);
        } else if (version->parsed()) {
            code = RunVersion(session);
        } else if (motor->parsed()) {
            code = RunMotors(session, args.motorState == "on");
        } else {
            code = RunCut(session, settings, cutParams);
        }
    } else {
        SetSimulatedJumper(session, Jumper::Programming);
        if (read->parsed()) {
            code = RunRead(session, settings, first, count, args.output);
        } else if (erase->parsed()) {
            code = RunErase(session, settings);
        } else if (write->parsed()) {
            code = RunWrite(session, settings, image, args.typeA, !args.noVerify);
        } else {
            code = RunVerify(session, settings, image);
        }
    }

    // The simulated PIC is saved only when something may have changed it, so a
    // refused or read-only run leaves its file as it was.
    if (simBoard && !args.simulateFile.empty() &&
        (simBoard->erases != erasesBefore || simBoard->programmed.size() != programmedBefore)) {
        std::string error;
        if (!sim::SaveSimulatedPic(args.simulateFile, simBoard->memory, error)) {
            Error("simulated PIC: " + error);
            if (code == kExitDone) {
                code = kExitTransferFailed;
            }
        }
    }
    std::fflush(stdout);
    return code;
}

}  // namespace tavlo::cli

int main(int argc, char** argv) {
    std::vector<std::string> arguments = tavlo::Utf8Arguments(argc, argv);
    std::vector<char*> pointers;
    for (std::string& argument : arguments) {
        pointers.push_back(argument.data());
    }
    pointers.push_back(nullptr);
    return tavlo::cli::Main(static_cast<int>(arguments.size()), pointers.data());
}
