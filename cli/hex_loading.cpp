#include "cli/hex_loading.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "base/file_io.h"
#include "cli/cli_context.h"
#include "cli/interrupt.h"
#include "cli/messages.h"
#include "pic/hex_check_english.h"
#include "pic/hex_line_input.h"

namespace tavlo::cli {

int LoadImage(Context& context, const std::string& path, HexImage& image) {
    HexCheckResult check;
    if (path == "-") {
        // A pipe has no size to look at: reading one byte past the cap is enough
        // to refuse it, and memory stays bounded whatever is piped in.
        std::string text;
        char chunk[65536];
        while (text.size() <= kHexMaxFileBytes && std::cin.read(chunk, sizeof chunk).gcount() > 0) {
            text.append(chunk, static_cast<std::size_t>(std::cin.gcount()));
        }
        check = LoadHexImageText(text, image);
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
        return kExitHexRefused;
    }
    return kExitDone;
}

int LoadCheckedImage(Context& context, const std::string& path, HexImage& image, bool onBoard) {
    NumberChecks checks = context.StartChecks();
    if (!context.FinishChecks(checks)) {
        return kExitUsage;
    }
    if (onBoard) {
        if (const int code = RefuseSimulatedPicFile(context, path, "the HEX file");
            code != kExitDone) {
            return code;
        }
    }
    // A HEX file is checked whole before any board is looked for.
    return LoadImage(context, path, image);
}

int RefuseSimulatedPicFile(const Context& context, const std::string& path, const char* what) {
    if (context.options.simulateFile.empty()) {
        return kExitDone;
    }
    if (tavlo::SameFile(context.options.simulateFile, path)) {
        Error(std::string(what) + " " + Shown(path) +
              " is the simulated PIC's memory file: the run would write over it");
        return kExitUsage;
    }
    return kExitDone;
}

}  // namespace tavlo::cli
