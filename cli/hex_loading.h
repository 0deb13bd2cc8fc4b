#pragma once
// A HEX file named on the command line: loaded and checked whole before any
// board is looked for, and never the simulated PIC's own memory file.

#include <string>

#include "pic/hex_image.h"

namespace tavlo::cli {

class Context;

// Loads and checks a HEX file before anything goes to the board; "-" reads
// standard input.
int LoadImage(Context& context, const std::string& path, HexImage& image);
// What check, write and verify do first: the global options' checks, then the
// HEX file loaded. A command that runs on the board (`onBoard`) refuses the
// simulated PIC's own memory file as its image. kExitDone when `image` is ready.
int LoadCheckedImage(Context& context, const std::string& path, HexImage& image, bool onBoard);
// A file named on the command line must not be the simulated PIC's own memory
// file (the save at the end of the run would write over it): exit 1 then.
int RefuseSimulatedPicFile(const Context& context, const std::string& path, const char* what);

}  // namespace tavlo::cli
