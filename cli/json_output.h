#pragma once
// --json: the one document a run prints on stdout, its result or its error.

#include <nlohmann/json.hpp>
#include <string>

namespace tavlo::cli {

class Context;

// The document for `document` as one line; a path or a message need not be
// UTF-8: such bytes are replaced, not thrown on.
std::string Dump(const nlohmann::json& document);
// Prints `document` (an object, or nothing) with an "error" object: `details`,
// the exit code and the message.
void PrintError(int code, const std::string& message, const nlohmann::json& details,
                nlohmann::json document);
// With --json the parser's failure is a document too; the flag itself may be
// what the parser did not reach, so the arguments are looked at as typed.
bool JsonAsked(int argc, char** argv);
// The run's document for its exit code `code`: the result when the run
// succeeded, otherwise the error with every message printed.
void PrintRunDocument(const Context& context, int code);

}  // namespace tavlo::cli
