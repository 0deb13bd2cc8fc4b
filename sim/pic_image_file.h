#pragma once
// The simulated PIC's memory kept in an Intel HEX file between runs, so that
// successive runs of `--simulate=FILE` share one PIC: what one run programs, the
// next one reads back. The file holds every word that exists (program memory and
// the ID/configuration words), in the layout Write PIC accepts.

#include <string>

#include "sim/pic_memory.h"

namespace sim {

// Loads `path` into `memory` when the file exists; a missing file leaves the
// memory as it is (erased) and succeeds. False, with `error` in English, when the
// file exists but cannot be read or is not a HEX file Write PIC would accept.
bool LoadSimulatedPic(const std::string& path, PicMemory& memory, std::string& error);

// Writes every existing word of `memory` to `path` through a temporary file in
// the same folder renamed into place, so a run stopped halfway never leaves a
// half-written file. False, with `error` in English, when it cannot.
bool SaveSimulatedPic(const std::string& path, const PicMemory& memory, std::string& error);

}  // namespace sim
