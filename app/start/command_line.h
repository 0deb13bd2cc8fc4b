#pragma once
// The window's command line: --help, --version, --simulate[=FILE], --device PATH.
// Parsed before the window exists, so --help and --version work without a display.

#include <QString>
#include <QStringList>

namespace tavlo {

struct CommandLine {
    enum class Action { Run, Help, Version, Error };
    Action action = Action::Run;
    bool simulate = false;
    QString simulateFile;  // --simulate=FILE: where the simulated PIC memory is kept
    QString device;        // --device PATH: only this board
    QString error;         // Action::Error: what was wrong, one line
};

// arguments[0] is the program; the rest are its options. The window takes no
// other arguments: anything it does not know is an error, never ignored.
CommandLine ParseCommandLine(const QStringList& arguments);

// The --help text (and what follows an error on stderr).
QString UsageText();

// For every action but Run: prints what the action asks (help or version on
// stdout, the error and the usage on stderr) and returns the exit code.
int FinishWithoutWindow(const CommandLine& line);

}  // namespace tavlo
