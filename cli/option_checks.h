#pragma once
// The global options as typed, the settings a run takes from them once checked,
// and the checks of the numbers typed: every error is kept so that the
// operator sees them all at once.

#include <CLI/CLI.hpp>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sim/rehearsed_faults.h"
#include "transport/transport.h"

namespace tavlo::cli {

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
                        uint64_t high, bool hexRange = true);
};

// Every option that takes a value refuses an empty one (an unset variable in a
// script would otherwise read as "not given"), naming the option.
void RefuseEmptyValues(CLI::App& app);

}  // namespace tavlo::cli
