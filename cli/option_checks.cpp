/*
 * Collects number errors instead of stopping at the first, and walks the parser's tree to attach a
 * check against empty values.
 */
#include "cli/option_checks.h"

#include "cli/cli_text.h"

namespace tavlo::cli {

uint64_t NumberChecks::operator()(const char* option, const std::string& text, bool allowHex,
                                  uint64_t low, uint64_t high, bool hexRange) {
    const NumberCheck check = CheckNumber(option, text, allowHex, low, high, hexRange);
    if (!check.error.empty()) {
        errors.push_back(check.error);
    }
    // Returned even when an error was recorded, so callers must look at errors before relying on
    // it.
    return check.value;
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
    // Reaches just the subcommands already added, so BuildParser calls this last.
    for (CLI::App* subcommand : app.get_subcommands({})) {
        RefuseEmptyValues(*subcommand);
    }
}

}  // namespace tavlo::cli
