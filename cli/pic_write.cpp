// write: the HEX file checked whole, the PIC erased, the file programmed, then
// read back and compared (jumper: programming).
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "base/file_io.h"
#include "cli/cli_context.h"
#include "cli/commands.h"
#include "cli/hex_loading.h"
#include "cli/interrupt.h"
#include "cli/messages.h"
#include "cli/pic_steps.h"
#include "cli/progress_host.h"
#include "ops/pic_ops.h"
#include "pic/hex_image.h"

namespace tavlo::cli {
namespace {

struct WriteOptions {
    std::string file;
    bool typeA = false;
    bool noVerify = false;
    bool noErase = false;
};

// The record the boot loader refused, by the word its refused piece began at
// and the file line it came from.
void NameRefusedRecord(Context& context, const ops::Result& refused) {
    char text[128];
    std::snprintf(text, sizeof text,
                  "the boot loader refused the record at word %s (line %llu): status 0x%04X",
                  Hex4(refused.address).c_str(), static_cast<unsigned long long>(refused.line),
                  static_cast<unsigned>(refused.status));
    Error(text);
    context.errorDetails["address"] = refused.address;
    context.errorDetails["line"] = refused.line;
    context.errorDetails["status"] = refused.status;
}

// What a write that failed once the PIC was changed leaves in it, and how to
// put it right: a PIC erased and partly programmed does not run.
void SayWhatThePicHolds(Context& context, bool erased, uint64_t done, uint64_t total) {
    context.result["programmed"] = done;
    const std::string count =
        std::to_string(done) + " of " + std::to_string(total) + " word" + Plural(total);
    if (erased) {
        Error(done == 0 ? "the PIC is erased and nothing is programmed"
                        : "the PIC is erased and incomplete (" + count + " programmed)");
        Error(
            "put it right: write the file again, or put a backup back (tavlo-cli write "
            "BACKUP.hex)");
    } else {
        Error("the PIC is incomplete (" + count +
              " of the file programmed over its old words): write the file again");
    }
}

// write's erase, as the window's Erase PIC does it: a verify compares the
// file's words only, and the old firmware beyond a shorter new one would stay
// and pass for verified. The preamble follows, as it starts every boot-loader
// command in the window.
int EraseBeforeWrite(Context& context) {
    const ops::Result erased = ops::Erase();
    if (!erased.Ok()) {
        const int code = context.ReportOutcome(erased, Jumper::Programming,
                                               "the erase was sent: the PIC may be erased");
        if (ErasureUnknown(erased)) {
            context.result["erased"] = nullptr;
        }
        if (code == kExitTransferFailed && ErasureUnknown(erased)) {
            Error(
                "the erase was sent and not answered: the PIC may be erased; write the "
                "file again, or put a backup back (tavlo-cli write BACKUP.hex)");
        }
        return code;
    }
    context.result["erased"] = true;
    const ops::Result preamble = ops::ReadPreamble();
    if (!preamble.Ok()) {
        return context.ReportOutcome(preamble, Jumper::Programming,
                                     "the PIC is erased, nothing was programmed");
    }
    return kExitDone;
}

// Programs the image; a run that fails once the PIC was changed says what the
// PIC holds now. `leaves` is what a stop before the first word leaves.
int ProgramFile(Context& context, const WriteOptions& options, const HexImage& image,
                const char* leaves) {
    // The last moment a stop leaves the PIC's words as they are.
    if (StopSignal() != 0) {
        return context.Interrupted(leaves);
    }
    ops::Result result;
    uint64_t wordsDone = 0;
    {
        CliHost host(false, context.settings.progress, "words programmed");
        result = ops::ProgramImage(image, options.typeA, host);
        wordsDone = host.LastDone();
    }
    if (result.outcome == ops::Outcome::Refused) {
        NameRefusedRecord(context, result);
        SayWhatThePicHolds(context, !options.noErase, wordsDone, image.WordCount());
        return kExitRefused;
    }
    if (!result.Ok()) {
        const int code = context.ReportOutcome(result, Jumper::Programming,
                                               "the PIC is incomplete; write it again");
        if (code == kExitTransferFailed) {
            SayWhatThePicHolds(context, !options.noErase, wordsDone, image.WordCount());
        }
        return code;
    }
    return kExitDone;
}

// What write tells once the PIC is programmed, then its verify.
int VerifyProgrammed(Context& context, const WriteOptions& options,
                     const std::vector<HexWord>& words, size_t records, uint16_t checksum) {
    if (!context.settings.quiet) {
        // Words the file names, each once: a word given twice is one word
        // of the PIC, as check counts it.
        const unsigned long long count = words.size();
        PrintTo(stderr, "programmed: %llu word%s in %zu record%s, checksum %s\n", count,
                Plural(count), records, Plural(records), Hex4(checksum).c_str());
    }
    const unsigned long long programmed = words.size();
    const std::string summary = std::string(options.noErase ? "" : "erased, ") + "programmed " +
                                std::to_string(programmed) + " word" + Plural(programmed) +
                                (options.noErase ? " (the other words kept)" : "");
    if (options.noVerify) {
        if (!context.settings.quiet) {
            PrintTo(stderr, "%s, not verified\n", summary.c_str());
        }
        return kExitDone;
    }
    // As the window's first Read PIC after Write PIC: the preamble and RESET again.
    if (const int code = context.StartBootLoader("the PIC is programmed, not verified");
        code != kExitDone) {
        return code;
    }
    const int code = CompareWithPic(context, words);
    if (code == kExitDone && !context.settings.quiet) {
        PrintTo(stderr, "%s, verified\n", summary.c_str());
    }
    return code;
}

int RunWrite(Context& context, const WriteOptions& options) {
    HexImage image;
    if (const int code = LoadCheckedImage(context, options.file, image, BoardUse::WritesPic);
        code != kExitDone) {
        return code;
    }
    // A stop while the file was still being read (write -): nothing goes out.
    if (StopSignal() != 0) {
        return context.Interrupted("nothing was sent");
    }
    const std::vector<HexWord> words = HexImageWords(image);
    const uint16_t checksum = ImageChecksum(words);
    const auto attached = [&context, &options, &image, &words, checksum] {
        context.result = {{"file", options.file},  {"erased", false},
                          {"words", words.size()}, {"records", image.records.size()},
                          {"checksum", checksum},  {"verified", false}};
    };
    // The operator is asked first: a stop or an end of input at the prompt
    // leaves the PIC as it was.
    const auto program = [&context, &options, &image, &words, checksum] {
        const char* leaves = "nothing was sent";
        if (!options.noErase) {
            if (const int code = EraseBeforeWrite(context); code != kExitDone) {
                return code;
            }
            leaves = "the PIC is erased, nothing was programmed";
        }
        if (const int code = ProgramFile(context, options, image, leaves); code != kExitDone) {
            return code;
        }
        return VerifyProgrammed(context, options, words, image.records.size(), checksum);
    };
    return RunOnBootLoader(context, attached, program, &image);
}

}  // namespace

void AddWriteCommand(CLI::App& app, Context& context) {
    auto writeOptions = std::make_shared<WriteOptions>();
    CLI::App* write =
        app.add_subcommand("write",
                           "Check the whole HEX file, erase the PIC, program the file, then read "
                           "back and compare every programmed word (jumper: programming)");
    write->add_option("FILE", writeOptions->file, "Intel HEX file, - for standard input")
        ->required();
    write->add_flag("--type-a", writeOptions->typeA, "The PIC is of type A");
    write->add_flag("--no-verify", writeOptions->noVerify, "Do not read back and compare");
    write->add_flag("--no-erase", writeOptions->noErase,
                    "Do not erase the PIC first: the words the file does not name keep their "
                    "values");
    write->callback(
        [&context, writeOptions] { context.exitCode = RunWrite(context, *writeOptions); });
}

}  // namespace tavlo::cli
