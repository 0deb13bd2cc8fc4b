/*
 * Builds the single JSON line a run leaves on stdout. PrintRunDocument chooses by exit code
 * between the bare result and PrintError, which adds an error object to whatever result was
 * gathered; both serialise through Dump. JsonAsked works from the raw arguments alone.
 */
#include "cli/json_output.h"

#include <cstdio>
#include <cstring>

#include "base/file_io.h"
#include "cli/cli_context.h"
#include "cli/messages.h"

namespace tavlo::cli {

std::string Dump(const nlohmann::json& document) {
    return document.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void PrintError(int code, const std::string& message, const nlohmann::json& details,
                nlohmann::json document) {
    // A result never filled in is null; an empty object takes its place.
    if (!document.is_object()) {
        document = nlohmann::json::object();
    }
    nlohmann::json error = details;
    // Set after the details are copied, so these two replace any detail of the same name.
    error["code"] = code;
    error["message"] = message;
    document["error"] = std::move(error);
    PrintTo(stdout, "%s\n", Dump(document).c_str());
}

bool JsonAsked(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--json") == 0) {
            return true;
        }
    }
    return false;
}

void PrintRunDocument(const Context& context, int code) {
    if (code == kExitDone) {
        PrintTo(stdout, "%s\n", Dump(context.result).c_str());
        return;
    }
    std::string message = ErrorsSoFar();
    if (message.empty()) {
        // Codes above 128 are 128 plus the signal: 130 reads "stopped by signal 2".
        message = code > 128 ? "stopped by signal " + std::to_string(code - 128)
                             : "failed with exit code " + std::to_string(code);
    }
    PrintError(code, message, context.errorDetails, context.result);
}

}  // namespace tavlo::cli
