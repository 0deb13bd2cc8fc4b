// tavlo: the KOTAR interface utility. `tavlo --simulate` runs it against the
// simulated board, without hardware.
#include <QApplication>
#include <cstdio>
#include <cstring>
#include <memory>

#include "app/app_icon.h"
#include "app/qt_ui_services.h"
#include "app/simulation.h"
#include "app/tavlo_app.h"
#include "transport/hidraw/hidraw_platform.h"
#include "transport/transport.h"

int main(int argc, char** argv) {
    bool simulate = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--simulate") == 0) {
            simulate = true;
        } else if (std::strcmp(argv[i], "--help") == 0) {
            std::printf("usage: tavlo [--simulate]\n"
                        "  --simulate  run against the simulated board (no hardware needed)\n");
            return 0;
        }
    }
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tavlo"));
    QApplication::setWindowIcon(tavlo::AppIcon());

    tavlo::QtUiServices qtUi;
    std::unique_ptr<hid::Platform> platform;
    std::unique_ptr<tavlo::SimulatedJumperUi> simulatedUi;
    tavlo::UiServices* ui = &qtUi;
    if (simulate) {
        auto demo = tavlo::MakeDemoPlatform();
        simulatedUi = std::make_unique<tavlo::SimulatedJumperUi>(qtUi, *demo);
        ui = simulatedUi.get();
        platform = std::move(demo);
    } else {
        platform = std::make_unique<hid::HidrawPlatform>();
    }
    tavlo::InstallPlatform(platform.get());
    tavlo::InstallMessageBoxService(ui);

    tavlo::CtavloApp app(*ui);
    app.InitInstance();
    return 0;
}
