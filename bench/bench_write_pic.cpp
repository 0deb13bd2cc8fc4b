// Write PIC of an 8K-word image in 16-byte records (1024 records) through the real
// handler, against the simulated board answering at once: the utility's own time
// per record, beside the wire floor a full-speed USB link imposes (one 1 ms frame
// per report, three reports per record), counted by the board's virtual clock.
#include <benchmark/benchmark.h>
#include <filesystem>

#include "app/log_view.h"
#include "app/tavlo_dlg.h"
#include "base/stopwatch.h"
#include "pic/hex_writer.h"
#include "sim/simulated_platform.h"
#include "support/recording_ui.h"
#include "transport/transport.h"

namespace tavlo::bench {
namespace {

constexpr uint32_t kImageWords = 0x2000;
constexpr uint32_t kRecords = kImageWords / 8;

std::string MakeImage() {
    const std::string path =
        (std::filesystem::temp_directory_path() / "tavlo-bench-image.hex").string();
    HexWordsOptions options;
    options.words = kImageWords;
    options.recordBytes = 16;
    options.seed = 7;
    std::FILE* file = std::fopen(path.c_str(), "w");
    WriteHexWords(file, options);
    std::fclose(file);
    return path;
}

void BM_WritePic8KWords(benchmark::State& state) {
    const std::string image = MakeImage();
    sim::SimulatedPlatform sim;
    sim.recordTrace = false;
    sim::Board& board = *sim.AddBoard().board;
    board.jumper = sim::Jumper::Programming;
    test::RecordingUi ui;
    InstallPlatform(&sim);
    InstallMessageBoxService(&ui);
    ResetTransport();
    CtavloDlg dialog(ui);
    dialog.OnInitDialog();

    int64_t usbMicros = 0;
    for (auto _ : state) {
        state.PauseTiming();
        dialog.m_logList->clear();
        board.programmed.clear();
        ui.files.push_back(image);
        sim.usbClock = true;
        sim.usbMicros = 0;
        state.ResumeTiming();
        dialog.OnWritePic();
        state.PauseTiming();
        usbMicros = sim.usbMicros;
        if (ui.boxes.empty() || ui.boxes.back().text != "Programmation terminée avec succès") {
            state.SkipWithError("programming failed");
        }
        ui.boxes.clear();
        state.ResumeTiming();
    }
    state.counters["records"] = kRecords;
    state.counters["floor us/record"] = static_cast<double>(usbMicros) / kRecords;
    dialog.done(0);
    ResetTransport();
    InstallMessageBoxService(nullptr);
    InstallPlatform(nullptr);
}
BENCHMARK(BM_WritePic8KWords)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace tavlo::bench
