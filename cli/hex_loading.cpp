#include "cli/hex_loading.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "base/file_io.h"
#include "cli/cli_context.h"
#include "cli/interrupt.h"
#include "cli/messages.h"
#include "pic/hex_check_english.h"
#include "pic/hex_line_input.h"

namespace tavlo::cli {
namespace {

#ifndef _WIN32
// Whether the run was given a standard input: once it opens files of its own,
// a closed descriptor 0 may be one of them.
bool g_standardInputGiven = true;

bool StandardInputGiven() {
    return g_standardInputGiven;
}
#endif

// Why standard input cannot give a HEX text (closed, a folder), or null.
const char* UnusableStandardInput() {
#ifndef _WIN32
    struct stat info {};
    if (!StandardInputGiven() || ::fstat(STDIN_FILENO, &info) != 0) {
        return "standard input is closed";
    }
    if (S_ISDIR(info.st_mode)) {
        return "standard input is a folder";
    }
#endif
    return nullptr;
}

}  // namespace

void NoteStandardInput() {
#ifndef _WIN32
    g_standardInputGiven = ::fcntl(STDIN_FILENO, F_GETFD) >= 0;
#endif
}

int LoadImage(Context& context, const std::string& path, HexImage& image) {
    HexCheckResult check;
    if (path == "-") {
        if (const char* unusable = UnusableStandardInput()) {
            Error(std::string("standard input: HEX file refused: ") + unusable);
            return kExitFileError;
        }
        // A pipe has no size to look at: reading one byte past the cap is enough
        // to refuse it, and memory stays bounded whatever is piped in.
        std::string text;
        char chunk[65536];
        while (text.size() <= kHexMaxFileBytes && std::cin.read(chunk, sizeof chunk).gcount() > 0) {
            text.append(chunk, static_cast<std::size_t>(std::cin.gcount()));
        }
        check = std::cin.bad() ? HexCheckResult{HexCheckReason::ReadError}
                               : LoadHexImageText(text, image);
    } else {
        check = LoadHexImage(path, image);
    }
    // A stop while the file was read cuts it short: that is no fault of the file.
    if (StopSignal() != 0) {
        image.Clear();
        Error("interrupted while reading the HEX file: nothing was sent");
        return 128 + StopSignal();
    }
    if (!check.Ok()) {
        std::string why = HexCheckMessageEnglish(check);
        if (check.reason == HexCheckReason::CannotOpen && path != "-") {
            // The system's reason: no such file, no permission...
            errno = 0;
            if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
                std::fclose(file);
            } else if (errno != 0) {
                why += ": " + std::string(std::strerror(errno));
            }
        }
        Error((path == "-" ? std::string("standard input") : Shown(path)) +
              ": HEX file refused: " + why);
        if (check.line != 0) {
            context.errorDetails["line"] = check.line;
        }
        return kExitFileError;
    }
    return kExitDone;
}

int LoadCheckedImage(Context& context, const std::string& path, HexImage& image, BoardUse onBoard) {
    const bool writesPic = onBoard == BoardUse::WritesPic;
    NumberChecks checks = context.StartChecks();
    if (!context.FinishChecks(checks)) {
        return kExitUsage;
    }
    if (onBoard != BoardUse::None && path == "-" && context.settings.waitForOperator) {
        // The HEX text ends with Ctrl-D, and the RESET prompt would then read
        // the end of input: said before the text is typed, not after.
        Error(
            "the HEX text comes from the terminal, so the RESET prompt after it cannot be "
            "answered: press RESET first and give --yes, or give the file's name");
        return kExitUsage;
    }
    if (onBoard != BoardUse::None) {
        // verify writes nothing, but would only compare the simulated PIC with itself.
        const char* why = writesPic ? "the run would write over it"
                                    : "verify would compare the simulated PIC with itself";
        if (const int code = RefuseSimulatedPicFile(context, path, "the HEX file", why);
            code != kExitDone) {
            return code;
        }
    }
    // A HEX file is checked whole before any board is looked for.
    return LoadImage(context, path, image);
}

int RefuseSimulatedPicFile(const Context& context, const std::string& path, const char* what,
                           const char* why) {
    if (context.options.simulateFile.empty()) {
        return kExitDone;
    }
    if (tavlo::SameFile(context.options.simulateFile, path)) {
        Error(std::string(what) + " " + Shown(path) +
              " is the simulated PIC's memory file: " + why);
        return kExitUsage;
    }
    return kExitDone;
}

}  // namespace tavlo::cli
