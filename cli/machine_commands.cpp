// The machine's commands: the motors and the cut cycle (jumper: normal).
#include <memory>
#include <string>

#include "cli/cli_context.h"
#include "ops/machine_ops.h"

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

int RunMotor(Context& context, const MotorOptions& options) {
    NumberChecks checks = context.StartChecks();
    // The window's Motors field is checked as the window checks it, although the
    // motor command itself carries only on or off.
    checks("--motors", options.mask, false, 0, UINT32_MAX);
    if (!context.FinishChecks(checks)) {
        return kExitUsage;
    }
    const bool on = options.state == "on";
    return context.RunOnBoard(Jumper::Normal, [&context, on] {
        return context.ReportOutcome(ops::Motors(on), Jumper::Normal);
    });
}

int RunCut(Context& context, const CutOptions& options) {
    NumberChecks checks = context.StartChecks();
    ops::CutParams params;
    params.motors = static_cast<uint32_t>(checks("--motors", options.mask, false, 0, UINT32_MAX));
    params.steps = static_cast<uint32_t>(checks("--steps", options.steps, false, 1, 128));
    params.tempo = static_cast<uint32_t>(checks("--tempo", options.tempo, false, 1, 127));
    params.repeat = static_cast<uint32_t>(checks("--repeat", options.repeat, false, 0, UINT32_MAX));
    params.back = options.direction == "back";
    if (!context.FinishChecks(checks)) {
        return kExitUsage;
    }
    return context.RunOnBoard(Jumper::Normal, [&context, &params] {
        CliHost host(!context.settings.quiet, false, "");
        return context.ReportOutcome(ops::CutCycle(params, host), Jumper::Normal);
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
                     "The window's Motors field, 0 to 4294967295 (default 255); the motor "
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
    cut->add_option("--motors", cutOptions->mask, "Motor mask, 0 to 4294967295 (default 255)")
        ->type_name("N");
    cut->add_option("--repeat", cutOptions->repeat, "Repetitions, 0 to 4294967295 (default 1)")
        ->type_name("N");
    cut->callback([&context, cutOptions] { context.exitCode = RunCut(context, *cutOptions); });
}

}  // namespace tavlo::cli
