// Starts the utility as `tavlo --simulate` does and, once the dialog is shown
// with the board found, prints the wall-clock time (seconds since the epoch) and
// the peak memory, then quits. The benchmark script takes the time before exec.
#include <sys/resource.h>

#include <QApplication>
#include <QTimer>
#include <chrono>
#include <cstdio>

#include "app/app_icon.h"
#include "app/qt_ui_services.h"
#include "app/simulation.h"
#include "app/tavlo_dlg.h"
#include "transport/transport.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tavlo"));
    QApplication::setWindowIcon(tavlo::AppIcon());
    tavlo::QtUiServices qtUi;
    auto platform = tavlo::MakeDemoPlatform();
    tavlo::SimulatedJumperUi ui(qtUi, *platform);
    tavlo::InstallPlatform(platform.get());
    tavlo::InstallMessageBoxService(&ui);

    tavlo::CtavloDlg dialog(ui);
    dialog.OnInitDialog();
    // The first turn of the event loop after show() is when the dialog is on screen.
    QTimer::singleShot(0, &dialog, [&] {
        const double now =
            std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch())
                .count();
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        std::printf("shown_at=%.6f connected=%d peak_kB=%ld\n", now, dialog.m_connected ? 1 : 0,
                    usage.ru_maxrss);
        std::fflush(stdout);
        dialog.done(0);
    });
    dialog.exec();
    return 0;
}
