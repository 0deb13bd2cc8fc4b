#pragma once
// What the PIC's commands (pic_commands.cpp, pic_write.cpp) share: the board
// opened and the boot loader started, the PIC read back and compared, and the
// words of their messages.

#include <cstdint>
#include <functional>
#include <vector>

#include "pic/hex_image.h"

namespace tavlo::ops {
struct Result;
}

namespace tavlo::cli {

class Context;

// Every PIC command opens the same way: the board attached with its jumper in
// programming position, then the boot loader started (the preamble, then the
// operator's RESET). `attached` (may be null) records what the run knows once
// there is a board, before the operator is asked; `work` runs once the boot
// loader listens; `programmed` is the image it will program, if any.
int RunOnBootLoader(Context& context, const std::function<void()>& attached,
                    const std::function<int()>& work, const HexImage* programmed = nullptr);

// Reads back `expected` and compares. Every difference goes into the JSON
// document; the text shows the first few.
int CompareWithPic(Context& context, const std::vector<HexWord>& expected);

// Whether an erase that failed may have reached the PIC: it was sent, or
// perhaps sent, and no reply said it was done.
bool ErasureUnknown(const ops::Result& result);

// "s" after a count other than one.
const char* Plural(uint64_t count);

}  // namespace tavlo::cli
