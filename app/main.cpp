// tavlo: the KOTAR interface utility. `tavlo --simulate` runs it against the
// simulated board, without hardware; --help lists the options.
#include <QApplication>
#include <cstdio>
#include <memory>
#include <string>

#include "app/app_icon.h"
#include "app/command_line.h"
#include "app/display_check.h"
#include "app/qt_french.h"
#include "app/qt_ui_services.h"
#include "app/simulation.h"
#include "app/tavlo_app.h"
#include "base/version.h"
#include "transport/system_platform.h"
#include "transport/transport.h"

int main(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        // The arguments are converted by hand because they are parsed before a QApplication
        // exists; help and the like then need no display.
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    const tavlo::CommandLine line = tavlo::ParseCommandLine(arguments);
    if (line.action != tavlo::CommandLine::Action::Run) {
        return tavlo::FinishWithoutWindow(line);
    }

    if (!tavlo::DisplayUsable(tavlo::DisplayEnvironmentOfProcess())) {
        std::fprintf(stderr, "%s\n", tavlo::kNoDisplayMessage);
        return 1;
    }
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tavlo"));
    QApplication::setApplicationVersion(QString::fromLatin1(tavlo::kVersion));
    QApplication::setWindowIcon(tavlo::AppIcon());
    // The dialog speaks French whatever the locale; the toolkit's own parts follow it.
    tavlo::InstallQtFrenchTranslation(application);

    tavlo::QtUiServices qtUi;
    std::unique_ptr<tavlo::hid::Platform> platform;
    std::unique_ptr<tavlo::SimulatedJumperUi> simulatedUi;
    std::unique_ptr<tavlo::SimulatedPicStore> picStore;
    // Points to the service in use without owning it: the plain Qt one, or the simulated one that
    // wraps it.
    tavlo::UiServices* ui = &qtUi;
    if (line.simulate) {
        auto demo = tavlo::MakeDemoPlatform();
        if (!line.simulateFile.isEmpty()) {
            picStore = std::make_unique<tavlo::SimulatedPicStore>(
                *demo, line.simulateFile.toLocal8Bit().toStdString());
            std::string error;
            if (!picStore->Load(error)) {
                std::fprintf(stderr, "tavlo: simulated PIC: %s\n", error.c_str());
                // A simulated PIC file that cannot be loaded ends the program before a window
                // opens.
                return 1;
            }
        }
        simulatedUi = std::make_unique<tavlo::SimulatedJumperUi>(qtUi, *demo);
        ui = simulatedUi.get();
        // Ownership moves but the object keeps its address, so the references to it passed to the
        // store and the simulated service still hold.
        platform = std::move(demo);
    } else {
        platform = tavlo::hid::MakeSystemPlatform();
    }
    // The platform, the device choice and the box service are put in place before the application
    // object is built. The platform and the service are passed as raw pointers, and main keeps the
    // objects alive until it returns.
    tavlo::InstallPlatform(platform.get());
    tavlo::SelectDevice(line.device.toLocal8Bit().toStdString());
    tavlo::InstallMessageBoxService(ui);

    tavlo::CtavloApp app(*ui);
    app.InitInstance();
    if (picStore) {
        std::string error;
        // The store is saved only once InitInstance has returned, and a failed save makes the exit
        // code 1.
        if (!picStore->SaveIfChanged(error)) {
            std::fprintf(stderr, "tavlo: simulated PIC: %s\n", error.c_str());
            return 1;
        }
    }
    return 0;
}
