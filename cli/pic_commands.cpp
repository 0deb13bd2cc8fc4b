// The PIC's commands through its boot loader (jumper: programming): read,
// erase, verify and blank-check; write has its own file (pic_write.cpp).
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "base/file_io.h"
#include "base/output_file.h"
#include "cli/cli_context.h"
#include "cli/commands.h"
#include "cli/hex_loading.h"
#include "cli/interrupt.h"
#include "cli/messages.h"
#include "cli/pic_steps.h"
#include "cli/progress_host.h"
#include "ops/pic_ops.h"
#include "pic/hex_image.h"
#include "pic/pic_reports.h"

namespace tavlo::cli {
namespace {

// Limits both the list on stderr and the JSON array; the full number of non-blank words is
// reported beside them.
constexpr size_t kNonBlankShown = 10;

// The texts as typed. An empty string stands for an option not given, since RefuseEmptyValues
// turns away an empty value on the command line.
struct ReadOptions {
    std::string from;
    std::string words;
    std::string output;
    bool verify = false;
};

struct VerifyOptions {
    std::string file;
};

// The global options and read's own, checked before any board is looked for:
// the range into `first` and `count`, and -o's file refused now rather than
// after the whole memory was read.
int CheckReadOptions(Context& context, const ReadOptions& options, uint32_t& first,
                     uint32_t& count) {
    NumberChecks checks = context.StartChecks();
    first = 0;
    if (!options.from.empty()) {
        first = static_cast<uint32_t>(checks("--from", options.from, true, 0, kPicMemoryEnd - 1));
    }
    // What is left from `first` to the end is both the default count and the upper limit of
    // --words, so a range that passes the checks ends at 0x2007 at the latest. With --from 0x2000
    // that leaves 8 words, and --words 9 is an error.
    count = kPicMemoryEnd - first;
    if (!options.words.empty()) {
        // A count: its range in decimal, though it may be typed in hexadecimal.
        count = static_cast<uint32_t>(checks("--words", options.words, true, 1, count, false));
    }
    if (options.verify && options.output.empty()) {
        checks.errors.push_back("--verify needs -o FILE: it compares the file written");
    }
    if (context.options.json && NamesStandardOutput(options.output)) {
        checks.errors.push_back("-o " + Shown(options.output) +
                                " and --json exclude each other: both would go to stdout");
    }
    if (!context.FinishChecks(checks)) {
        return kExitUsage;
    }
    // Text lines and "-" have no path to test, so the file checks below are skipped. "-" still
    // satisfies --verify, which compares the words held in memory.
    if (options.output.empty() || options.output == "-") {
        return kExitDone;
    }
    if (const int code = RefuseSimulatedPicFile(context, options.output, "-o"); code != kExitDone) {
        return code;
    }
    std::string reason;
    if (!CheckWriteTarget(options.output, reason)) {
        Error("cannot write " + Shown(options.output) + ": " + reason);
        return kExitFileError;
    }
    return kExitDone;
}

// The words read, written to `output` as a HEX file that write accepts.
int WriteBackup(Context& context, const std::string& output, const std::vector<HexWord>& kept) {
    const uint16_t checksum = ImageChecksum(kept);
    std::string reason;
    const auto waiting = [&output] {
        PrintTo(stderr, "%s: waiting for a reader of %s (a FIFO)\n", kProgram,
                Shown(output).c_str());
    };
    if (!WriteOutputFile(output, FormatHexWords(kept), reason, waiting)) {
        // Tested before the general failure: a stop also makes the write fail, and would otherwise
        // be reported as exit code 5 instead of, say, 130 for SIGINT.
        if (StopSignal() != 0) {
            // Waiting for a FIFO's reader, or writing to one: the stop ends it.
            Error("interrupted while writing " + Shown(output) +
                  ": the PIC was read, the file was not written whole");
            return 128 + StopSignal();
        }
        Error((output == "-" ? std::string("cannot write to standard output")
                             : "cannot write " + Shown(output)) +
              ": " + reason);
        return kExitFileError;
    }
    context.result = {{"file", output}, {"words", kept.size()}, {"checksum", checksum}};
    if (!context.settings.quiet) {
        // The words the file holds: the three addresses the PIC lacks
        // (0x2004-0x2006) are read but not kept.
        PrintTo(stderr, "%zu word%s read into %s, checksum %s\n", kept.size(), Plural(kept.size()),
                Shown(output == "-" ? "standard output" : output).c_str(), Hex4(checksum).c_str());
    }
    return kExitDone;
}

// Bad options end the run before RunOnBootLoader is called. The lambda then reads the range once
// and either hands out the words or writes them as a file; with --verify it starts the boot loader
// again for the second read.
int RunRead(Context& context, const ReadOptions& options) {
    uint32_t first = 0;
    uint32_t count = 0;
    if (const int code = CheckReadOptions(context, options, first, count); code != kExitDone) {
        return code;
    }
    return RunOnBootLoader(context, nullptr, [&context, &options, first, count] {
        std::vector<uint16_t> words;
        ops::Result result;
        {
            // The host lives only in this block, so it is destroyed before anything is reported or
            // printed; `words` and `result` are declared outside to outlast it.
            CliHost host(false, context.settings.progress, "words");
            if (!options.output.empty()) {
                host.CountBackupWordsFrom(first);  // the words the file will hold
            }
            result = ops::ReadRange(first, count, words, host);
        }
        // Returning here keeps a partial read from being printed or written as if it were the
        // whole range.
        if (!result.Ok()) {
            return context.ReportOutcome(result, Jumper::Programming, "nothing was written");
        }
        // Without -o every word read goes out, the addresses the PIC lacks included. With --json
        // the words wait in context.result for Main to print at the end, because text lines on
        // stdout would spoil the single document.
        if (options.output.empty()) {
            if (context.settings.json) {
                context.result = {{"address", first}, {"words", words}};
            } else {
                const std::string text = FormatReadLines(first, words);
                WriteText(stdout, text);
            }
            return kExitDone;
        }
        // A whole read covers 0x2008 = 8200 words, of which 8197 are kept. The same list feeds the
        // file and the comparison, so --verify checks exactly what was written.
        const std::vector<HexWord> kept = BackupWords(first, words);
        if (const int code = WriteBackup(context, options.output, kept);
            code != kExitDone || !options.verify) {
            return code;
        }
        // The words written, against the PIC read again: the file is not read
        // back (standard output cannot be, and a FIFO's reader took it).
        if (const int code = context.StartBootLoader("the file is written, not verified");
            code != kExitDone) {
            return code;
        }
        return CompareWithPic(context, kept);
    });
}

int RunErase(Context& context) {
    NumberChecks checks = context.StartChecks();
    if (!context.FinishChecks(checks)) {
        return kExitUsage;
    }
    // The starting value of the JSON result: it says not erased until the second lambda has tried
    // the erase and replaced it.
    const auto attached = [&context] { context.result = {{"erased", false}}; };
    return RunOnBootLoader(context, attached, [&context] {
        // One report, sent whole: a stop that comes once it is sent changes nothing.
        const ops::Result erased = ops::Erase();
        const int code = context.ReportOutcome(erased, Jumper::Programming,
                                               "the erase was sent: the PIC may be erased");
        // Sent but not answered: nobody knows, and the document says so.
        context.result = {{"erased", code == kExitDone}};
        // "erased" has three states: true when done, false when it failed, and JSON null when the
        // outcome is unknown. The extra message is for a failed transfer alone; for other codes
        // ReportOutcome has the last word.
        if (code != kExitDone && ErasureUnknown(erased)) {
            context.result["erased"] = nullptr;
            if (code == kExitTransferFailed) {
                Error("the erase was sent and not answered: the PIC may be erased");
            }
        }
        if (code == kExitDone && !context.settings.quiet) {
            WriteText(stderr, "erased\n");
        }
        return code;
    });
}

// The file is loaded first, so a refused one ends the run before the board is used. Both lambdas
// hold `words` by reference, which works because the list lives until RunOnBootLoader returns.
int RunVerify(Context& context, const VerifyOptions& options) {
    HexImage image;
    if (const int code = LoadCheckedImage(context, options.file, image, BoardUse::ReadsPic);
        code != kExitDone) {
        return code;
    }
    const std::vector<HexWord> words = HexImageWords(image);
    const auto attached = [&context, &options, &words] {
        context.result = {{"file", options.file}, {"checksum", ImageChecksum(words)}};
        if (!context.settings.quiet) {
            PrintTo(stderr, "%s: %zu word%s, checksum %s\n", Shown(options.file).c_str(),
                    words.size(), Plural(words.size()), Hex4(ImageChecksum(words)).c_str());
        }
    };
    return RunOnBootLoader(context, attached,
                           [&context, &words] { return CompareWithPic(context, words); });
}

// What blank-check tells of the words read: blank, or the first words that are
// not with their count.
int TellBlankness(Context& context, const std::vector<HexWord>& words) {
    std::vector<HexWord> nonBlank;
    for (const HexWord& word : words) {
        // Bits outside kPicWordMask do not count when deciding whether a word is blank, yet the
        // value listed below is shown as it was read, unmasked.
        if ((word.value & kPicWordMask) != kPicBlankWord) {
            nonBlank.push_back(word);
        }
    }
    nlohmann::json shown = nlohmann::json::array();
    std::string text;
    // With 25 non-blank words, ten are listed, stderr adds "... and 15 more", and non_blank_count
    // still says 25.
    for (size_t i = 0; i < nonBlank.size() && i < kNonBlankShown; ++i) {
        shown.push_back({{"address", nonBlank[i].address}, {"value", nonBlank[i].value}});
        text += "  " + Hex4(nonBlank[i].address) + ": " + Hex4(nonBlank[i].value) + "\n";
    }
    // Filled in before the branches below, so the JSON document carries the counts for a PIC that
    // is not blank as well as for a blank one.
    context.result = {{"words", words.size()},
                      {"blank", nonBlank.empty()},
                      {"non_blank_count", nonBlank.size()},
                      {"non_blank", std::move(shown)}};
    // This list is printed even with --quiet, as it details the error that follows; --quiet
    // silences just the line for a blank PIC. The exit code here is 4.
    if (!nonBlank.empty()) {
        PrintTo(stderr, "blank-check: %zu of %zu words are not blank (address: value)\n%s",
                nonBlank.size(), words.size(), text.c_str());
        if (nonBlank.size() > kNonBlankShown) {
            PrintTo(stderr, "  ... and %zu more\n", nonBlank.size() - kNonBlankShown);
        }
        Error("not blank: " + std::to_string(nonBlank.size()) + " word" + Plural(nonBlank.size()) +
              " from " + Hex4(nonBlank.front().address));
        return kExitVerifyFailed;
    }
    if (!context.settings.quiet) {
        PrintTo(stderr, "blank: all %zu words read 0x3FFF\n", words.size());
    }
    return kExitDone;
}

int RunBlankCheck(Context& context) {
    NumberChecks checks = context.StartChecks();
    if (!context.FinishChecks(checks)) {
        return kExitUsage;
    }
    return RunOnBootLoader(context, nullptr, [&context] {
        std::vector<uint16_t> read;
        ops::Result result;
        {
            CliHost host(false, context.settings.progress, "words");
            host.CountBackupWordsFrom(0);  // the words the check counts
            result = ops::ReadRange(0, kPicMemoryEnd, read, host);
        }
        if (!result.Ok()) {
            return context.ReportOutcome(result, Jumper::Programming);
        }
        // BackupWords leaves out 0x2004-0x2006, so whatever those addresses read cannot make a
        // blank PIC fail, and the total told is 8197 words, not the 8200 read.
        return TellBlankness(context, BackupWords(0, read));
    });
}

}  // namespace

void AddPicCommands(CLI::App& app, Context& context) {
    // The parser writes into these fields during app.parse, long after this function has returned.
    // The callback's copy of the shared pointer keeps them alive until then; a plain local would
    // leave dangling references. `context` is held by reference and must outlive the parser, as it
    // does in Main.
    auto readOptions = std::make_shared<ReadOptions>();
    CLI::App* read = app.add_subcommand(
        "read",
        "Read PIC words (jumper: programming); by default the whole program memory "
        "0x0000-0x1FFF and the ID/configuration words 0x2000-0x2007");
    read->add_option("--from", readOptions->from,
                     "First word address, 0x0000 to 0x2007 (0x for hexadecimal)")
        ->type_name("ADDR");
    read->add_option("--words", readOptions->words, "How many words (default: up to 0x2007)")
        ->type_name("N");
    read->add_option("-o", readOptions->output,
                     "Write an Intel HEX file that write accepts, in place of the text lines")
        ->type_name("FILE");
    read->add_flag("--verify", readOptions->verify,
                   "With -o: read the PIC again and compare it with the file written");
    // A callback returns nothing, so the exit code travels through context.exitCode, which Main
    // picks up once app.parse returns.
    read->callback([&context, readOptions] { context.exitCode = RunRead(context, *readOptions); });

    CLI::App* erase = app.add_subcommand("erase", "Erase the PIC (jumper: programming)");
    erase->callback([&context] { context.exitCode = RunErase(context); });

    AddWriteCommand(app, context);

    auto verifyOptions = std::make_shared<VerifyOptions>();
    CLI::App* verify = app.add_subcommand(
        "verify", "Read back every word the HEX file names and compare (jumper: programming)");
    verify->add_option("FILE", verifyOptions->file, "Intel HEX file, - for standard input")
        ->required();
    verify->callback(
        [&context, verifyOptions] { context.exitCode = RunVerify(context, *verifyOptions); });

    CLI::App* blank = app.add_subcommand(
        "blank-check",
        "Read the program memory, ID words and configuration word; exit 0 when every word "
        "is blank (0x3FFF), 4 otherwise (jumper: programming)");
    blank->callback([&context] { context.exitCode = RunBlankCheck(context); });
}

}  // namespace tavlo::cli
