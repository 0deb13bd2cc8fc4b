#include "cli/session.h"

namespace tavlo::cli {

BoxAnswer QuietBoxes::ShowBox(const BoxRequest&) {
    // The transport's boxes speak the window's French and name the platform's
    // calls; every cause they tell is told in English where the command line
    // meets it (AttachBoard, ReportOutcome).
    return BoxAnswer::Ok;
}

}  // namespace tavlo::cli
