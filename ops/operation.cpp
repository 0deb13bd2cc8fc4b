/*
 * Maps an operation's outcome to a fixed phrase held in a string literal, so the pointer stays
 * valid and is not freed.
 */
#include "ops/operation.h"

namespace tavlo::ops {

const char* OutcomeText(Outcome outcome) {
    switch (outcome) {
        case Outcome::Done:
            return "done";
        case Outcome::NoBoard:
            return "no board";
        case Outcome::TransferFailed:
            return "transfer failed";
        case Outcome::Refused:
            return "refused by the boot loader";
        case Outcome::Busy:
            return "the board stayed busy";
        case Outcome::Cancelled:
            return "cancelled";
        case Outcome::ReportsTooShort:
            return "the board's reports are too short for this command";
    }
    // Reached only when the value matches no case, such as an out-of-range integer cast to
    // Outcome; callers still get a printable string.
    return "unknown outcome";
}

}  // namespace tavlo::ops
