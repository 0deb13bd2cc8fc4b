// The window's options: what is accepted, what each gives, and that nothing
// unknown is ever ignored.
#include "app/start/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/demo_platform.h"

namespace tavlo {
namespace {

using Action = CommandLine::Action;

// One row of the table: the arguments typed and the result they must give. Rows are filled by
// position, so one that sets device must also spell out simulate and simulateFile, even at their
// defaults.
struct Case {
    const char* name;
    std::vector<std::string> arguments;  // after the program's name
    Action action;
    bool simulate = false;
    // Empty means no file is expected: with simulate true, that is a plain --simulate.
    const char* simulateFile = "";
    std::string device = "";
};

class CommandLineTest : public ::testing::TestWithParam<Case> {};

TEST_P(CommandLineTest, Parses) {
    const Case& c = GetParam();
    // The parser gets the whole list, program name first, so the row without arguments still
    // passes one element.
    QStringList arguments{QStringLiteral("/usr/bin/tavlo")};
    for (const std::string& argument : c.arguments) {
        arguments << QString::fromStdString(argument);
    }
    const CommandLine line = ParseCommandLine(arguments);
    EXPECT_EQ(line.action, c.action) << line.error.toStdString();
    // Holds in both directions: a refused line must carry a message, and an accepted one, help and
    // version included, must carry none.
    EXPECT_EQ(line.error.isEmpty(), c.action != Action::Error);
    // After an error the other fields are left unchecked, so {"--simulate", "--bogus"} does not
    // pin what simulate holds.
    if (c.action != Action::Error) {
        EXPECT_EQ(line.simulate, c.simulate);
        EXPECT_EQ(line.simulateFile, QString::fromUtf8(c.simulateFile));
        EXPECT_EQ(line.device, QString::fromStdString(c.device));
    }
}

// Order matters in some rows: "--simulate=a.hex" then "--simulate" expects simulate true with an
// empty file, so the later option also drops the earlier file name.
const Case kCases[] = {
    {"Nothing", {}, Action::Run},
    {"Simulate", {"--simulate"}, Action::Run, true},
    {"SimulateWithFile",
     {"--simulate=/tmp/pic memory.hex"},
     Action::Run,
     true,
     "/tmp/pic memory.hex"},
    {"SimulateFileKeepsEquals", {"--simulate=a=b.hex"}, Action::Run, true, "a=b.hex"},
    {"LastSimulateWins", {"--simulate=a.hex", "--simulate"}, Action::Run, true},
    {"Device", {"--device", sim::kSecondBoardPath}, Action::Run, false, "", sim::kSecondBoardPath},
    {"DeviceWithEquals",
     {std::string("--device=") + sim::kSecondBoardPath},
     Action::Run,
     false,
     "",
     sim::kSecondBoardPath},
    {"SimulateAndDevice",
     {"--device", sim::kDemoBoardPath, "--simulate=s.hex"},
     Action::Run,
     true,
     "s.hex",
     sim::kDemoBoardPath},
    {"Help", {"--help"}, Action::Help},
    {"ShortHelp", {"-h"}, Action::Help},
    {"Version", {"--version"}, Action::Version},
    {"ShortVersion", {"-v"}, Action::Version},
    {"HelpBeatsVersion", {"--version", "--help"}, Action::Help},
    {"UnknownLongOption", {"--bogus"}, Action::Error},
    {"UnknownAfterGoodOnes", {"--simulate", "--bogus"}, Action::Error},
    {"UnknownShortOption", {"-x"}, Action::Error},
    {"StrayArgument", {"demo.hex"}, Action::Error},
    {"SimulateFileNeedsTheEquals", {"--simulate", "demo.hex"}, Action::Error},
    {"EmptySimulateFile", {"--simulate="}, Action::Error},
    {"DeviceWithoutPath", {"--device"}, Action::Error},
    {"EmptyDevicePath", {"--device="}, Action::Error},
    {"SimulateAfterDoubleDash", {"--", "--simulate"}, Action::Error},
    {"SimulatePrefixIsNotSimulate", {"--simulated"}, Action::Error},
};

INSTANTIATE_TEST_SUITE_P(Options, CommandLineTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             // GoogleTest puts this after the test's name, as in Parses/Device, so
                             // row names must be unique and free of spaces and punctuation.
                             return std::string(info.param.name);
                         });

// The usage names every option the parser accepts.
TEST(CommandLineUsage, NamesEveryOption) {
    const QString usage = UsageText();
    // Matched as exact text, placeholders included. The list is kept by hand: a new option is
    // checked only once it is added here.
    for (const char* option : {"--help", "--version", "--simulate[=FILE]", "--device PATH"}) {
        EXPECT_TRUE(usage.contains(QLatin1String(option))) << option;
    }
}

}  // namespace
}  // namespace tavlo
