// The PIC's commands through its boot loader (jumper: programming): read,
// erase, write and verify.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "base/atomic_file.h"
#include "cli/cli_context.h"
#include "ops/pic_ops.h"
#include "pic/hex_image.h"

namespace tavlo::cli {
namespace {

struct ReadOptions {
    std::string from;
    std::string words;
    std::string output;
};

struct WriteOptions {
    std::string file;
    bool typeA = false;
    bool noVerify = false;
};

struct VerifyOptions {
    std::string file;
};

int Compare(Context& context, const HexImage& image) {
    const std::vector<HexWord> expected = HexImageWords(image);
    std::vector<ops::WordDifference> differences;
    ops::Result result;
    {
        CliHost host(false, context.settings.progress, "words compared");
        result = ops::CompareWords(expected, differences, host);
    }
    if (!result.Ok()) {
        return context.ReportOutcome(result, Jumper::Programming);
    }
    if (!differences.empty()) {
        std::fputs(FormatDifferences(differences).c_str(), stderr);
        return kExitVerifyFailed;
    }
    if (!context.settings.quiet) {
        std::fprintf(stderr, "verified: %zu word%s match%s\n", expected.size(),
                     expected.size() == 1 ? "" : "s", expected.size() == 1 ? "es" : "");
    }
    return kExitDone;
}

int RunRead(Context& context, const ReadOptions& options) {
    NumberChecks checks = context.StartChecks();
    uint32_t first = 0;
    if (!options.from.empty()) {
        first = static_cast<uint32_t>(checks("--from", options.from, true, 0, kMemoryEnd - 1));
    }
    uint32_t count = kMemoryEnd - first;
    if (!options.words.empty()) {
        count = static_cast<uint32_t>(checks("--words", options.words, true, 1, count));
    }
    if (!context.FinishChecks(checks)) {
        return kExitUsage;
    }
    return context.RunOnBoard(Jumper::Programming, [&context, &options, first, count] {
        if (const int code = context.StartBootLoader(); code != kExitDone) {
            return code;
        }
        std::vector<uint16_t> words;
        ops::Result result;
        {
            CliHost host(false, context.settings.progress, "words");
            result = ops::ReadRange(first, count, words, host);
        }
        if (!result.Ok()) {
            return context.ReportOutcome(result, Jumper::Programming);
        }
        if (options.output.empty()) {
            const std::string text = FormatReadLines(first, words);
            std::fwrite(text.data(), 1, text.size(), stdout);
            return kExitDone;
        }
        std::string reason;
        if (!WriteFileAtomically(options.output, FormatHexWords(BackupWords(first, words)),
                                 reason)) {
            Error(options.output + ": " + reason);
            return kExitHexRefused;
        }
        if (!context.settings.quiet) {
            std::fprintf(stderr, "%u word%s read into %s\n", count, count == 1 ? "" : "s",
                         options.output.c_str());
        }
        return kExitDone;
    });
}

int RunErase(Context& context) {
    NumberChecks checks = context.StartChecks();
    if (!context.FinishChecks(checks)) {
        return kExitUsage;
    }
    return context.RunOnBoard(Jumper::Programming, [&context] {
        if (const int code = context.StartBootLoader(); code != kExitDone) {
            return code;
        }
        return context.ReportOutcome(ops::Erase(), Jumper::Programming);
    });
}

int RunWrite(Context& context, const WriteOptions& options) {
    NumberChecks checks = context.StartChecks();
    if (!context.FinishChecks(checks)) {
        return kExitUsage;
    }
    // A HEX file is checked whole before any board is looked for.
    HexImage image;
    if (const int code = LoadImage(options.file, image); code != kExitDone) {
        return code;
    }
    return context.RunOnBoard(Jumper::Programming, [&context, &options, &image] {
        if (const int code = context.StartBootLoader(); code != kExitDone) {
            return code;
        }
        ops::Result result;
        {
            CliHost host(false, context.settings.progress, "words programmed");
            result = ops::ProgramImage(image, options.typeA, host);
        }
        if (!result.Ok()) {
            return context.ReportOutcome(result, Jumper::Programming);
        }
        if (!context.settings.quiet) {
            const unsigned long long words = image.WordCount();
            const size_t records = image.records.size();
            std::fprintf(stderr, "programmed: %llu word%s in %zu record%s\n", words,
                         words == 1 ? "" : "s", records, records == 1 ? "" : "s");
        }
        if (options.noVerify) {
            return kExitDone;
        }
        // As the window's first Read PIC after Write PIC: the preamble and RESET again.
        if (const int code = context.StartBootLoader(); code != kExitDone) {
            return code;
        }
        return Compare(context, image);
    });
}

int RunVerify(Context& context, const VerifyOptions& options) {
    NumberChecks checks = context.StartChecks();
    if (!context.FinishChecks(checks)) {
        return kExitUsage;
    }
    HexImage image;
    if (const int code = LoadImage(options.file, image); code != kExitDone) {
        return code;
    }
    return context.RunOnBoard(Jumper::Programming, [&context, &image] {
        if (const int code = context.StartBootLoader(); code != kExitDone) {
            return code;
        }
        return Compare(context, image);
    });
}

}  // namespace

void AddPicCommands(CLI::App& app, Context& context) {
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
    read->callback([&context, readOptions] { context.exitCode = RunRead(context, *readOptions); });

    CLI::App* erase = app.add_subcommand("erase", "Erase the PIC (jumper: programming)");
    erase->callback([&context] { context.exitCode = RunErase(context); });

    auto writeOptions = std::make_shared<WriteOptions>();
    CLI::App* write =
        app.add_subcommand("write",
                           "Check the whole HEX file, program it, then read back and compare every "
                           "programmed word (jumper: programming)");
    write->add_option("FILE", writeOptions->file, "Intel HEX file")->required();
    write->add_flag("--type-a", writeOptions->typeA, "The PIC is of type A");
    write->add_flag("--no-verify", writeOptions->noVerify, "Do not read back and compare");
    write->callback(
        [&context, writeOptions] { context.exitCode = RunWrite(context, *writeOptions); });

    auto verifyOptions = std::make_shared<VerifyOptions>();
    CLI::App* verify = app.add_subcommand(
        "verify", "Read back every word the HEX file names and compare (jumper: programming)");
    verify->add_option("FILE", verifyOptions->file, "Intel HEX file")->required();
    verify->callback(
        [&context, verifyOptions] { context.exitCode = RunVerify(context, *verifyOptions); });
}

}  // namespace tavlo::cli
