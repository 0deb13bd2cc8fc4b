// The command line's long runs over the simulated board's virtual full-speed
// USB clock (one 1 ms frame per report): a whole-memory read into a backup, and
// an 8K-word image written then verified, through the board operations and the
// texts tavlo-cli runs. The board answers at once, so the time measured is the
// utility's own (with the simulated board's small share); the wire time is what
// the clock counted.
#include <benchmark/benchmark.h>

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

void BM_CliReadWholeMemory(benchmark::State& state) {
    SimulatedBoard simulated;
    ops::QuietHost host;
    int64_t usbMicros = 0;
    size_t bytes = 0;
    for (auto _ : state) {
        simulated.sim.usbClock = true;
        simulated.sim.usbMicros = 0;
        std::vector<uint16_t> words;
        if (!ops::ReadPreamble().Ok() || !ops::ReadRange(0, cli::kMemoryEnd, words, host).Ok()) {
            state.SkipWithError("read failed");
            break;
        }
        const std::string backup = FormatHexWords(BackupWords(0, words));
        bytes = backup.size();
        usbMicros = simulated.sim.usbMicros;
    }
    state.counters["wire us"] = static_cast<double>(usbMicros);
    state.counters["backup bytes"] = static_cast<double>(bytes);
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

}  // namespace
}  // namespace tavlo::bench

BENCHMARK_MAIN();
