// The manual page and --help name the same commands and options, so neither can
// drift from the other unnoticed.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "cli/cli_run.h"

namespace tavlo::test {
namespace {

// A dash counts only at the start of the text or after a character that is no letter, digit,
// underscore or dash: "read-only" gives nothing, "--steps=N" gives "--steps". A name found twice
// is kept once.
std::set<std::string> Options(const std::string& text) {
    std::set<std::string> options;
    static const std::regex option("(^|[^A-Za-z0-9_-])(--?[A-Za-z][A-Za-z0-9-]*)");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), option);
         it != std::sregex_iterator(); ++it) {
        options.insert((*it)[2]);
    }
    return options;
}

// The lines of one section of --help ("Options:", "Subcommands:").
std::string HelpSection(const std::string& help, const std::string& title) {
    std::istringstream lines(help);
    std::string line, section;
    bool inside = false;
    while (std::getline(lines, line)) {
        // A line that does not begin with a space is a heading and ends the section before it; a
        // blank line does not. A title that is not found gives an empty string.
        if (!line.empty() && line[0] != ' ') {
            inside = line == title;
            continue;
        }
        if (inside) {
            section += line + "\n";
        }
    }
    return section;
}

std::set<std::string> HelpCommands(const std::string& help) {
    std::set<std::string> commands;
    std::istringstream lines(HelpSection(help, "Subcommands:"));
    std::string line;
    // The third character must be a lowercase letter, so a description carried on at a deeper
    // indent is not taken for a command.
    static const std::regex command("^  ([a-z][a-z-]*) ");
    std::smatch match;
    while (std::getline(lines, line)) {
        if (std::regex_search(line, match, command)) {
            commands.insert(match[1]);
        }
    }
    return commands;
}

// The manual with roff's escaped minus signs as plain ones and without font
// changes (\fB--steps\fR).
std::string ManualText() {
    std::string text = ReadWhole(TAVLO_CLI_MANUAL);
    // Left in, the B of \fB would stand right before "--steps", and Options takes no dash that
    // follows a letter.
    text = std::regex_replace(text, std::regex("\\\\f[BIRP]"), "");
    return std::regex_replace(text, std::regex("\\\\-"), "-");
}

// The first word of each entry (.TP) of the COMMANDS section.
std::set<std::string> ManualCommands(const std::string& manual) {
    std::set<std::string> commands;
    std::istringstream lines(manual);
    std::string line;
    bool inside = false, entry = false;
    static const std::regex first("^(\\.B )?([a-z][a-z-]*)");
    std::smatch match;
    while (std::getline(lines, line)) {
        if (line.rfind(".SH", 0) == 0) {
            inside = line == ".SH COMMANDS";
            continue;
        }
        // Tested before `entry` is set anew below, so this looks at the line right after .TP; ".B
        // read" and "read" both give "read".
        if (inside && entry && std::regex_search(line, match, first)) {
            commands.insert(match[2]);
        }
        entry = inside && line == ".TP";
    }
    return commands;
}

TEST(CliManual, NamesEveryCommandAndOptionOfHelpAndNoOther) {
    const CliRun top = RunCli({"--help"});
    ASSERT_EQ(top.code, 0);
    const std::set<std::string> commands = HelpCommands(top.out);
    // If the layout of --help changed so that no command was found, the loop below would check
    // nothing; this stops the test first.
    ASSERT_GE(commands.size(), 9u) << top.out;

    std::set<std::string> options = Options(HelpSection(top.out, "Options:"));
    for (const std::string& command : commands) {
        const CliRun help = RunCli({command, "--help"});
        ASSERT_EQ(help.code, 0) << command;
        const std::set<std::string> own = Options(HelpSection(help.out, "Options:"));
        options.insert(own.begin(), own.end());
    }

    const std::string manual = ManualText();
    EXPECT_EQ(ManualCommands(manual), commands);
    // The whole manual is scanned, not one section, so an option mentioned in passing must be in
    // some "Options:" section of --help too.
    EXPECT_EQ(Options(manual), options);
}

}  // namespace
}  // namespace tavlo::test
