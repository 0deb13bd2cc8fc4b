#pragma once
// The board a run talks to, real or simulated (with its PIC's memory file and
// the trace over it), and the position the command needs the jumper in.

#include <memory>

#include "base/message_box.h"
#include "sim/pic_store.h"
#include "sim/simulated_platform.h"
#include "transport/hid_platform.h"

namespace tavlo::cli {

enum class Jumper { Normal, Programming };

// The transport's boxes: the command line tells their causes itself, in English.
class QuietBoxes : public MessageBoxService {
public:
    BoxAnswer ShowBox(const BoxRequest& request) override;
};

// The board and what the command line knows of it for this run.
struct Session {
    std::unique_ptr<hid::Platform> platform;
    sim::SimulatedPlatform* simulated = nullptr;       // set with --simulate
    std::unique_ptr<sim::SimulatedPicStore> picStore;  // set with --simulate=FILE
    std::unique_ptr<hid::Platform> trace;              // with --trace: installed over `platform`
    QuietBoxes boxes;
};

}  // namespace tavlo::cli
