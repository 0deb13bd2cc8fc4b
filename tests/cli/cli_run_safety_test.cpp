// tavlo-cli as real processes where a run meets the world: paths that are links,
// FIFOs, devices or read-only files; a board or simulated PIC another run holds.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "cli/cli_run.h"
#include "pic/hex_image.h"
#include "sim/pic_image_file.h"
#include "support/temp_files.h"
#include "support/write_targets.h"

namespace tavlo::test {
namespace {

// read -o keeps what the path names, by the same rule as the window's save; and
// "-" is standard output.
class CliReadTarget : public testing::TestWithParam<WriteTarget> {};

TEST_P(CliReadTarget, KeepsWhatThePathNames) {
    const WriteTarget& target = GetParam();
    const CliRun reference = RunCli({"--simulate", "read", "-o", "-"});
    ASSERT_EQ(reference.code, 0) << reference.err;
    ASSERT_EQ(reference.out.rfind(":10000000", 0), 0u) << "stdout holds no HEX file";

    const std::string folder = FreshFolder();
    const std::string path = target.make(folder);
    const std::set<std::string> before = FolderEntries(folder);
    std::unique_ptr<FifoReader> reader;
    if (IsFifo(path)) {
        reader = std::make_unique<FifoReader>(path);
    }
    const CliRun run = RunCli({"--simulate", "read", "-o", path});
    const std::string fifoText = reader ? reader->Finish() : "";
    CheckTargetFate(target, folder, path, before, run.code == 0, reference.out, fifoText);
    if (run.code != 0) {
        EXPECT_EQ(run.code, 5) << run.err;
        EXPECT_NE(run.err.find(path), std::string::npos) << run.err;
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, CliReadTarget, testing::ValuesIn(kWriteTargets),
                         [](const auto& info) { return std::string(info.param.name); });

// A simulated PIC held by another program (flock(1), another run): refused at
// once with exit 2, the file untouched; once free, the run goes through.
TEST(CliLock, ASimulatedPicHeldElsewhereIsRefusedAtOnce) {
    const std::string folder = FreshFolder();
    const std::string pic = folder + "/pic.hex";
    ASSERT_EQ(RunCli({"--simulate=" + pic, "erase"}).code, 0);
    const std::string saved = Slurp(pic);

    const int holder = ::open(pic.c_str(), O_RDONLY);
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);
    for (const std::vector<std::string>& command :
         {std::vector<std::string>{"erase"}, {"read", "--words", "4"}, {"status"}}) {
        std::vector<std::string> args{"--simulate=" + pic};
        args.insert(args.end(), command.begin(), command.end());
        const CliRun run = RunCli(args);
        EXPECT_EQ(run.code, 2) << command[0];
        EXPECT_NE(run.err.find("the simulated board " + pic + " is in use by another program"),
                  std::string::npos)
            << run.err;
        EXPECT_TRUE(run.out.empty());
    }
    EXPECT_EQ(Slurp(pic), saved);
    ::close(holder);
    EXPECT_EQ(RunCli({"--simulate=" + pic, "read", "--words", "4"}).code, 0);
}

// tavlo-cli started and left running, with its stdout and stderr where the
// test says (a path; empty: a file of its own), for signals and closed pipes.
struct Running {
    pid_t pid = -1;
    std::string errPath;
};

Running Start(const std::vector<std::string>& args, const std::string& outPath,
              const std::string& errPath, int errFd = -1, const std::string& inPath = "/dev/null") {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, inPath.c_str(), O_RDONLY | O_NOCTTY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    if (errFd >= 0) {
        posix_spawn_file_actions_adddup2(&actions, errFd, 2);
    } else {
        posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
    }
    std::vector<std::string> store{TAVLO_CLI_PATH};
    store.insert(store.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& arg : store) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    Running running;
    running.errPath = errPath;
    EXPECT_EQ(posix_spawn(&running.pid, TAVLO_CLI_PATH, &actions, nullptr, argv.data(), environ),
              0);
    posix_spawn_file_actions_destroy(&actions);
    return running;
}

int Finish(const Running& running) {
    int status = 0;
    ::waitpid(running.pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Started with progress on stderr, and stopped by `signal` once that progress
// shows `shown`: halfway through the work, after its first exchanges.
void AwaitShown(const Running& run, const std::string& shown) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (Slurp(run.errPath).find(shown) == std::string::npos &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

Running StartAndStop(const std::vector<std::string>& args, const std::string& errPath,
                     const std::string& shown, int signal,
                     const std::string& outPath = "/dev/null") {
    const Running run = Start(args, outPath, errPath);
    AwaitShown(run, shown);
    ::kill(run.pid, signal);
    return run;
}

// A terminal for a run's stdin: the run's side, and ours to type on.
struct Terminal {
    Terminal() {
        master = ::posix_openpt(O_RDWR | O_NOCTTY);
        EXPECT_GE(master, 0);
        // The program under test must not inherit the master: closing it here is
        // the terminal's hang-up only if no other process holds it open.
        EXPECT_EQ(::fcntl(master, F_SETFD, FD_CLOEXEC), 0);
        EXPECT_EQ(::grantpt(master), 0);
        EXPECT_EQ(::unlockpt(master), 0);
        path = ::ptsname(master);
    }
    ~Terminal() { ::close(master); }
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;
    int master = -1;
    std::string path;
};

std::string Image(uint32_t words) {
    std::vector<HexWord> image;
    for (uint32_t a = 0; a < words; ++a) {
        image.push_back({a, static_cast<uint16_t>((a * 5 + 1) & 0x3FFF)});
    }
    return FormatHexWords(image);
}

sim::PicMemory LoadPic(const std::string& path) {
    sim::PicMemory memory;
    std::string error;
    EXPECT_TRUE(sim::LoadSimulatedPic(path, memory, error)) << error;
    return memory;
}

// A stop signal in the middle of a write: the exchange in flight finishes, the
// run says how far it got and what that leaves, exits 128 + the signal, and
// the simulated PIC is saved as the real one would be: partly programmed.
TEST(CliSignal, AWriteStoppedHalfwaySaysSoAndKeepsWhatWasProgrammed) {
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        const std::string folder = FreshFolder();
        const std::string pic = folder + "/pic.hex";
        const std::string hex = folder + "/image.hex";
        PutFile(hex, Image(8192), 0644);
        const Running run =
            StartAndStop({"--simulate=" + pic, "--simulate-fault=slow", "--progress", "write", hex},
                         folder + "/err", "words programmed", signal);
        EXPECT_EQ(Finish(run), 128 + signal);
        const std::string err = Slurp(run.errPath);
        EXPECT_NE(err.find("interrupted after "), std::string::npos) << err;
        EXPECT_NE(err.find(" of 8192 words: the PIC is incomplete; write it again"),
                  std::string::npos)
            << err;
        EXPECT_EQ(err.find("verified"), std::string::npos) << err;
        // Saved as it now is: the first words programmed, the last still erased.
        const sim::PicMemory memory = LoadPic(pic);
        EXPECT_EQ(memory.Read(0), 1);
        EXPECT_EQ(memory.Read(8191), sim::kErasedWord);
        EXPECT_EQ(FolderEntries(folder), (std::set<std::string>{"err", "image.hex", "pic.hex"}))
            << "a temporary file was left behind";
    }
}

// A second signal right after the first: the run still ends as the first
// asks, and the simulated PIC's file holds what the simulated PIC holds.
TEST(CliSignal, ASecondSignalStillSavesTheSimulatedPic) {
    const std::string folder = FreshFolder();
    const std::string pic = folder + "/pic.hex";
    const std::string hex = folder + "/image.hex";
    PutFile(hex, Image(8192), 0644);
    const Running run =
        Start({"--simulate=" + pic, "--simulate-fault=slow", "--progress", "--yes", "write", hex},
              "/dev/null", folder + "/err");
    AwaitShown(run, "words programmed");
    ::kill(run.pid, SIGINT);
    ::kill(run.pid, SIGINT);
    EXPECT_EQ(Finish(run), 128 + SIGINT);
    EXPECT_NE(Slurp(run.errPath).find("the PIC is incomplete"), std::string::npos)
        << Slurp(run.errPath);
    const sim::PicMemory memory = LoadPic(pic);
    EXPECT_EQ(memory.Read(0), 1) << "the file does not hold the words programmed";
    EXPECT_EQ(memory.Read(8191), sim::kErasedWord);
}

// write - given a standard input that holds no text at all says what it is.
TEST(CliInput, AStandardInputThatIsNoTextSaysWhatItIs) {
    const std::string folder = FreshFolder();
    struct Case {
        const char* name;
        const char* redirect;
        const char* said;
    };
    for (const Case& c : {Case{"Closed", "<&-", "standard input is closed"},
                          Case{"Folder", "< /", "standard input is a folder"}}) {
        SCOPED_TRACE(c.name);
        const std::string command = std::string(TAVLO_CLI_PATH) + " --simulate --yes write - " +
                                    c.redirect + " 2>" + folder + "/err";
        const int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 5);
        EXPECT_NE(Slurp(folder + "/err").find(c.said), std::string::npos) << Slurp(folder + "/err");
    }
}

// A read or a verify stopped halfway names its count in words and what it
// leaves: no backup file (nor a temporary one), no verdict.
TEST(CliSignal, AReadOrVerifyStoppedHalfwaySaysWhatItLeaves) {
    struct Case {
        const char* name;
        std::vector<std::string> command;
        const char* said;
        const char* shown;  // the progress that shows the work under way
    };
    for (const Case& c : {Case{"Read",
                               {"read", "-o", "backup.hex"},
                               " of 8197 words: nothing was written",
                               " words"},
                          Case{"Verify",
                               {"verify", "image.hex"},
                               " of 8192 words: the PIC was not verified",
                               "words compared"}}) {
        SCOPED_TRACE(c.name);
        const std::string folder = FreshFolder();
        const std::string pic = folder + "/pic.hex";
        PutFile(folder + "/image.hex", Image(8192), 0644);
        std::vector<std::string> args{"--simulate=" + pic, "--simulate-fault=slow", "--progress"};
        for (const std::string& arg : c.command) {
            args.push_back(arg.ends_with(".hex") ? folder + "/" + arg : arg);
        }
        const Running run = StartAndStop(args, folder + "/err", c.shown, SIGINT);
        EXPECT_EQ(Finish(run), 128 + SIGINT);
        const std::string err = Slurp(run.errPath);
        EXPECT_NE(err.find("interrupted after "), std::string::npos) << err;
        EXPECT_NE(err.find(c.said), std::string::npos) << err;
        EXPECT_EQ(err.find("verified:"), std::string::npos) << err;
        std::set<std::string> entries = FolderEntries(folder);
        entries.erase("pic.hex");  // made for the lock, kept or not
        EXPECT_EQ(entries, (std::set<std::string>{"err", "image.hex"}))
            << "a backup or a temporary file was left behind";
    }
}

// A board that never replies, and a time-out of an hour: the stop ends the
// wait for the reply at once and says so. Bounded: a run still going after 20 s
// is killed and the case fails.
TEST(CliSignal, AStopEndsTheWaitForTheBoardsReply) {
    const struct {
        const char* name;
        std::vector<std::string> command;
        const char* said;
    } cases[] = {
        {"Status", {"status"}, "interrupted while waiting for the board's reply\n"},
        {"Cut", {"cut", "forward"}, "interrupted while waiting for the board's reply\n"},
        {"Read",
         {"read", "--words", "4"},
         "interrupted while waiting for the board's reply: "
         "nothing was sent"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = FreshFolder();
        std::vector<std::string> args{"--simulate", "--simulate-fault=no-reply", "--trace",
                                      "--timeout", "3600000"};
        args.insert(args.end(), c.command.begin(), c.command.end());
        // The trace's first line is the first report sent: its reply is awaited.
        const Running run = StartAndStop(args, folder + "/err", " > ", SIGINT);
        int status = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (::waitpid(run.pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                ::kill(run.pid, SIGKILL);
                ::waitpid(run.pid, &status, 0);
                ADD_FAILURE() << "still waiting for the reply after the stop";
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 128 + SIGINT);
        const std::string err = Slurp(run.errPath);
        EXPECT_NE(err.find(c.said), std::string::npos) << err;
    }
}

// Once the work is done, a stop changes nothing: the erase sent, the backup
// written whole, the run ends with 0. The stop comes as the work ends.
TEST(CliSignal, AStopAfterTheWorkChangesNothing) {
    const std::string folder = FreshFolder();
    const std::string pic = folder + "/pic.hex";
    const std::string backup = folder + "/backup.hex";
    // The last progress line (8197 of 8197) comes after the last exchange.
    const Running run = StartAndStop(
        {"--simulate=" + pic, "--simulate-fault=slow", "--progress", "read", "-o", backup},
        folder + "/err", "8197/8197", SIGINT);
    EXPECT_EQ(Finish(run), 0) << Slurp(run.errPath);
    HexImage image;
    EXPECT_TRUE(LoadHexImage(backup, image).Ok());
    EXPECT_EQ(image.WordCount(), 8197u);
}

// write asks before it erases: an end of input (Ctrl-D at a terminal) at the
// first prompt leaves the PIC as it was and says nothing was sent.
TEST(CliPrompt, EndOfInputBeforeTheEraseSendsNothing) {
    const std::string folder = FreshFolder();
    const std::string pic = folder + "/pic.hex";
    const std::string hex = folder + "/image.hex";
    PutFile(hex, Image(16), 0644);
    ASSERT_EQ(RunCli({"--simulate=" + pic, "--yes", "write", hex}).code, 0);
    const std::string before = Slurp(pic);

    const Terminal terminal;
    const Running run =
        Start({"--simulate=" + pic, "write", hex}, "/dev/null", folder + "/err", -1, terminal.path);
    AwaitShown(run, "press Enter: ");
    const char endOfInput = 0x04;  // Ctrl-D
    ASSERT_EQ(::write(terminal.master, &endOfInput, 1), 1);
    EXPECT_EQ(Finish(run), 7);
    const std::string err = Slurp(run.errPath);
    EXPECT_NE(err.find("stopped at the prompt (end of input): nothing was sent"), std::string::npos)
        << err;
    EXPECT_EQ(Slurp(pic), before) << "the PIC was erased before the question";
}

// A run whose controlling terminal is `terminal` (a session of its own), its
// stdin that terminal and its stderr the file `errPath`: the operator at a
// terminal whose messages go to a log.
Running StartOnTerminal(const std::vector<std::string>& args, const Terminal& terminal,
                        const std::string& errPath) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, terminal.path.c_str(), O_RDWR, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    std::vector<std::string> store{TAVLO_CLI_PATH};
    store.insert(store.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& arg : store) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    Running running;
    running.errPath = errPath;
    EXPECT_EQ(
        posix_spawn(&running.pid, TAVLO_CLI_PATH, &actions, &attributes, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return running;
}

// What the terminal showed, read until `shown` is in it (or 20 s passed).
std::string AwaitOnTerminal(const Terminal& terminal, const std::string& shown) {
    std::string screen;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    const int flags = ::fcntl(terminal.master, F_GETFL);
    ::fcntl(terminal.master, F_SETFL, flags | O_NONBLOCK);
    while (screen.find(shown) == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        char buffer[256];
        const ssize_t got = ::read(terminal.master, buffer, sizeof buffer);
        if (got > 0) {
            screen.append(buffer, static_cast<size_t>(got));
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    ::fcntl(terminal.master, F_SETFL, flags);
    return screen;
}

bool StillRunning(const Running& run) {
    int status = 0;
    return ::waitpid(run.pid, &status, WNOHANG) == 0;
}

// Only Enter on an empty line goes on: n stops with exit 7 and what was sent,
// anything else is asked again, a line typed before the question answers
// nothing, and a terminal that hangs up is a stop (129). The question is seen
// on the terminal although stderr goes to a log.
TEST(CliPrompt, OnlyEnterAloneGoesOn) {
    struct Case {
        const char* name;
        std::vector<std::string> typed;  // each once the prompt (or its repeat) shows
        bool hangUp;                     // then the terminal hangs up
        int code;
        const char* said;
        bool programmed;
    };
    const Case cases[] = {
        {"Enter", {"\n"}, false, 0, "programmed 16 words", true},
        {"N", {"n\n"}, false, 7, "stopped at the prompt (answered no): nothing was sent", false},
        {"NonInCapitals", {"NON\n"}, false, 7, "(answered no): nothing was sent", false},
        {"NoWaitIsAskedAgain", {"no, wait\n", "no\n"}, false, 7, "(answered no)", false},
        {"AbcThenEndOfInput",
         {"abc\n", "\x04"},
         false,
         7,
         "(end of input): nothing was sent",
         false},
        {"HangUp", {}, true, 129, "nothing was sent", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = FreshFolder();
        const std::string pic = folder + "/pic.hex";
        const std::string hex = folder + "/image.hex";
        PutFile(hex, Image(16), 0644);
        ASSERT_EQ(RunCli({"--simulate=" + pic, "erase"}).code, 0);
        const std::string before = Slurp(pic);

        Terminal terminal;
        const Running run =
            StartOnTerminal({"--simulate=" + pic, "--no-progress", "write", "--no-verify", hex},
                            terminal, folder + "/err");
        std::string screen = AwaitOnTerminal(terminal, "press Enter: ");
        EXPECT_NE(screen.find("Press the board's RESET button now, then press Enter: "),
                  std::string::npos)
            << "the question is not on the terminal: " << screen;
        for (size_t i = 0; i < c.typed.size(); ++i) {
            ASSERT_EQ(::write(terminal.master, c.typed[i].data(), c.typed[i].size()),
                      static_cast<ssize_t>(c.typed[i].size()));
            if (i + 1 < c.typed.size()) {
                screen = AwaitOnTerminal(terminal, "or type n and Enter to stop: ");
                EXPECT_NE(screen.find("Press Enter alone to go on"), std::string::npos) << screen;
            }
        }
        if (c.hangUp) {
            ::close(terminal.master);
            terminal.master = -1;
        }
        EXPECT_EQ(Finish(run), c.code);
        const std::string err = Slurp(run.errPath);
        EXPECT_NE(err.find(c.said), std::string::npos) << err;
        EXPECT_EQ(Slurp(pic) != before, c.programmed) << err;
    }
}

// An Enter typed while the HEX file is read and the board looked for answers
// no prompt: the question waits for an answer given once it is shown.
TEST(CliPrompt, InputTypedAheadIsDiscarded) {
    const std::string folder = FreshFolder();
    const std::string pic = folder + "/pic.hex";
    const std::string hex = folder + "/image.hex";
    PutFile(hex, Image(8192), 0644);
    ASSERT_EQ(RunCli({"--simulate=" + pic, "erase"}).code, 0);
    const std::string before = Slurp(pic);
    Terminal terminal;
    ASSERT_EQ(::write(terminal.master, "\n", 1), 1);  // before the run even starts
    const Running run =
        StartOnTerminal({"--simulate=" + pic, "write", hex}, terminal, folder + "/err");
    AwaitOnTerminal(terminal, "press Enter: ");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(StillRunning(run)) << Slurp(run.errPath);
    EXPECT_EQ(Slurp(pic), before) << "erased without an answer";
    ASSERT_EQ(::write(terminal.master, "n\n", 2), 2);
    EXPECT_EQ(Finish(run), 7);
}

// write - and verify - at a terminal: the HEX text would take the terminal's
// input up to its end, and the prompt after it could not be answered.
TEST(CliPrompt, HexFromTheTerminalNeedsYes) {
    const std::string folder = FreshFolder();
    for (const char* command : {"write", "verify"}) {
        SCOPED_TRACE(command);
        const Terminal terminal;
        const Running run = Start({"--simulate=" + folder + "/pic.hex", command, "-"}, "/dev/null",
                                  folder + "/err", -1, terminal.path);
        EXPECT_EQ(Finish(run), 1);
        EXPECT_NE(Slurp(run.errPath).find("give --yes"), std::string::npos) << Slurp(run.errPath);
    }
}

// With --json, the runs a stop or a prompt ends are one document too, its error
// code the exit code and its message what stderr said; a stop that came once
// the work was done leaves the result whole and no error.
TEST(CliJson, StopsAndPromptsEndInOneDocumentWithTheExitCode) {
    struct Case {
        const char* name;
        std::vector<std::string> command;  // after --json --simulate=PIC; image.hex is made
        const char* shown;                 // stderr shows it: the moment to act
        int signal;                        // sent then; 0: Ctrl-D typed on the terminal
        int code;
        const char* said;  // in stderr and in the document's message; "" for none
    };
    const Case cases[] = {
        {"WriteStopped",
         {"--simulate-fault=slow", "--progress", "--yes", "write", "image.hex"},
         "words programmed",
         SIGINT,
         128 + SIGINT,
         " of 8192 words: the PIC is incomplete"},
        {"ReadStopped",
         {"--simulate-fault=slow", "--progress", "--yes", "read", "-o", "backup.hex"},
         " words",
         SIGTERM,
         128 + SIGTERM,
         " of 8197 words: nothing was written"},
        {"VerifyStopped",
         {"--simulate-fault=slow", "--progress", "--yes", "verify", "image.hex"},
         "words compared",
         SIGHUP,
         128 + SIGHUP,
         " of 8192 words: the PIC was not verified"},
        {"ReplyAwaited",
         {"--simulate-fault=no-reply", "--trace", "--timeout", "3600000", "status"},
         " > ",
         SIGINT,
         128 + SIGINT,
         "interrupted while waiting for the board's reply"},
        {"StopOnceTheReadIsDone",
         {"--simulate-fault=slow", "--progress", "--yes", "read", "-o", "backup.hex"},
         "8197/8197",
         SIGINT,
         0,
         ""},
        {"StopAtThePrompt",
         {"write", "image.hex"},
         "press Enter: ",
         SIGINT,
         128 + SIGINT,
         "interrupted at the RESET prompt: nothing was sent"},
        {"EndOfInputAtThePrompt",
         {"write", "image.hex"},
         "press Enter: ",
         0,
         7,
         "stopped at the prompt (end of input): nothing was sent"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = FreshFolder();
        PutFile(folder + "/image.hex", Image(8192), 0644);
        std::vector<std::string> args{"--json", "--simulate=" + folder + "/pic.hex"};
        for (const std::string& arg : c.command) {
            args.push_back(arg.ends_with(".hex") ? folder + "/" + arg : arg);
        }
        const Terminal terminal;
        const Running run = Start(args, folder + "/out", folder + "/err", -1, terminal.path);
        AwaitShown(run, c.shown);
        if (c.signal != 0) {
            ::kill(run.pid, c.signal);
        } else {
            const char endOfInput = 0x04;
            ASSERT_EQ(::write(terminal.master, &endOfInput, 1), 1);
        }
        EXPECT_EQ(Finish(run), c.code);
        const std::string out = Slurp(folder + "/out");
        const std::string err = Slurp(run.errPath);
        EXPECT_NE(err.find(c.said), std::string::npos) << err;
        ASSERT_TRUE(nlohmann::json::accept(out)) << "not one JSON document:\n" << out;
        const nlohmann::json document = nlohmann::json::parse(out);
        if (c.code == 0) {
            EXPECT_FALSE(document.contains("error")) << out;
            EXPECT_EQ(document.value("words", 0), 8197) << out;
        } else {
            ASSERT_TRUE(document.contains("error")) << out;
            EXPECT_EQ(document["error"]["code"], c.code) << out;
            EXPECT_NE(document["error"]["message"].get<std::string>().find(c.said),
                      std::string::npos)
                << out;
        }
    }
}

// stderr closed by its reader (| grep -m1): the programming and its verify go
// on to the end; only the printing stops.
TEST(CliSignal, AClosedStderrStopsThePrintingNotTheWrite) {
    const std::string folder = FreshFolder();
    const std::string pic = folder + "/pic.hex";
    const std::string hex = folder + "/image.hex";
    PutFile(hex, Image(2048), 0644);
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    ::close(pipeFds[0]);  // nobody reads
    const Running run =
        Start({"--simulate=" + pic, "--progress", "write", hex}, "/dev/null", "", pipeFds[1]);
    ::close(pipeFds[1]);
    EXPECT_EQ(Finish(run), 0);
    EXPECT_EQ(LoadPic(pic).Read(2047), (2047 * 5 + 1) & 0x3FFF);
}

// Output that never reached its reader is an error, with the reason.
TEST(CliOutput, AFullStdoutIsExit5) {
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--simulate", "list"},
                                                 {"--simulate", "read", "--words", "16"},
                                                 {"--simulate", "read", "-o", "-"},
                                                 {"--simulate", "status"}}) {
        SCOPED_TRACE(args[1]);
        const std::string folder = FreshFolder();
        const Running run = Start(args, "/dev/full", folder + "/err");
        EXPECT_EQ(Finish(run), 5);
        EXPECT_NE(Slurp(run.errPath)
                      .find("cannot write to standard output: No space left on "
                            "device"),
                  std::string::npos)
            << Slurp(run.errPath);
    }
}

// Standard output named as a path is written where the shell opened it,
// known by what it is (the same open file), not by its spelling: a file
// appended to keeps what it held, and a long name behind /proc's link is not
// cut short; nothing else is made beside it. With --json both would share
// stdout: refused, whatever the name.
TEST(CliOutput, StandardOutputByNameIsWrittenWhereTheShellOpenedIt) {
    struct Case {
        const char* name;
        std::string output;    // -o; FILE stands for the file's own path
        const char* redirect;  // FILE stands for the file
        std::string fileName;
        std::string before;
    };
    const std::string backup = ":08000000FF3FFF3FFF3FFF3F00\n:00000001FF\n";
    for (const Case& c :
         {Case{"DevStdoutAppended", "/dev/stdout", ">> FILE", "log.txt", "kept\n"},
          Case{"DevFdTruncated", "/dev/fd/1", "> FILE", "out.hex", "old\n"},
          Case{"ProcLinkToALongName", "/proc/self/fd/1", "> FILE",
               "a-name-longer-than-the-sixty-four-characters-the-proc-link-says-it-has.hex", ""},
          Case{"ThreadSelfAppended", "/proc/thread-self/fd/1", ">> FILE", "log.txt", "kept\n"},
          Case{"DotInTheFdFolderAppended", "/proc/self/fd/./1", ">> FILE", "log.txt", "kept\n"},
          Case{"DescriptorThreeOnStdout", "/dev/fd/3", ">> FILE 3>&1", "log.txt", "kept\n"},
          Case{"TheFileItselfAppended", "FILE", ">> FILE", "log.txt", "kept\n"}}) {
        SCOPED_TRACE(c.name);
        const std::string folder = FreshFolder();
        const std::string file = folder + "/" + c.fileName;
        const auto spelled = [&file](std::string text) {
            for (size_t at = text.find("FILE"); at != std::string::npos; at = text.find("FILE")) {
                text.replace(at, 4, file);
            }
            return text;
        };
        PutFile(file, c.before, 0644);
        const std::string command = std::string(TAVLO_CLI_PATH) +
                                    " --simulate --yes read --words 4 -o " + spelled(c.output) +
                                    " " + spelled(c.redirect) + " 2>" + folder + "/err";
        int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << Slurp(folder + "/err");
        const bool appended = std::string(c.redirect).rfind(">>", 0) == 0;
        EXPECT_EQ(Slurp(file), appended ? c.before + backup : backup);
        EXPECT_EQ(FolderEntries(folder), (std::set<std::string>{"err", c.fileName}));

        PutFile(file, c.before, 0644);
        const std::string json = std::string(TAVLO_CLI_PATH) +
                                 " --simulate --json read --words 4 -o " + spelled(c.output) + " " +
                                 spelled(c.redirect) + " 2>" + folder + "/err";
        status = std::system(json.c_str());
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 1) << Slurp(folder + "/err");
        EXPECT_NE(Slurp(folder + "/err").find("and --json exclude each other"), std::string::npos)
            << Slurp(folder + "/err");
    }
}

// A new output file where none can be made (a read-only file system, a
// folder that takes no file) is refused before the board is looked for.
TEST(CliOutput, AFolderThatTakesNoNewFileIsRefusedBeforeTheBoard) {
    const CliRun run =
        RunCli({"--simulate", "--simulate-fault=no-board", "read", "-o", "/proc/self/new.hex"});
    EXPECT_EQ(run.code, 5) << run.err;
    EXPECT_NE(run.err.find("cannot write /proc/self/new.hex"), std::string::npos) << run.err;
}

// A stop while the run waits on a pipe: for the HEX text on its standard input,
// or for a reader of the FIFO it writes to. Either is said, with 128+N, and is
// no fault of the file.
TEST(CliSignal, AStopWhileWaitingOnAPipeSaysSo) {
    const std::string folder = FreshFolder();
    const std::string fifo = folder + "/pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    {
        SCOPED_TRACE("WriteFromStandardInput");
        // This end holds the FIFO first (read and write: no wait for the other
        // end), so that the run's stdin opens at once; it writes half a file,
        // then waits.
        const int writer = ::open(fifo.c_str(), O_RDWR);
        ASSERT_GE(writer, 0);
        const Running run =
            Start({"--simulate", "--yes", "write", "-"}, "/dev/null", folder + "/err-in", -1, fifo);
        const std::string half = ":020000000100FD\n";
        ASSERT_EQ(::write(writer, half.data(), half.size()), static_cast<ssize_t>(half.size()));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ::kill(run.pid, SIGINT);
        EXPECT_EQ(Finish(run), 128 + SIGINT);
        ::close(writer);
        const std::string err = Slurp(run.errPath);
        EXPECT_NE(err.find("interrupted while reading the HEX file: nothing was sent"),
                  std::string::npos)
            << err;
        EXPECT_EQ(err.find("refused"), std::string::npos) << err;
    }
    {
        SCOPED_TRACE("ReadIntoAFifoNobodyReads");
        const Running run =
            StartAndStop({"--simulate", "--yes", "read", "--words", "4", "-o", fifo},
                         folder + "/err-out", "waiting for a reader", SIGTERM);
        EXPECT_EQ(Finish(run), 128 + SIGTERM);
        const std::string err = Slurp(run.errPath);
        EXPECT_NE(err.find("interrupted while writing " + fifo +
                           ": the PIC was read, the file was not written whole"),
                  std::string::npos)
            << err;
    }
}

// The simulated PIC's own file given as the image: refused before anything
// happens, the file as it was.
TEST(CliSimulatedFile, TheMemoryFileIsNoImage) {
    const std::string folder = FreshFolder();
    const std::string pic = folder + "/fw.hex";
    PutFile(pic, Image(16), 0644);
    ASSERT_EQ(::symlink("fw.hex", (folder + "/link.hex").c_str()), 0);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--simulate=" + pic, "write", pic},
          {"--simulate=" + pic, "verify", folder + "/link.hex"},
          {"--simulate=" + folder + "/link.hex", "read", "-o", pic}}) {
        const CliRun run = RunCli(args);
        EXPECT_EQ(run.code, 1) << run.err;
        EXPECT_NE(run.err.find("is the simulated PIC's memory file"), std::string::npos) << run.err;
    }
    EXPECT_EQ(Slurp(pic), Image(16));
}

// An option given an empty value (an unset variable in a script) is a usage
// error naming the option, never "not given".
struct EmptyCase {
    const char* name;
    std::vector<std::string> args;
    const char* option;
};
void PrintTo(const EmptyCase& c, std::ostream* os) {
    *os << c.name;
}
class CliEmptyValue : public testing::TestWithParam<EmptyCase> {};

TEST_P(CliEmptyValue, IsAUsageErrorNamingTheOption) {
    const CliRun run = RunCli(GetParam().args);
    EXPECT_EQ(run.code, 1) << run.err;
    EXPECT_NE(run.err.find(GetParam().option), std::string::npos) << run.err;
    EXPECT_TRUE(run.out.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Options, CliEmptyValue,
    testing::Values(EmptyCase{"Output", {"--simulate", "read", "-o", ""}, "-o"},
                    EmptyCase{"From", {"--simulate", "read", "--from", ""}, "--from"},
                    EmptyCase{"Words", {"--simulate", "read", "--words", ""}, "--words"},
                    EmptyCase{"SimulateFile", {"--simulate=", "status"}, "--simulate"},
                    EmptyCase{"Device", {"--simulate", "--device", "", "status"}, "--device"},
                    EmptyCase{"Steps", {"--simulate", "cut", "forward", "--steps="}, "--steps"},
                    EmptyCase{"WriteFile", {"--simulate", "write", ""}, "FILE"}),
    [](const testing::TestParamInfo<EmptyCase>& info) { return std::string(info.param.name); });

// write erases first: a shorter image leaves nothing of the longer one before
// it, unless --no-erase; the last line says which.
TEST(CliWrite, ErasesFirstUnlessTold) {
    const std::string folder = FreshFolder();
    const std::string pic = folder + "/pic.hex";
    const std::string longer = folder + "/long.hex";
    const std::string shorter = folder + "/short.hex";
    PutFile(longer, Image(64), 0644);
    PutFile(shorter, Image(16), 0644);

    ASSERT_EQ(RunCli({"--simulate=" + pic, "write", longer}).code, 0);
    CliRun run = RunCli({"--simulate=" + pic, "write", "--no-erase", shorter});
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_NE(run.err.find("programmed 16 words (the other words kept), verified"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(LoadPic(pic).Read(63), (63 * 5 + 1) & 0x3FFF);

    run = RunCli({"--simulate=" + pic, "write", shorter});
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_NE(run.err.find("erased, programmed 16 words, verified"), std::string::npos) << run.err;
    EXPECT_EQ(LoadPic(pic).Read(15), (15 * 5 + 1) & 0x3FFF);
    EXPECT_EQ(LoadPic(pic).Read(63), sim::kErasedWord);
}

// Every message that quotes a value typed cuts it when it is long: the parser's
// own, the checks', the file layer's and the simulated PIC's, on stderr and in
// the JSON error alike.
TEST(CliLongValue, IsCutInEveryMessage) {
    const std::string value(5000, 'x');
    const std::string path = "/nonexistent/" + value + ".hex";
    struct Case {
        const char* name;
        std::vector<std::string> args;
    };
    for (const Case& c : {
             Case{"UnknownCommand", {value}},
             Case{"UnexpectedArgument", {"--simulate", "blank-check", value}},
             Case{"UnknownOption", {"--simulate", "status", "--" + value}},
             Case{"OptionValueAfterEquals", {"--simulate", "--" + value + "=" + value, "status"}},
             Case{"Direction", {"--simulate", "cut", value}},
             Case{"Fault", {"--simulate", "--simulate-fault=" + value, "status"}},
             Case{"Number", {"--simulate", "read", "--from", value}},
             Case{"Check", {"check", path}},
             Case{"Write", {"--simulate", "write", path}},
             Case{"Verify", {"--simulate", "verify", path}},
             Case{"ReadOutput", {"--simulate", "read", "--words", "4", "-o", path}},
             Case{"SimulatedPicFile", {"--simulate=" + path, "blank-check"}},
         }) {
        SCOPED_TRACE(c.name);
        const CliRun run = RunCli(c.args);
        EXPECT_NE(run.code, 0);
        EXPECT_NE(run.err.find("..."), std::string::npos) << run.err;
        EXPECT_LT(run.err.size(), 400u) << run.err.substr(0, 400);

        std::vector<std::string> json = c.args;
        json.insert(json.begin(), "--json");
        const CliRun document = RunCli(json);
        const nlohmann::json parsed = nlohmann::json::parse(document.out, nullptr, false);
        ASSERT_TRUE(parsed.contains("error")) << document.out.substr(0, 400);
        const std::string message = parsed["error"]["message"];
        EXPECT_NE(message.find("..."), std::string::npos) << message;
        EXPECT_LT(message.size(), 400u) << message.substr(0, 400);
    }
}

}  // namespace
}  // namespace tavlo::test
