#pragma once
// `tavlo --simulate`: the real utility against the simulated board. The board is
// present from the start, and its jumper follows the operator's answers to the
// jumper prompts, so every button behaves as with real hardware.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "base/ui_services.h"
#include "sim/demo_platform.h"
#include "sim/pic_image_file.h"
#include "sim/simulated_platform.h"

namespace tavlo {

class SimulatedJumperUi : public ForwardingUiServices {
public:
    SimulatedJumperUi(UiServices& inner, sim::SimulatedPlatform& platform)
        : ForwardingUiServices(inner), m_platform(platform) {}

    BoxAnswer ShowBox(const BoxRequest& request) override;

private:
    sim::SimulatedPlatform& m_platform;
};

// `--simulate=FILE`: the demo board's PIC memory kept in FILE between runs, as
// tavlo-cli keeps it, so both can share one simulated PIC. The file is held
// (locked) for the run, as a real board is. Saved only when the run erased or
// programmed it, so a run that did neither leaves the file alone.
class SimulatedPicStore {
public:
    SimulatedPicStore(sim::SimulatedPlatform& platform, std::string path)
        : m_platform(platform), m_file(std::move(path)) {}

    // Takes the file and loads it. While another program holds it, the demo
    // board refuses to be taken, as a board held elsewhere does, and the file
    // is taken and loaded by the first search that finds it free. False, with
    // `error` in English, when the file cannot be taken at all: the run must not
    // go on, or its save at exit would overwrite that file.
    bool Load(std::string& error);
    bool SaveIfChanged(std::string& error);
    bool Held() const { return m_file.Held(); }

private:
    sim::Board* DemoBoard();
    sim::SimulatedPicFile::Take Take(std::string& error);

    sim::SimulatedPlatform& m_platform;
    sim::SimulatedPicFile m_file;
    uint32_t m_erasesAtLoad = 0;
    size_t m_programmedAtLoad = 0;
};

// The demo platform lives in sim/, where the command line, which has no Qt, finds it too.
using sim::MakeDemoPlatform;

}  // namespace tavlo
