// The command line's long runs over the simulated board's virtual full-speed
// USB clock (one 1 ms frame per report): a whole-memory read into a backup, and
// an 8K-word image written then verified, through the board operations and the
// texts tavlo-cli runs. The board answers at once, so the time measured is the
// utility's own (with the simulated board's small share); the wire time is what
// the clock counted.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "cli/cli_text.h"
#include "ops/pic_ops.h"
#include "pic/hex_image.h"
#include "pic/pic_reports.h"
#include "sim/simulated_platform.h"
#include "transport/transport.h"

namespace tavlo::bench {
namespace {

struct SimulatedBoard {
    SimulatedBoard() {
        sim.recordTrace = false;
        board = sim.AddBoard().board.get();
        board->jumper = sim::Jumper::Programming;
        InstallPlatform(&sim);
        InstallMessageBoxService(&boxes);
        ResetTransport();
        LocateDevice();
    }
    ~SimulatedBoard() {
        ResetTransport();
        InstallMessageBoxService(nullptr);
        InstallPlatform(nullptr);
    }
    sim::SimulatedPlatform sim;
    sim::Board* board = nullptr;
    SilentBoxes boxes;
};

// The whole memory read on the simulated board's USB clock, then turned into
// text by `render` (which gives the text's size), as `tavlo-cli read` does.
template <class Render>
void ReadWholeMemoryThen(benchmark::State& state, const char* sizeCounter, Render render) {
    SimulatedBoard simulated;
    ops::QuietHost host;
    int64_t usbMicros = 0;
    size_t bytes = 0;
    for (auto _ : state) {
        simulated.sim.usbClock = true;
        simulated.sim.usbMicros = 0;
        std::vector<uint16_t> words;
        if (!ops::ReadPreamble().Ok() || !ops::ReadRange(0, kPicMemoryEnd, words, host).Ok()) {
            state.SkipWithError("read failed");
            break;
        }
        bytes = render(words);
        usbMicros = simulated.sim.usbMicros;
    }
    state.counters["wire us"] = static_cast<double>(usbMicros);
    state.counters[sizeCounter] = static_cast<double>(bytes);
}

void BM_CliReadWholeMemory(benchmark::State& state) {
    ReadWholeMemoryThen(state, "backup bytes", [](const std::vector<uint16_t>& words) {
        return FormatHexWords(BackupWords(0, words)).size();
    });
}
BENCHMARK(BM_CliReadWholeMemory)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CliWriteVerify8KWords(benchmark::State& state) {
    std::vector<HexWord> words;
    for (uint32_t a = 0; a < 0x2000; ++a) {
        words.push_back({a, static_cast<uint16_t>((a * 0x2F1 + 7) & 0x3FFF)});
    }
    HexImage image;
    if (!LoadHexImageText(FormatHexWords(words), image).Ok()) {
        state.SkipWithError("image refused");
        return;
    }
    SimulatedBoard simulated;
    ops::QuietHost host;
    int64_t usbMicros = 0;
    for (auto _ : state) {
        simulated.board->programmed.clear();
        simulated.sim.usbClock = true;
        simulated.sim.usbMicros = 0;
        std::vector<ops::WordDifference> differences;
        const bool ok = ops::ReadPreamble().Ok() && ops::ProgramImage(image, false, host).Ok() &&
                        ops::ReadPreamble().Ok() &&
                        ops::CompareWords(HexImageWords(image), differences, host).Ok();
        if (!ok || !differences.empty()) {
            state.SkipWithError("write or verify failed");
            break;
        }
        usbMicros = simulated.sim.usbMicros;
    }
    state.counters["wire us"] = static_cast<double>(usbMicros);
}
BENCHMARK(BM_CliWriteVerify8KWords)->Unit(benchmark::kMillisecond)->UseRealTime();

// `tavlo-cli --json read`: the same whole-memory read, its words put in the
// JSON document and printed as text; the document's share is the time above
// BM_CliReadWholeMemory's, to be set against the wire time.
void BM_CliJsonReadWholeMemory(benchmark::State& state) {
    ReadWholeMemoryThen(state, "json bytes", [](const std::vector<uint16_t>& words) {
        const nlohmann::json document = {{"address", 0}, {"words", words}};
        const std::string text = document.dump();
        benchmark::DoNotOptimize(text.data());
        return text.size();
    });
}
BENCHMARK(BM_CliJsonReadWholeMemory)->Unit(benchmark::kMillisecond)->UseRealTime();

// JSON alone for the whole memory's words: the document built and printed.
void BM_CliJsonDocumentWholeMemory(benchmark::State& state) {
    const std::vector<uint16_t> words(kPicMemoryEnd, kPicBlankWord);
    for (auto _ : state) {
        const nlohmann::json document = {{"address", 0}, {"words", words}};
        const std::string text = document.dump();
        benchmark::DoNotOptimize(text.data());
    }
}
BENCHMARK(BM_CliJsonDocumentWholeMemory)->Unit(benchmark::kMicrosecond);

// `tavlo-cli check FILE`: the file read and checked as write checks it, its
// words gathered and summed, on a file of `text`.
void RunCheck(benchmark::State& state, const std::string& text) {
    const std::string path = "/tmp/tavlo_bench_check_" + std::to_string(::getpid()) + ".hex";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        state.SkipWithError("cannot write the file");
        return;
    }
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
    for (auto _ : state) {
        HexImage image;
        if (!LoadHexImage(path, image).Ok()) {
            state.SkipWithError("file refused");
            break;
        }
        const std::vector<HexWord> words = HexImageWords(image);
        benchmark::DoNotOptimize(ImageChecksum(words));
    }
    std::remove(path.c_str());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    state.counters["file bytes"] = static_cast<double>(text.size());
}

std::vector<HexWord> FullImage() {
    std::vector<HexWord> words;
    for (uint32_t a = 0; a < 0x2000; ++a) {
        words.push_back({a, static_cast<uint16_t>((a * 0x2F1 + 7) & 0x3FFF)});
    }
    return words;
}

void BM_CliCheck8KWords(benchmark::State& state) {
    RunCheck(state, FormatHexWords(FullImage()));
}
BENCHMARK(BM_CliCheck8KWords)->Unit(benchmark::kMillisecond);

// 16 MiB: the full image's records over and over (the same values, which the
// check accepts), then one end record.
void BM_CliCheck16MiB(benchmark::State& state) {
    std::string records = FormatHexWords(FullImage());
    records.resize(records.rfind(":00000001FF"));
    std::string text;
    while (text.size() + records.size() < (16u << 20) - 16) {
        text += records;
    }
    text += ":00000001FF\n";
    RunCheck(state, text);
}
BENCHMARK(BM_CliCheck16MiB)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tavlo::bench

BENCHMARK_MAIN();
