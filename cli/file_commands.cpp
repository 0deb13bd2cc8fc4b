// The commands that need no board: `check` looks at a HEX file as `write`
// would, so a script can refuse a bad firmware before it touches the board.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "base/file_io.h"
#include "cli/cli_context.h"
#include "cli/commands.h"
#include "cli/hex_loading.h"
#include "cli/messages.h"
#include "pic/hex_image.h"
#include "pic/pic_reports.h"

namespace tavlo::cli {
namespace {

struct CheckOptions {
    std::string file;
};

constexpr size_t kPassedOverShown = 5;

// "none", or the count and the first few lines that were passed over as plainly
// not records: a technician sees whether one of them was meant as a record.
std::string PassedOverText(const std::vector<uint64_t>& lines) {
    if (lines.empty()) {
        return "none";
    }
    std::string text = std::to_string(lines.size()) + (lines.size() == 1 ? " line" : " lines") +
                       " not a record (line";
    text += lines.size() == 1 ? " " : "s ";
    for (size_t i = 0; i < lines.size() && i < kPassedOverShown; ++i) {
        text += (i == 0 ? "" : ", ") + std::to_string(lines[i]);
    }
    if (lines.size() > kPassedOverShown) {
        text += ", ...";
    }
    return text + ")";
}

// The runs of consecutive word addresses, first and last of each.
std::vector<std::pair<uint32_t, uint32_t>> AddressRanges(const std::vector<HexWord>& words) {
    std::vector<std::pair<uint32_t, uint32_t>> ranges;
    for (const HexWord& word : words) {
        if (!ranges.empty() && ranges.back().second + 1 == word.address) {
            ranges.back().second = word.address;
        } else {
            ranges.emplace_back(word.address, word.address);
        }
    }
    return ranges;
}

int RunCheck(Context& context, const CheckOptions& options) {
    HexImage image;
    if (const int code = LoadCheckedImage(context, options.file, image, BoardUse::None);
        code != kExitDone) {
        return code;
    }
    const std::vector<HexWord> words = HexImageWords(image);
    const uint16_t checksum = ImageChecksum(words);
    nlohmann::json ranges = nlohmann::json::array();
    std::string text;
    for (const auto& [first, last] : AddressRanges(words)) {
        ranges.push_back({{"first", first}, {"last", last}});
        text += (text.empty() ? "" : ", ") + Hex4(first) + "-" + Hex4(last);
    }
    context.result = {
        {"file", options.file},        {"words", words.size()}, {"records", image.records.size()},
        {"ranges", std::move(ranges)}, {"checksum", checksum},  {"passed_over", image.passedOver}};
    if (!context.settings.json) {
        PrintTo(stdout, "words: %zu\nrecords: %zu\nranges: %s\nchecksum: %s\npassed over: %s\n",
                words.size(), image.records.size(), text.empty() ? "none" : text.c_str(),
                Hex4(checksum).c_str(), PassedOverText(image.passedOver).c_str());
    }
    return kExitDone;
}

}  // namespace

void AddFileCommands(CLI::App& app, Context& context) {
    auto checkOptions = std::make_shared<CheckOptions>();
    CLI::App* check = app.add_subcommand(
        "check",
        "Check a HEX file as write would, with no board: its words, records, address ranges, "
        "checksum and the lines passed over as not records; exit 0, or 5 with the line refused");
    check->add_option("FILE", checkOptions->file, "Intel HEX file, - for standard input")
        ->required();
    check->callback(
        [&context, checkOptions] { context.exitCode = RunCheck(context, *checkOptions); });
}

}  // namespace tavlo::cli
