#pragma once
// What every tavlo-cli command shares: the global options, the checks of the
// numbers typed, the board (real or simulated) it runs on, and how a failed
// exchange is told to the operator. Each group of commands adds its own
// subcommands (board_commands.cpp, machine_commands.cpp, pic_commands.cpp) and
// runs through this context from the subcommand's callback.

#include <CLI/CLI.hpp>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "base/message_box.h"
#include "cli/cli_text.h"
#include "ops/operation.h"
#include "pic/hex_image.h"
#include "sim/pic_store.h"
#include "sim/rehearsed_faults.h"
#include "sim/simulated_platform.h"
#include "transport/hid_platform.h"
#include "transport/transport.h"

namespace tavlo::cli {

inline constexpr const char* kProgram = "tavlo-cli";

// Prints "tavlo-cli: TEXT" on stderr, and keeps TEXT for the JSON error.
void Error(const std::string& text);
// Every text Error printed in this run, one per line.
std::string ErrorsSoFar();

// The global options as typed, before any check.
struct GlobalOptions {
    std::string device;
    CLI::Option* simulate = nullptr;  // given, with or without a file
    std::string simulateFile;
    std::string wait = "0";
    std::string timeout = std::to_string(kReadTimeoutMs);
    bool yes = false;
    bool quiet = false;
    bool progress = false;
    bool noProgress = false;
    bool json = false;
    bool trace = false;
    std::string fault;
};

// The checked values the commands run with.
struct Settings {
    bool simulate = false;
    bool quiet = false;
    bool progress = false;
    bool waitForOperator = true;
    uint64_t waitSeconds = 0;
    uint64_t timeoutMs = kReadTimeoutMs;
    bool json = false;
    bool trace = false;
    std::optional<sim::RehearsedFault> fault;
};

// Numbers, checked as the window's fields check them; every error is kept so
// that the operator sees them all at once.
struct NumberChecks {
    std::vector<std::string> errors;
    uint64_t operator()(const char* option, const std::string& text, bool allowHex, uint64_t low,
                        uint64_t high);
};

// The transport's boxes: the command line tells their causes itself, in English.
class QuietBoxes : public MessageBoxService {
public:
    BoxAnswer ShowBox(const BoxRequest& request) override;
};

// Reads the stop signal: an operation then ends after the exchange in flight
// (Cancelled), and the last progress tells how far it got.
class CliHost : public ops::Host {
public:
    CliHost(bool showLog, bool showProgress, const char* unit)
        : m_showLog(showLog), m_showProgress(showProgress), m_unit(unit) {}
    ~CliHost() override { EndProgress(); }

    void Log(const std::string& line) override;
    void Pause(uint32_t millis) override;
    bool Progress(uint64_t done, uint64_t total) override;
    void EndProgress();
    // The units done when Progress was last told, drawn or not.
    uint64_t LastDone() const { return m_lastDone; }

private:
    bool m_showLog;
    bool m_showProgress;
    const char* m_unit;
    bool m_drawn = false;
    uint64_t m_lastStep = UINT64_MAX;
    uint64_t m_lastDone = 0;
    std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
};

enum class Jumper { Normal, Programming };

// The board and what the command line knows of it for this run.
struct Session {
    std::unique_ptr<hid::Platform> platform;
    sim::SimulatedPlatform* simulated = nullptr;       // set with --simulate
    std::unique_ptr<sim::SimulatedPicStore> picStore;  // set with --simulate=FILE
    std::unique_ptr<hid::Platform> trace;              // with --trace: installed over `platform`
    QuietBoxes boxes;
};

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
    // a command that needs the jumper in `jumper` position), installed.
    int OpenPlatform(Jumper jumper);
    // Opens the platform, attaches the one board, sets the simulated jumper, runs
    // `command`, and keeps the simulated PIC when the run changed it.
    int RunOnBoard(Jumper jumper, const std::function<int()>& command);

    // The exit code for a board operation's result, with its message.
    // `interrupted` says what a run stopped by a signal leaves behind ("the PIC
    // is incomplete; write it again").
    int ReportOutcome(const ops::Result& result, Jumper jumper, const char* interrupted = "") const;
    // The operator presses RESET on the board; with no terminal to answer on, or
    // with --yes or the simulated board, nobody is waited for.
    bool OperatorStep(const char* text) const;
    // Each boot-loader command starts as Read PIC does: the preamble, then RESET.
    int StartBootLoader() const;
};

// Boards that match the selection (path or serial), or all of them without one.
std::vector<BoardListing> MatchingBoards(const std::string& device);
// Waits up to `seconds` for at least one board that matches.
std::vector<BoardListing> WaitForBoards(const std::string& device, uint64_t seconds);
std::string BoardLine(const BoardListing& board);

// Loads and checks a HEX file before anything goes to the board; "-" reads
// standard input.
int LoadImage(Context& context, const std::string& path, HexImage& image);
// What check, write and verify do first: the global options' checks, then the
// HEX file loaded. A command that runs on the board (`onBoard`) refuses the
// simulated PIC's own memory file as its image. kExitDone when `image` is ready.
int LoadCheckedImage(Context& context, const std::string& path, HexImage& image, bool onBoard);

// "0x1A2B": a word address or a checksum as PIC tools print them.
std::string Hex4(uint32_t value);
// A file named on the command line must not be the simulated PIC's own memory
// file (the save at the end of the run would write over it): exit 1 then.
int RefuseSimulatedPicFile(const Context& context, const std::string& path, const char* what);
// A value as a message shows it: long ones cut, so that an error stays readable.
std::string Shown(const std::string& value);
// `text` with every long `value` in it cut as Shown cuts it: for messages made
// elsewhere (the parser's, the simulated PIC's) that quote what was typed.
std::string ShownIn(std::string text, const std::string& value);
// The last progress an operation reported: done and total, for "interrupted
// after N of M".
struct LastProgress {
    uint64_t done = 0;
    uint64_t total = 0;
    const char* unit = "";  // as the host was given it: "words", "words programmed"
};
LastProgress LastReportedProgress();

// Every option that takes a value refuses an empty one (an unset variable in a
// script would otherwise read as "not given"), naming the option.
void RefuseEmptyValues(CLI::App& app);

// Each group of commands adds its subcommands, in the order --help lists them.
void AddBoardCommands(CLI::App& app, Context& context);
void AddMachineCommands(CLI::App& app, Context& context);
void AddPicCommands(CLI::App& app, Context& context);
void AddFileCommands(CLI::App& app, Context& context);

}  // namespace tavlo::cli
