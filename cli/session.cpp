#include "cli/session.h"

#include <string>

#include "cli/board_search.h"
#include "cli/cli_context.h"
#include "cli/interrupt.h"
#include "cli/messages.h"
#include "cli/trace_platform.h"
#include "sim/demo_platform.h"
#include "transport/system_platform.h"

namespace tavlo::cli {

BoxAnswer QuietBoxes::ShowBox(const BoxRequest&) {
    // The transport's boxes speak the window's French and name the platform's
    // calls; every cause they tell is told in English where the command line
    // meets it (AttachBoard, ReportOutcome).
    return BoxAnswer::Ok;
}

int Context::OpenPlatform(Jumper jumper) {
    if (settings.simulate) {
        auto simulation = sim::MakeDemoPlatform();
        if (settings.fault) {
            sim::ApplyRehearsedFault(
                *simulation, *settings.fault,
                jumper == Jumper::Normal ? sim::Jumper::Normal : sim::Jumper::Programming);
        }
        session.simulated = simulation.get();
        if (!options.simulateFile.empty()) {
            session.picStore =
                std::make_unique<sim::SimulatedPicStore>(*simulation, options.simulateFile);
            std::string error;
            if (!session.picStore->Load(error)) {
                Error("simulated PIC: " + ShownIn(error, options.simulateFile));
                return kExitHexRefused;
            }
            HoldSecondSignal(true);
            // Held from here to the end of the run, as a real board is while
            // attached: another run on the same file would mix the two PICs.
            if (!session.picStore->Held()) {
                Error("the simulated board " + Shown(options.simulateFile) +
                      " is in use by another program");
                return kExitNoBoard;
            }
        }
        session.platform = std::move(simulation);
    } else {
        session.platform = hid::MakeSystemPlatform();
    }
    hid::Platform* platform = session.platform.get();
    if (settings.trace) {
        session.trace = std::make_unique<TracePlatform>(*platform, start);
        platform = session.trace.get();
    }
    InstallPlatform(platform);
    InstallMessageBoxService(&session.boxes);
    SetReadTimeoutMillis(static_cast<int>(settings.timeoutMs));
    return kExitDone;
}

int Context::RunOnBoard(Jumper jumper, const std::function<int()>& command) {
    if (const int code = OpenPlatform(jumper); code != kExitDone) {
        return code;
    }
    if (const int code = AttachBoard(options.device, settings.waitSeconds); code != kExitDone) {
        return code;
    }
    if (session.simulated) {
        if (sim::Board* board = session.simulated->BoardAt(AttachedDevicePath())) {
            board->jumper =
                jumper == Jumper::Normal ? sim::Jumper::Normal : sim::Jumper::Programming;
        }
    }
    // A stop while the board was looked for (--wait) ends the run before
    // anything is sent.
    int code = StopSignal() != 0 ? Interrupted("nothing was sent") : command();
    // The simulated PIC is saved only when something may have changed it, so a
    // refused or read-only run leaves its file as it was.
    if (session.picStore) {
        std::string error;
        if (!session.picStore->SaveIfChanged(error)) {
            // The board's work is done; only its record on disk failed: an
            // output error, not a transfer one.
            Error("simulated PIC: " + ShownIn(error, options.simulateFile) +
                  (code == kExitDone ? ": the run is done, its memory file is not saved" : ""));
            if (code == kExitDone) {
                code = kExitHexRefused;
            }
        }
    }
    return code;
}

}  // namespace tavlo::cli
