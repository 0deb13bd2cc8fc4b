// tavlo: the KOTAR interface utility. `tavlo --simulate` runs it against the
// simulated board, without hardware; --help lists the options.
#include <QApplication>
#include <memory>
#include <string>

#include "app/app_icon.h"
#include "app/dialog_face.h"
#include "app/qt_ui_services.h"
#include "app/start/command_line.h"
#include "app/start/qt_french.h"
#include "app/start/simulation.h"
#include "app/start/startup.h"
#include "app/start/tavlo_app.h"
#include "base/file_io.h"
#include "base/version.h"
#include "transport/system_platform.h"
#include "transport/transport.h"

// Whatever can end the run without a window comes before QApplication is built: help, version, a
// bad command line, then a missing display. After that the services and the platform are chosen
// and installed, the dialog runs, and the simulated PIC is saved once it has closed.
int main(int argc, char** argv) {
    // UTF-8 on every system (on Windows, from the wide command line), as in tavlo-cli.
    QStringList arguments;
    for (const std::string& argument : tavlo::Utf8Arguments(argc, argv)) {
        arguments << QString::fromStdString(argument);
    }
    const tavlo::CommandLine line = tavlo::ParseCommandLine(arguments);
    if (line.action != tavlo::CommandLine::Action::Run) {
        return tavlo::FinishWithoutWindow(line);
    }

    if (!tavlo::DisplayUsable(tavlo::DisplayEnvironmentOfProcess())) {
        tavlo::WriteOutsideWindow(tavlo::OutputStream::Err,
                                  std::string(tavlo::kNoDisplayMessage) + "\n");
        return 1;
    }
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tavlo"));
    QApplication::setApplicationVersion(QString::fromLatin1(tavlo::kVersion));
    QApplication::setWindowIcon(tavlo::AppIcon());
    tavlo::UseAnApplicationFaceTheSystemHas();
    // The dialog speaks French whatever the locale; the toolkit's own parts follow it.
    tavlo::InstallQtFrenchTranslation(application);

    // Locals are destroyed in reverse order. simulatedUi keeps references to qtUi and to the
    // simulated platform, so it has to stay declared after both.
    tavlo::QtUiServices qtUi;
    std::unique_ptr<tavlo::hid::Platform> platform;
    std::unique_ptr<tavlo::SimulatedJumperUi> simulatedUi;
    std::unique_ptr<tavlo::SimulatedPicStore> picStore;
    tavlo::UiServices* ui = &qtUi;
    if (line.simulate) {
        auto demo = tavlo::MakeDemoPlatform();
        if (!line.simulateFile.isEmpty()) {
            picStore =
                std::make_unique<tavlo::SimulatedPicStore>(*demo, line.simulateFile.toStdString());
            std::string error;
            // A file that cannot be loaded ends the run here, before SaveIfChanged below could
            // write over it.
            if (!picStore->Load(error)) {
                tavlo::WriteOutsideWindow(tavlo::OutputStream::Err,
                                          "tavlo: simulated PIC: " + error + "\n");
                return 1;
            }
        }
        // Built before demo is moved from, since demo is null afterwards. The platform object
        // itself stays where it is, so the reference taken here remains valid.
        simulatedUi = std::make_unique<tavlo::SimulatedJumperUi>(qtUi, *demo);
        ui = simulatedUi.get();
        platform = std::move(demo);
    } else {
        platform = tavlo::hid::MakeSystemPlatform();
    }
    // main keeps the ownership. This and the device choice come before the dialog, which searches
    // for the board as it opens.
    tavlo::InstallPlatform(platform.get());
    tavlo::SelectDevice(line.device.toStdString());
    tavlo::InstallMessageBoxService(ui);

    tavlo::TavloApp app(*ui);
    // Blocks until the dialog has closed, including its last jumper prompt, so the save below sees
    // the final state. The returned false is not needed.
    app.InitInstance();
    if (picStore) {
        std::string error;
        // A failed save gives exit code 1 even though the window itself ran normally.
        if (!picStore->SaveIfChanged(error)) {
            tavlo::WriteOutsideWindow(tavlo::OutputStream::Err,
                                      "tavlo: simulated PIC: " + error + "\n");
            return 1;
        }
    }
    return 0;
}
