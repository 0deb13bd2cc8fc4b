#include "cli/cli_context.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <iterator>
#include <thread>

#include "base/file_io.h"
#include "cli/interrupt.h"
#include "cli/trace_platform.h"
#include "ops/pic_ops.h"
#include "pic/hex_check_english.h"
#include "pic/hex_line_input.h"
#include "sim/demo_platform.h"
#include "transport/system_platform.h"

namespace tavlo::cli {
namespace {

LastProgress g_lastProgress;

// The system's text for an error code, without its line break.
std::string SystemText(int code) {
    std::string text = InstalledPlatform()->ErrorText(code);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.pop_back();
    }
    return text;
}

const char* JumperName(Jumper jumper) {
    return jumper == Jumper::Normal ? "normal" : "programming";
}

std::vector<std::string>& ErrorTexts() {
    static std::vector<std::string> texts;
    return texts;
}

// The terminal's width for the progress line; 80 when it cannot be known.
unsigned TerminalColumns() {
    const unsigned columns = tavlo::TerminalColumns(stderr);
    return columns > 0 ? columns : 80;
}

// Why the board at `path` was not attached, in English, naming the cause.
std::string AttachFailureText(const std::string& path) {
    const AttachFailure& failure = LastAttachFailure();
    const std::string board = "the board at " + path;
    const std::string reason = failure.code != 0 ? ": " + SystemText(failure.code) : "";
    switch (failure.refusal) {
        case AttachRefusal::InUse:
            return board + " is in use by another program";
        case AttachRefusal::CannotOpen:
            return CannotOpenText(*InstalledPlatform(), board, failure.code);
        case AttachRefusal::Unreadable:
            return "cannot read the report descriptor of " + board + reason;
        case AttachRefusal::TooShort:
        case AttachRefusal::TooLong:
            return board + " announces reports of " +
                   std::to_string(hidCaps.InputReportByteLength) + " / " +
                   std::to_string(hidCaps.OutputReportByteLength) + " bytes, " +
                   (failure.refusal == AttachRefusal::TooShort
                        ? "too short to carry a command"
                        : "beyond the " + std::to_string(kReportBufferSize) +
                              " this program exchanges") +
                   ": not used";
        case AttachRefusal::None:
            break;
    }
    return board + " could not be opened";
}

// Finds the one board to use and attaches it; an exit code when there is none.
int AttachBoard(const std::string& device, const Settings& settings) {
    const std::vector<BoardListing> boards = WaitForBoards(device, settings.waitSeconds);
    if (boards.empty()) {
        Error(device.empty() ? "no board" : "no board matches --device " + Shown(device));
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
        Error(AttachFailureText(board.path));
        return kExitNoBoard;
    }
    return kExitDone;
}

}  // namespace

void Error(const std::string& text) {
    std::fprintf(stderr, "%s: %s\n", kProgram, text.c_str());
    ErrorTexts().push_back(text);
}

std::string ErrorsSoFar() {
    std::string text;
    for (const std::string& line : ErrorTexts()) {
        text += (text.empty() ? "" : "\n") + line;
    }
    return text;
}

std::string Hex4(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%04X", value);
    return text;
}

uint64_t NumberChecks::operator()(const char* option, const std::string& text, bool allowHex,
                                  uint64_t low, uint64_t high) {
    const NumberCheck check = CheckNumber(option, text, allowHex, low, high);
    if (!check.error.empty()) {
        errors.push_back(check.error);
    }
    return check.value;
}

BoxAnswer QuietBoxes::ShowBox(const BoxRequest&) {
    // The transport's boxes speak the window's French and name the platform's
    // calls; every cause they tell is told in English where the command line
    // meets it (AttachFailureText, ReportOutcome).
    return BoxAnswer::Ok;
}

void CliHost::Log(const std::string& line) {
    if (m_showLog) {
        EndProgress();
        std::fprintf(stderr, "%s\n", line.c_str());
    }
}

void CliHost::Pause(uint32_t millis) {
    std::this_thread::sleep_for(std::chrono::milliseconds(millis));
}

bool CliHost::Progress(uint64_t done, uint64_t total) {
    g_lastProgress = {done, total, m_unit};
    m_lastDone = done;
    if (StopSignal() != 0) {
        return false;  // the exchange in flight is done: stop here
    }
    if (!m_showProgress) {
        return true;
    }
    // Redrawn at most once per percent: a bar must not cost the transfer.
    const uint64_t step = total / 100 + 1;
    if (done == total || done / step != m_lastStep) {
        m_lastStep = done / step;
        const auto elapsed = std::chrono::duration_cast<std::chrono::seconds>(
            std::chrono::steady_clock::now() - m_start);
        std::fprintf(stderr, "\r%s",
                     ProgressLineText(done, total, m_unit, static_cast<uint64_t>(elapsed.count()),
                                      TerminalColumns())
                         .c_str());
        std::fflush(stderr);
        m_drawn = true;
    }
    return true;
}

void CliHost::EndProgress() {
    if (m_drawn) {
        std::fputc('\n', stderr);
        m_drawn = false;
        m_lastStep = UINT64_MAX;
    }
}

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
    if (!checks.errors.empty()) {
        for (const std::string& error : checks.errors) {
            Error(error);
        }
        return false;
    }
    settings.simulate = options.simulate->count() > 0;
    settings.quiet = options.quiet;
    settings.progress =
        options.progress || (!options.noProgress && !options.quiet && IsTerminal(stderr));
    // The simulated board stops at the RESET prompt as a real one does, for an
    // operator at a terminal to try it.
    settings.waitForOperator = !options.yes && IsTerminal(stdin);
    settings.json = options.json;
    settings.trace = options.trace;
    return true;
}

int Context::OpenPlatform(Jumper jumper) {
    if (settings.simulate) {
        auto simulation = sim::MakeDemoPlatform();
        if (settings.fault) {
            sim::ApplyRehearsedFault(
                *simulation, *settings.fault,
                jumper == Jumper::Normal ? sim::Jumper::Normal : sim::Jumper::Programming);
        }
        session.simulated = simulation.get();
        if (!options.simulateFile.empty()) {
            session.picStore =
                std::make_unique<sim::SimulatedPicStore>(*simulation, options.simulateFile);
            std::string error;
            if (!session.picStore->Load(error)) {
                Error("simulated PIC: " + ShownIn(error, options.simulateFile));
                return kExitHexRefused;
            }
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
    if (settings.trace) {
        session.trace = std::make_unique<TracePlatform>(*platform, start);
        platform = session.trace.get();
    }
    InstallPlatform(platform);
    InstallMessageBoxService(&session.boxes);
    SetReadTimeoutMillis(static_cast<int>(settings.timeoutMs));
    return kExitDone;
}

int Context::RunOnBoard(Jumper jumper, const std::function<int()>& command) {
    if (const int code = OpenPlatform(jumper); code != kExitDone) {
        return code;
    }
    if (const int code = AttachBoard(options.device, settings); code != kExitDone) {
        return code;
    }
    if (session.simulated) {
        if (sim::Board* board = session.simulated->BoardAt(AttachedDevicePath())) {
            board->jumper =
                jumper == Jumper::Normal ? sim::Jumper::Normal : sim::Jumper::Programming;
        }
    }
    int code = command();
    // The simulated PIC is saved only when something may have changed it, so a
    // refused or read-only run leaves its file as it was.
    if (session.picStore) {
        std::string error;
        if (!session.picStore->SaveIfChanged(error)) {
            Error("simulated PIC: " + ShownIn(error, options.simulateFile));
            if (code == kExitDone) {
                code = kExitTransferFailed;
            }
        }
    }
    return code;
}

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
                const std::string unit = g_lastProgress.unit;
                const std::string noun = unit.substr(0, unit.find(' '));
                Error("interrupted after " + std::to_string(g_lastProgress.done) + " of " +
                      std::to_string(g_lastProgress.total) + (noun.empty() ? "" : " " + noun) +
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

std::vector<BoardListing> MatchingBoards(const std::string& device) {
    std::vector<BoardListing> boards = ListBoards();
    if (device.empty()) {
        return boards;
    }
    // The platform's rule, as the window's: one device, one spelling.
    const hid::Platform& platform = *InstalledPlatform();
    const std::string canonical = platform.CanonicalDevicePath(device);
    std::vector<BoardListing> matching;
    for (BoardListing& board : boards) {
        if (platform.CanonicalDevicePath(board.path) == canonical ||
            (!board.serialNumber.empty() && board.serialNumber == device)) {
            matching.push_back(std::move(board));
        }
    }
    return matching;
}

std::string BoardLine(const BoardListing& board) {
    return FormatBoardLine(board.path, board.serialNumber, board.productName, board.lengths.input,
                           board.lengths.output);
}

std::vector<BoardListing> WaitForBoards(const std::string& device, uint64_t seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    bool told = false;
    for (;;) {
        std::vector<BoardListing> boards = MatchingBoards(device);
        if (!boards.empty() || std::chrono::steady_clock::now() >= deadline || StopSignal() != 0) {
            return boards;
        }
        // Said once, to an operator at a terminal: a script knows what it asked for.
        if (!told && IsTerminal(stderr)) {
            std::fprintf(stderr,
                         "%s: waiting up to %llu s for the board: check the USB cable and, "
                         "for read/erase/write/verify, the jumper in programming position\n",
                         kProgram, static_cast<unsigned long long>(seconds));
            told = true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

int LoadImage(Context& context, const std::string& path, HexImage& image) {
    HexCheckResult check;
    if (path == "-") {
        // A pipe has no size to look at: reading one byte past the cap is enough
        // to refuse it, and memory stays bounded whatever is piped in.
        std::string text;
        char chunk[65536];
        while (text.size() <= kHexMaxFileBytes && std::cin.read(chunk, sizeof chunk).gcount() > 0) {
            text.append(chunk, static_cast<std::size_t>(std::cin.gcount()));
        }
        check = LoadHexImageText(text, image);
    } else {
        check = LoadHexImage(path, image);
    }
    if (!check.Ok()) {
        Error((path == "-" ? std::string("standard input") : Shown(path)) +
              ": HEX file refused: " + HexCheckMessageEnglish(check));
        if (check.line != 0) {
            context.errorDetails["line"] = check.line;
        }
        return kExitHexRefused;
    }
    return kExitDone;
}

int LoadCheckedImage(Context& context, const std::string& path, HexImage& image, bool onBoard) {
    NumberChecks checks = context.StartChecks();
    if (!context.FinishChecks(checks)) {
        return kExitUsage;
    }
    if (onBoard) {
        if (const int code = RefuseSimulatedPicFile(context, path, "the HEX file");
            code != kExitDone) {
            return code;
        }
    }
    // A HEX file is checked whole before any board is looked for.
    return LoadImage(context, path, image);
}

int RefuseSimulatedPicFile(const Context& context, const std::string& path, const char* what) {
    if (context.options.simulateFile.empty()) {
        return kExitDone;
    }
    if (tavlo::SameFile(context.options.simulateFile, path)) {
        Error(std::string(what) + " " + Shown(path) +
              " is the simulated PIC's memory file: the run would write over it");
        return kExitUsage;
    }
    return kExitDone;
}

std::string Shown(const std::string& value) {
    constexpr size_t kLongest = 120;
    if (value.size() <= kLongest) {
        return value;
    }
    size_t cut = kLongest - 3;
    while (cut > 0 && (static_cast<unsigned char>(value[cut]) & 0xC0) == 0x80) {
        --cut;  // not inside a UTF-8 character
    }
    return value.substr(0, cut) + "...";
}

std::string ShownIn(std::string text, const std::string& value) {
    const std::string shown = Shown(value);
    if (shown.size() == value.size()) {
        return text;
    }
    for (size_t at = text.find(value); at != std::string::npos;
         at = text.find(value, at + shown.size())) {
        text.replace(at, value.size(), shown);
    }
    return text;
}

LastProgress LastReportedProgress() {
    return g_lastProgress;
}

void RefuseEmptyValues(CLI::App& app) {
    const CLI::Validator notEmpty(
        [](std::string& value) {
            return value.empty() ? std::string("an empty value is not allowed") : std::string();
        },
        "", "NotEmpty");
    for (CLI::Option* option : app.get_options()) {
        if (option->get_type_size() != 0 && option->get_expected_max() > 0) {
            option->check(notEmpty);
        }
    }
    for (CLI::App* subcommand : app.get_subcommands({})) {
        RefuseEmptyValues(*subcommand);
    }
}

}  // namespace tavlo::cli
