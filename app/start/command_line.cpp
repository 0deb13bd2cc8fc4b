/*
 * Turns the program's arguments into a CommandLine value and answers the runs that need no window.
 * ParseCommandLine works in two passes: its own loop takes out --simulate, then QCommandLineParser
 * reads what is left and fills the same value. Parsing prints nothing and does not end the
 * process: a failure comes back as Action::Error with its text, which FinishWithoutWindow prints.
 * The caller therefore has to look at action before it uses the other fields.
 */
#include "app/start/command_line.h"

#include <QCommandLineParser>
#include <string>

#include "app/start/startup.h"
#include "base/version.h"

namespace tavlo {

namespace {
const QString kSimulate = QStringLiteral("--simulate");
// The "=" is part of the prefix, so "--simulateX" does not match and reaches the parser, which
// reports it as unknown.
const QString kSimulateWithFile = QStringLiteral("--simulate=");
}  // namespace

CommandLine ParseCommandLine(const QStringList& arguments) {
    CommandLine line;
    // Returns a copy of line as filled so far: an Error result can still have simulate set.
    auto fail = [&line](const QString& error) {
        line.action = CommandLine::Action::Error;
        line.error = error;
        return line;
    };

    // QCommandLineParser has no option with an optional value, so --simulate and
    // --simulate=FILE are taken out here. After "--" every argument is a stray one
    // and is left for the parser to report.
    QStringList rest;
    bool endOfOptions = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        // Index 0 is the program's own name. It goes to rest untouched, because the parser skips
        // the first entry of its list.
        if (i > 0 && !endOfOptions) {
            if (argument == QLatin1String("--")) {
                endOfOptions = true;
            } else if (argument == kSimulate) {
                line.simulate = true;
                // The last --simulate wins: after "--simulate=a.hex --simulate" the simulation
                // runs without a file.
                line.simulateFile.clear();
                continue;
            } else if (argument.startsWith(kSimulateWithFile)) {
                line.simulate = true;
                // The prefix is 11 characters long, so "--simulate=pic.hex" leaves "pic.hex".
                line.simulateFile = argument.mid(kSimulateWithFile.size());
                if (line.simulateFile.isEmpty()) {
                    return fail(QStringLiteral("--simulate= needs a file name"));
                }
                continue;
            }
        }
#ifdef _WIN32
        // Windows' own way of asking a program for its help.
        if (i > 0 && !endOfOptions && argument == QLatin1String("/?")) {
            rest << QStringLiteral("--help");
            continue;
        }
#endif
        rest << argument;
    }
    // A process can be started with no arguments at all, not even its name, while the parser needs
    // one entry to skip.
    if (rest.isEmpty()) {
        rest << QStringLiteral("tavlo");
    }

    QCommandLineParser parser;
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Show the version."));
    const QCommandLineOption device(QStringLiteral("device"), QStringLiteral("The board's node."),
                                    QStringLiteral("PATH"));
    parser.addOptions({help, version, device});
    // parse() only reports a failure; process() would print and exit by itself, bypassing
    // FinishWithoutWindow.
    if (!parser.parse(rest)) {
        return fail(parser.errorText());
    }
    // Checked before help and version: "tavlo --help foo" is an error with exit code 1, not a help
    // request.
    if (!parser.positionalArguments().isEmpty()) {
        return fail(QStringLiteral("Unexpected argument '%1'.")
                        .arg(parser.positionalArguments().constFirst()));
    }
    // Help wins when both -h and -v are given.
    if (parser.isSet(help)) {
        line.action = CommandLine::Action::Help;
    } else if (parser.isSet(version)) {
        line.action = CommandLine::Action::Version;
    }
    // Also checked when help or version was asked, so "--help --device=" ends as an error.
    if (parser.isSet(device)) {
        line.device = parser.value(device);
        if (line.device.isEmpty()) {
            // An empty path would mean "the first board found": not what was asked.
            return fail(QStringLiteral("--device needs a device path"));
        }
    }
    return line;
}

QString UsageText() {
    return QStringLiteral(
               "Usage: tavlo [OPTIONS]\n"
               "KOTAR Utility: machine commands and PIC programming for the KOTAR interface "
               "board.\n"
               "\n"
               "Options:\n"
               "  -h, --help          Show this help and exit.\n"
               "  -v, --version       Show the version and exit.\n"
               "  --simulate[=FILE]   Run against the simulated board, without hardware. With\n"
               "                      FILE, the simulated PIC memory is loaded from that Intel\n"
               "                      HEX file when it exists and saved back to it at exit.\n"
               "  --device PATH       ") +
           DeviceOptionText();
}

int FinishWithoutWindow(const CommandLine& line) {
    switch (line.action) {
        case CommandLine::Action::Help:
            WriteOutsideWindow(OutputStream::Out, UsageText().toStdString());
            return 0;
        case CommandLine::Action::Version:
            WriteOutsideWindow(OutputStream::Out, std::string("tavlo ") + kVersion + "\n");
            return 0;
        case CommandLine::Action::Error:
            WriteOutsideWindow(OutputStream::Err, "tavlo: " + line.error.toStdString() + "\n\n" +
                                                      UsageText().toStdString());
            return 1;
        // Run has nothing to print, and main does not come here with it.
        case CommandLine::Action::Run:
            break;
    }
    return 0;
}

}  // namespace tavlo
