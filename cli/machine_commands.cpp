// The machine's commands: the motors and the cut cycle (jumper: normal).
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <optional>

#include "base/file_io.h"
#include "cli/cli_context.h"
#include "cli/commands.h"
#include "cli/progress_host.h"
#include "ops/machine_ops.h"
#include "transport/transport.h"

namespace tavlo::cli {
namespace {

struct MotorOptions {
    std::string state;
    std::string mask = "255";
};

struct CutOptions {
    std::string direction;
    std::string steps = "96";
    std::string tempo = "20";
    std::string mask = "255";
    std::string repeat = "1";
};

// The cut cycle's log in labelled English: the operations log the window's bare
// numbers (each status poll, then the duration), which mean nothing on their own
// in a terminal. The duration is the last line; it is told from the result.
class CutHost : public CliHost {
public:
    CutHost(bool showLog, uint32_t repeat)
        : CliHost(false, false, ""), m_showLog(showLog), m_repeat(repeat) {}

    void Log(const std::string& line) override {
        // A poll whose reply never came logs the busy value set before it: not
        // the board's word, so not shown.
        if (!deviceAttached && !line.empty() &&
            (line[0] == '-' || (line[0] >= '0' && line[0] <= '9'))) {
            return;
        }
        if (!m_started && m_repeat > 1) {
            Progress(0, m_repeat);
        }
        m_started = true;
        if (m_pending) {
            Show(*m_pending);
        }
        m_pending = line;
    }
    bool Progress(uint64_t done, uint64_t total) override {
        if (m_pending) {
            Show(*m_pending);
            m_pending.reset();
        }
        if (m_showLog) {
            PrintTo(stderr, "repetition %llu of %llu\n", static_cast<unsigned long long>(done + 1),
                    static_cast<unsigned long long>(total));
        }
        return true;
    }

    std::vector<int> polls;  // every status value the ready wait read, in order

private:
    // A status poll is a number; the window's French notes on a stopped or busy
    // cycle are left to the outcome's English message.
    void Show(const std::string& line) {
        char* end = nullptr;
        const long value = std::strtol(line.c_str(), &end, 10);
        if (line.empty() || *end != '\0') {
            return;
        }
        polls.push_back(static_cast<int>(value));
        if (m_showLog) {
            PrintTo(stderr, "status: %ld (%s)\n", value, value == 0 ? "ready" : "busy");
        }
    }

    bool m_showLog;
    uint32_t m_repeat;
    bool m_started = false;
    std::optional<std::string> m_pending;
};

int RunMotor(Context& context, const MotorOptions& options) {
    NumberChecks checks = context.StartChecks();
    // The window's Motors field is checked as the window checks it, although the
    // motor command itself carries only on or off.
    checks("--motors", options.mask, false, 0, 255);
    if (!context.FinishChecks(checks)) {
        return kExitUsage;
    }
    const bool on = options.state == "on";
    return context.RunOnBoard(Jumper::Normal, [&context, on] {
        if (const int code = context.RefuseShortMachineReports(); code != kExitDone) {
            return code;
        }
        const int code = context.ReportOutcome(ops::Motors(on), Jumper::Normal);
        context.result = {{"motors", on ? "on" : "off"}};
        return code;
    });
}

int RunCut(Context& context, const CutOptions& options) {
    NumberChecks checks = context.StartChecks();
    ops::CutParams params;
    // One byte on the wire: four two-bit motor fields.
    params.motors = static_cast<uint32_t>(checks("--motors", options.mask, false, 0, 255));
    params.steps = static_cast<uint32_t>(checks("--steps", options.steps, false, 1, 128));
    params.tempo = static_cast<uint32_t>(checks("--tempo", options.tempo, false, 1, 127));
    params.repeat = static_cast<uint32_t>(checks("--repeat", options.repeat, false, 0, UINT32_MAX));
    params.back = options.direction == "back";
    if (!context.FinishChecks(checks)) {
        return kExitUsage;
    }
    return context.RunOnBoard(Jumper::Normal, [&context, &params] {
        if (const int code = context.RefuseShortMachineReports(); code != kExitDone) {
            return code;
        }
        CutHost host(!context.settings.quiet && !context.settings.json, params.repeat);
        const ops::Result result = ops::CutCycle(params, host);
        // Only what the board said: a cycle that failed has no duration.
        if (result.Ok() && !context.settings.quiet && !context.settings.json) {
            PrintTo(stderr, "duration: %lld us (cut command and step data%s)\n",
                    static_cast<long long>(result.micros),
                    params.repeat > 1 ? ", last repetition" : "");
        }
        context.result = {{"direction", params.back ? "back" : "forward"},
                          {"steps", params.steps},
                          {"tempo", params.tempo},
                          {"motors", params.motors},
                          {"repeat", params.repeat},
                          {"status_polls", host.polls},
                          {"duration_us", result.micros}};
        return context.ReportOutcome(result, Jumper::Normal);
    });
}

}  // namespace

void AddMachineCommands(CLI::App& app, Context& context) {
    auto motorOptions = std::make_shared<MotorOptions>();
    CLI::App* motor = app.add_subcommand("motor", "Motors on or off (jumper: normal)");
    motor->add_option("STATE", motorOptions->state, "on or off")
        ->required()
        ->check(CLI::IsMember({"on", "off"}));
    motor
        ->add_option("--motors", motorOptions->mask,
                     "The window's Motors field, 0 to 255 (default 255); the motor "
                     "command itself carries on or off only")
        ->type_name("N");
    motor->callback(
        [&context, motorOptions] { context.exitCode = RunMotor(context, *motorOptions); });

    auto cutOptions = std::make_shared<CutOptions>();
    CLI::App* cut = app.add_subcommand("cut",
                                       "A cut cycle: the ready wait, the cut command and "
                                       "its step data (jumper: normal)");
    cut->add_option("DIRECTION", cutOptions->direction, "forward or back")
        ->required()
        ->check(CLI::IsMember({"forward", "back"}));
    cut->add_option("--steps", cutOptions->steps, "Step count, 1 to 128 (default 96)")
        ->type_name("N");
    cut->add_option("--tempo", cutOptions->tempo,
                    "Step tempo in units of 100 us, 1 to 127 (default 20)")
        ->type_name("N");
    cut->add_option("--motors", cutOptions->mask, "Motor byte, 0 to 255 (default 255)")
        ->type_name("N");
    cut->add_option("--repeat", cutOptions->repeat, "Repetitions, 0 to 4294967295 (default 1)")
        ->type_name("N");
    cut->callback([&context, cutOptions] { context.exitCode = RunCut(context, *cutOptions); });
}

}  // namespace tavlo::cli
