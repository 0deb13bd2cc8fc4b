#pragma once
// A HEX file named on the command line: loaded and checked whole before any
// board is looked for, and never the simulated PIC's own memory file.

#include <string>

#include "pic/hex_image.h"

namespace tavlo::cli {

class Context;

// Notes whether the run was given a standard input, before it opens any file.
void NoteStandardInput();
// Loads and checks a HEX file before anything goes to the board; "-" reads
// standard input.
int LoadImage(Context& context, const std::string& path, HexImage& image);
// What the HEX file's command does with the board: check needs none, verify
// reads the PIC, write changes it.
enum class BoardUse { None, ReadsPic, WritesPic };
// What check, write and verify do first: the global options' checks, then the
// HEX file loaded. A command that changes the PIC refuses the simulated PIC's
// own memory file as its image (the save at the end would write over it); one
// that runs on the board at a terminal refuses "-" without --yes, as the HEX
// text would leave nothing to answer the RESET prompt. kExitDone when `image`
// is ready.
int LoadCheckedImage(Context& context, const std::string& path, HexImage& image, BoardUse onBoard);
// A file named on the command line must not be the simulated PIC's own memory
// file: exit 1 then, saying `why` ("the run would write over it").
int RefuseSimulatedPicFile(const Context& context, const std::string& path, const char* what,
                           const char* why = "the run would write over it");

}  // namespace tavlo::cli
