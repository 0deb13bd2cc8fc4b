#pragma once
// The groups of commands: each adds its subcommands to the parser, binds their
// options to a struct of its own and runs them through the shared Context.

#include <CLI/CLI.hpp>

namespace tavlo::cli {

class Context;

// In the order --help lists them.
void AddBoardCommands(CLI::App& app, Context& context);
void AddMachineCommands(CLI::App& app, Context& context);
void AddPicCommands(CLI::App& app, Context& context);
// write, which AddPicCommands adds in its place among the PIC's commands.
void AddWriteCommand(CLI::App& app, Context& context);
void AddFileCommands(CLI::App& app, Context& context);

}  // namespace tavlo::cli
