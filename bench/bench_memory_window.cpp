// The memory window with the PIC's 8K words: opening it (building the window,
// its first layout and drawing) and scrolling its grid, a page a step, from
// the first row to the last and back. Each must stay under a frame (16 ms) a
// step, so that the window feels instant.
#include <benchmark/benchmark.h>
#include <QApplication>
#include <QScrollBar>
#include <QTableView>
#include <cstdint>
#include <vector>

#include "app/memory/pic_memory_window.h"
#include "support/recording_ui.h"

namespace tavlo::bench {
namespace {

std::vector<uint16_t> PicWords() {
    std::vector<uint16_t> words(0x2008);
    for (uint32_t address = 0; address < words.size(); ++address) {
        // Half of the words blank, so that both looks are drawn.
        words[address] = address % 2 ? 0x3FFF : static_cast<uint16_t>((address * 7) & 0x3FFF);
    }
    return words;
}

void BM_MemoryWindowOpen(benchmark::State& state) {
    test::RecordingUi ui;
    const std::vector<uint16_t> words = PicWords();
    for (auto _ : state) {
        PicMemoryWindow window(
            ui, words, [](const std::string&) {}, nullptr);
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        window.show();
        window.Grid().viewport()->repaint();
        QApplication::processEvents();
        window.close();
    }
}
BENCHMARK(BM_MemoryWindowOpen)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MemoryWindowScrollPage(benchmark::State& state) {
    test::RecordingUi ui;
    PicMemoryWindow window(
        ui, PicWords(), [](const std::string&) {}, nullptr);
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.show();
    QApplication::processEvents();
    QScrollBar& bar = *window.Grid().verticalScrollBar();
    int direction = 1;
    for (auto _ : state) {
        if (bar.value() == bar.maximum()) {
            direction = -1;
        } else if (bar.value() == bar.minimum()) {
            direction = 1;
        }
        bar.setValue(bar.value() + direction * bar.pageStep());
        window.Grid().viewport()->repaint();
        QApplication::processEvents();
    }
    state.counters["pages_end_to_end"] =
        static_cast<double>((bar.maximum() - bar.minimum()) / bar.pageStep() + 1);
}
BENCHMARK(BM_MemoryWindowScrollPage)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace tavlo::bench
