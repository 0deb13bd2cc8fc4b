// The PIC's commands through its boot loader (jumper: programming): read,
// erase, write, verify and blank-check.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "base/atomic_file.h"
#include "cli/cli_context.h"
#include "cli/commands.h"
#include "cli/hex_loading.h"
#include "cli/interrupt.h"
#include "cli/messages.h"
#include "cli/progress_host.h"
#include "ops/pic_ops.h"
#include "pic/hex_image.h"
#include "pic/pic_reports.h"
#include "transport/transport.h"

namespace tavlo::cli {
namespace {

constexpr size_t kNonBlankShown = 10;

struct ReadOptions {
    std::string from;
    std::string words;
    std::string output;
    bool verify = false;
};

struct WriteOptions {
    std::string file;
    bool typeA = false;
    bool noVerify = false;
    bool noErase = false;
};

struct VerifyOptions {
    std::string file;
};

const char* Plural(uint64_t count) {
    return count == 1 ? "" : "s";
}

// Reads back `expected` and compares. Every difference goes into the JSON
// document; the text shows the first few.
int Compare(Context& context, const std::vector<HexWord>& expected) {
    std::vector<ops::WordDifference> differences;
    ops::Result result;
    {
        CliHost host(false, context.settings.progress, "words compared");
        result = ops::CompareWords(expected, differences, host);
    }
    if (!result.Ok()) {
        return context.ReportOutcome(result, Jumper::Programming, "the PIC was not verified");
    }
    nlohmann::json listed = nlohmann::json::array();
    for (const ops::WordDifference& d : differences) {
        listed.push_back({{"address", d.address}, {"file", d.expected}, {"pic", d.actual}});
    }
    context.result["compared"] = expected.size();
    context.result["differences"] = std::move(listed);
    context.result["verified"] = differences.empty();
    if (!differences.empty()) {
        const std::string text = FormatDifferences(differences);
        std::fputs(text.c_str(), stderr);
        context.errorDetails["differences"] = differences.size();
        Error(text.substr(0, text.find('\n')));
        return kExitVerifyFailed;
    }
    if (!context.settings.quiet) {
        std::fprintf(stderr, "verified: %zu word%s match%s\n", expected.size(),
                     Plural(expected.size()), expected.size() == 1 ? "es" : "");
    }
    return kExitDone;
}

// The record the boot loader refused: the run stops at the first refused piece,
// so it is the one that begins after the words already programmed.
void NameRefusedRecord(Context& context, const HexImage& image, uint64_t wordsDone,
                       uint16_t status) {
    uint64_t before = 0;
    for (const HexImageRecord& record : image.records) {
        if (wordsDone < before + record.count) {
            const uint32_t address = record.wordAddress + static_cast<uint32_t>(wordsDone - before);
            char text[128];
            std::snprintf(text, sizeof text,
                          "the boot loader refused the record at word %s (line %llu): "
                          "status 0x%04X",
                          Hex4(address).c_str(), static_cast<unsigned long long>(record.line),
                          static_cast<unsigned>(status));
            Error(text);
            context.errorDetails["address"] = address;
            context.errorDetails["line"] = record.line;
            context.errorDetails["status"] = status;
            return;
        }
        before += record.count;
    }
}

// Whether an erase that failed may have reached the PIC: it was sent, or
// perhaps sent, and no reply said it was done.
bool ErasureUnknown(const ops::Result& result) {
    return result.outcome == ops::Outcome::TransferFailed ||
           result.outcome == ops::Outcome::Cancelled;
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

int RunRead(Context& context, const ReadOptions& options) {
    NumberChecks checks = context.StartChecks();
    uint32_t first = 0;
    if (!options.from.empty()) {
        first = static_cast<uint32_t>(checks("--from", options.from, true, 0, kPicMemoryEnd - 1));
    }
    uint32_t count = kPicMemoryEnd - first;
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
    if (!options.output.empty() && options.output != "-") {
        if (const int code = RefuseSimulatedPicFile(context, options.output, "-o");
            code != kExitDone) {
            return code;
        }
        // Refused now rather than after the whole memory was read.
        std::string reason;
        if (!CheckWriteTarget(options.output, reason)) {
            Error("cannot write " + Shown(options.output) + ": " + reason);
            return kExitHexRefused;
        }
    }
    return context.RunOnBoard(Jumper::Programming, [&context, &options, first, count] {
        if (const int code = context.StartBootLoader(); code != kExitDone) {
            return code;
        }
        std::vector<uint16_t> words;
        ops::Result result;
        {
            CliHost host(false, context.settings.progress, "words");
            if (!options.output.empty()) {
                host.CountBackupWordsFrom(first);  // the words the file will hold
            }
            result = ops::ReadRange(first, count, words, host);
        }
        if (!result.Ok()) {
            return context.ReportOutcome(result, Jumper::Programming, "nothing was written");
        }
        if (options.output.empty()) {
            if (context.settings.json) {
                context.result = {{"address", first}, {"words", words}};
            } else {
                const std::string text = FormatReadLines(first, words);
                std::fwrite(text.data(), 1, text.size(), stdout);
            }
            return kExitDone;
        }
        const std::vector<HexWord> kept = BackupWords(first, words);
        const uint16_t checksum = ImageChecksum(kept);
        std::string reason;
        const auto waiting = [&options] {
            std::fprintf(stderr, "%s: waiting for a reader of %s (a FIFO)\n", kProgram,
                         Shown(options.output).c_str());
        };
        if (!WriteFileAtomically(options.output, FormatHexWords(kept), reason, waiting)) {
            if (StopSignal() != 0) {
                // Waiting for a FIFO's reader, or writing to one: the stop ends it.
                Error("interrupted while writing " + Shown(options.output) +
                      ": the PIC was read, the file was not written whole");
                return 128 + StopSignal();
            }
            Error((options.output == "-" ? std::string("cannot write to standard output")
                                         : "cannot write " + Shown(options.output)) +
                  ": " + reason);
            return kExitHexRefused;
        }
        context.result = {{"file", options.output}, {"words", kept.size()}, {"checksum", checksum}};
        if (!context.settings.quiet) {
            // The words the file holds: the three addresses the PIC lacks
            // (0x2004-0x2006) are read but not kept.
            std::fprintf(stderr, "%zu word%s read into %s, checksum %s\n", kept.size(),
                         Plural(kept.size()),
                         Shown(options.output == "-" ? "standard output" : options.output).c_str(),
                         Hex4(checksum).c_str());
        }
        if (!options.verify) {
            return kExitDone;
        }
        // The words written, against the PIC read again: the file is not read
        // back (standard output cannot be, and a FIFO's reader took it).
        if (const int code = context.StartBootLoader("the file is written, not verified");
            code != kExitDone) {
            return code;
        }
        return Compare(context, kept);
    });
}

int RunErase(Context& context) {
    NumberChecks checks = context.StartChecks();
    if (!context.FinishChecks(checks)) {
        return kExitUsage;
    }
    return context.RunOnBoard(Jumper::Programming, [&context] {
        context.result = {{"erased", false}};
        if (const int code = context.StartBootLoader(); code != kExitDone) {
            return code;
        }
        // One report, sent whole: a stop that comes once it is sent changes nothing.
        const ops::Result erased = ops::Erase();
        const int code = context.ReportOutcome(erased, Jumper::Programming,
                                               "the erase was sent: the PIC may be erased");
        // Sent but not answered: nobody knows, and the document says so.
        context.result = {{"erased", code == kExitDone}};
        if (code != kExitDone && ErasureUnknown(erased)) {
            context.result["erased"] = nullptr;
            if (code == kExitTransferFailed) {
                Error("the erase was sent and not answered: the PIC may be erased");
            }
        }
        if (code == kExitDone && !context.settings.quiet) {
            std::fputs("erased\n", stderr);
        }
        return code;
    });
}

// With --simulate-fault=refuse-record the second data report is refused; a
// file that makes one only has that one refused, so that the rehearsal ends as
// it says whatever the file.
void RehearseRefusalOn(Context& context, const HexImage& image) {
    if (context.session.simulated == nullptr ||
        context.settings.fault != sim::RehearsedFault::RefuseRecord) {
        return;
    }
    sim::Board* board = context.session.simulated->BoardAt(AttachedDevicePath());
    const uint32_t perReport = HexWordsPerReport(hidCaps.OutputReportByteLength);
    if (board == nullptr || perReport == 0) {
        return;
    }
    uint64_t reports = 0;
    for (const HexImageRecord& record : image.records) {
        reports += (record.count + perReport - 1) / perReport;
    }
    if (reports < 2) {
        board->refuseDataReportAt = 0;
    }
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
    return context.RunOnBoard(Jumper::Programming, [&context, &options, &image] {
        const std::vector<HexWord> words = HexImageWords(image);
        const uint16_t checksum = ImageChecksum(words);
        context.result = {{"file", options.file},  {"erased", false},
                          {"words", words.size()}, {"records", image.records.size()},
                          {"checksum", checksum},  {"verified", false}};
        RehearseRefusalOn(context, image);
        // The operator is asked first: a stop or an end of input at the prompt
        // leaves the PIC as it was.
        if (const int code = context.StartBootLoader(); code != kExitDone) {
            return code;
        }
        // Erased next, as the window's Erase PIC does: a verify compares the
        // file's words only, and the old firmware beyond a shorter new one would
        // stay and pass for verified.
        const char* leaves = "nothing was sent";
        if (!options.noErase) {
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
            leaves = "the PIC is erased, nothing was programmed";
            // Each boot-loader command starts with the preamble, as in the window.
            const ops::Result preamble = ops::ReadPreamble();
            if (!preamble.Ok()) {
                return context.ReportOutcome(preamble, Jumper::Programming, leaves);
            }
        }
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
            NameRefusedRecord(context, image, wordsDone, result.status);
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
        if (!context.settings.quiet) {
            // Words the file names, each once: a word given twice is one word
            // of the PIC, as check counts it.
            const unsigned long long count = words.size();
            const size_t records = image.records.size();
            std::fprintf(stderr, "programmed: %llu word%s in %zu record%s, checksum %s\n", count,
                         Plural(count), records, Plural(records), Hex4(checksum).c_str());
        }
        const unsigned long long programmed = words.size();
        const std::string summary = std::string(options.noErase ? "" : "erased, ") + "programmed " +
                                    std::to_string(programmed) + " word" + Plural(programmed) +
                                    (options.noErase ? " (the other words kept)" : "");
        if (options.noVerify) {
            if (!context.settings.quiet) {
                std::fprintf(stderr, "%s, not verified\n", summary.c_str());
            }
            return kExitDone;
        }
        // As the window's first Read PIC after Write PIC: the preamble and RESET again.
        if (const int code = context.StartBootLoader("the PIC is programmed, not verified");
            code != kExitDone) {
            return code;
        }
        const int code = Compare(context, words);
        if (code == kExitDone && !context.settings.quiet) {
            std::fprintf(stderr, "%s, verified\n", summary.c_str());
        }
        return code;
    });
}

int RunVerify(Context& context, const VerifyOptions& options) {
    HexImage image;
    if (const int code = LoadCheckedImage(context, options.file, image, BoardUse::ReadsPic);
        code != kExitDone) {
        return code;
    }
    return context.RunOnBoard(Jumper::Programming, [&context, &options, &image] {
        const std::vector<HexWord> words = HexImageWords(image);
        context.result = {{"file", options.file}, {"checksum", ImageChecksum(words)}};
        if (!context.settings.quiet) {
            std::fprintf(stderr, "%s: %zu word%s, checksum %s\n", Shown(options.file).c_str(),
                         words.size(), Plural(words.size()), Hex4(ImageChecksum(words)).c_str());
        }
        if (const int code = context.StartBootLoader(); code != kExitDone) {
            return code;
        }
        return Compare(context, words);
    });
}

int RunBlankCheck(Context& context) {
    NumberChecks checks = context.StartChecks();
    if (!context.FinishChecks(checks)) {
        return kExitUsage;
    }
    return context.RunOnBoard(Jumper::Programming, [&context] {
        if (const int code = context.StartBootLoader(); code != kExitDone) {
            return code;
        }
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
        const std::vector<HexWord> words = BackupWords(0, read);
        std::vector<HexWord> nonBlank;
        for (const HexWord& word : words) {
            if ((word.value & kPicWordMask) != kPicBlankWord) {
                nonBlank.push_back(word);
            }
        }
        nlohmann::json shown = nlohmann::json::array();
        std::string text;
        for (size_t i = 0; i < nonBlank.size() && i < kNonBlankShown; ++i) {
            shown.push_back({{"address", nonBlank[i].address}, {"value", nonBlank[i].value}});
            text += "  " + Hex4(nonBlank[i].address) + ": " + Hex4(nonBlank[i].value) + "\n";
        }
        context.result = {{"words", words.size()},
                          {"blank", nonBlank.empty()},
                          {"non_blank_count", nonBlank.size()},
                          {"non_blank", std::move(shown)}};
        if (!nonBlank.empty()) {
            std::fprintf(stderr, "blank-check: %zu of %zu words are not blank (address: value)\n%s",
                         nonBlank.size(), words.size(), text.c_str());
            if (nonBlank.size() > kNonBlankShown) {
                std::fprintf(stderr, "  ... and %zu more\n", nonBlank.size() - kNonBlankShown);
            }
            Error("not blank: " + std::to_string(nonBlank.size()) + " word" +
                  Plural(nonBlank.size()) + " from " + Hex4(nonBlank.front().address));
            return kExitVerifyFailed;
        }
        if (!context.settings.quiet) {
            std::fprintf(stderr, "blank: all %zu words read 0x3FFF\n", words.size());
        }
        return kExitDone;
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
    read->add_flag("--verify", readOptions->verify,
                   "With -o: read the PIC again and compare it with the file written");
    read->callback([&context, readOptions] { context.exitCode = RunRead(context, *readOptions); });

    CLI::App* erase = app.add_subcommand("erase", "Erase the PIC (jumper: programming)");
    erase->callback([&context] { context.exitCode = RunErase(context); });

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
