// Starts the utility as `tavlo --simulate` does and, once the dialog is shown
// with the board found, prints the wall-clock time (seconds since the epoch) and
// the peak memory, then quits. The benchmark script takes the time before exec.
#include <QApplication>
#include <QTimer>

#include "app/app_icon.h"
#include "app/qt_ui_services.h"
#include "app/start/qt_french.h"
#include "app/start/simulation.h"
#include "app/tavlo_dlg.h"
#include "bench/shown_report.h"
#include "transport/transport.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tavlo"));
    QApplication::setWindowIcon(tavlo::AppIcon());
    tavlo::InstallQtFrenchTranslation(application);
    tavlo::QtUiServices qtUi;
    auto platform = tavlo::MakeDemoPlatform();
    tavlo::SimulatedJumperUi ui(qtUi, *platform);
    tavlo::InstallPlatform(platform.get());
    tavlo::InstallMessageBoxService(&ui);

    tavlo::CtavloDlg dialog(ui);
    dialog.OnInitDialog();
    // The first turn of the event loop after show() is when the dialog is on screen.
    QTimer::singleShot(0, &dialog, [&] {
        tavlo::bench::PrintShown(dialog.m_connected);
        dialog.done(0);
    });
    dialog.exec();
    return 0;
}
