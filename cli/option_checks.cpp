#include "cli/option_checks.h"

#include "base/file_io.h"
#include "cli/cli_context.h"
#include "cli/cli_text.h"
#include "cli/messages.h"

namespace tavlo::cli {

uint64_t NumberChecks::operator()(const char* option, const std::string& text, bool allowHex,
                                  uint64_t low, uint64_t high, bool hexRange) {
    const NumberCheck check = CheckNumber(option, text, allowHex, low, high, hexRange);
    if (!check.error.empty()) {
        errors.push_back(check.error);
    }
    return check.value;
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
    if (options.simulate->count() > 0 && options.simulateFile == "-") {
        // The simulated PIC is kept in a file that is read and written back:
        // standard output can be neither.
        checks.errors.push_back(
            "--simulate=-: the simulated PIC needs a file it can read and save, not standard "
            "output");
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
