#include "ops/pic_ops.h"

namespace tavlo::ops {

// Placeholder until the boot-loader operations land.
Result ReadPreamble() { return {Outcome::NoBoard}; }
Result ReadWords(uint16_t, std::array<uint16_t, 4>&) { return {Outcome::NoBoard}; }
Result Erase() { return {Outcome::NoBoard}; }
Result ProgramRecord(uint16_t, const uint16_t*, uint32_t, bool, RecordReply&) {
    return {Outcome::NoBoard};
}
Result EndHeader(bool) { return {Outcome::NoBoard}; }
Result ProgramImage(const HexImage&, bool, Host&) { return {Outcome::NoBoard}; }
Result ReadRange(uint32_t, uint32_t, std::vector<uint16_t>&, Host&) { return {Outcome::NoBoard}; }
Result CompareWords(const std::vector<HexWord>&, std::vector<WordDifference>&, Host&) {
    return {Outcome::NoBoard};
}

}  // namespace tavlo::ops
