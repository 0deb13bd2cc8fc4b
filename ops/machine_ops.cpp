#include "ops/machine_ops.h"

namespace tavlo::ops {

// Placeholder until the machine operations land.
Result Status(StatusBytes&) { return {Outcome::NoBoard}; }
Result Version(std::string&) { return {Outcome::NoBoard}; }
Result Motors(bool) { return {Outcome::NoBoard}; }
Result CutCycle(const CutParams&, Host&) { return {Outcome::NoBoard}; }

}  // namespace tavlo::ops
