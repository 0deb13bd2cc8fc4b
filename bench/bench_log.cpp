// The cost of one log line as a click pays it: AppendLog, then the window's
// handling of its events (the list's layout and drawing), with the log empty and
// with 199 999 lines above it. Beside it, the list widget the log used before,
// appended to as it was (add, clear the selection, one scroll per event pass).
#include <benchmark/benchmark.h>
#include <QApplication>
#include <QListWidget>

#include "app/log_view.h"
#include "app/tavlo_dlg.h"
#include "sim/simulated_platform.h"
#include "support/recording_ui.h"
#include "transport/transport.h"

namespace tavlo::bench {
namespace {

// Lines added between refills of the long log: few enough that its length stays
// 200 000 to within 1 %.
constexpr int kDrift = 1000;

QString FillerLine(int i) {
    return QString::number(i);
}

void BM_LogAppend(benchmark::State& state) {
    const int line = static_cast<int>(state.range(0));
    sim::SimulatedPlatform sim;
    sim.AddBoard();
    test::RecordingUi ui;
    InstallPlatform(&sim);
    InstallMessageBoxService(&ui);
    ResetTransport();
    CtavloDlg dialog(ui);
    dialog.OnInitDialog();
    dialog.show();
    QApplication::processEvents();
    LogView& log = *dialog.m_logList;

    for (auto _ : state) {
        if (log.count() + 1 != line &&
            (log.count() + 1 < line || log.count() + 1 > line + kDrift)) {
            state.PauseTiming();
            log.clear();
            for (int i = 1; i < line; ++i) {
                log.AddLine(FillerLine(i));
            }
            log.ScrollToEnd();
            QApplication::processEvents();
            state.ResumeTiming();
        }
        dialog.AppendLog("0 0 0 0 0 0 0 0");
        QApplication::processEvents();
    }
    dialog.done(0);
    ResetTransport();
    InstallMessageBoxService(nullptr);
    InstallPlatform(nullptr);
}
BENCHMARK(BM_LogAppend)->Arg(1)->Arg(200'000)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_ListWidgetAppend(benchmark::State& state) {
    const int line = static_cast<int>(state.range(0));
    QListWidget list;
    list.setUniformItemSizes(true);
    list.setSelectionMode(QAbstractItemView::SingleSelection);
    list.resize(460, 180);
    list.show();
    bool scrollPending = false;
    QApplication::processEvents();

    for (auto _ : state) {
        if (list.count() + 1 != line &&
            (list.count() + 1 < line || list.count() + 1 > line + kDrift)) {
            state.PauseTiming();
            list.clear();
            for (int i = 1; i < line; ++i) {
                list.addItem(FillerLine(i));
            }
            list.scrollToBottom();
            QApplication::processEvents();
            state.ResumeTiming();
        }
        list.addItem(QStringLiteral("0 0 0 0 0 0 0 0"));
        list.clearSelection();
        list.setCurrentItem(nullptr, QItemSelectionModel::Clear);
        if (!scrollPending) {
            scrollPending = true;
            QMetaObject::invokeMethod(
                &list,
                [&] {
                    scrollPending = false;
                    list.scrollToItem(list.item(list.count() - 1));
                },
                Qt::QueuedConnection);
        }
        QApplication::processEvents();
    }
}
BENCHMARK(BM_ListWidgetAppend)->Arg(1)->Arg(200'000)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
}  // namespace tavlo::bench
