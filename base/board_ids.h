#pragma once
// The board as USB knows it, and the caption of the prompt that asks the
// operator to move its jumper.

#include <cstdint>

namespace tavlo {

inline constexpr uint16_t kBoardVendorId = 0x03EB;
inline constexpr uint16_t kBoardProductId = 0x201D;

inline constexpr const char* kJumperCaption = "Jump QL3080";

}  // namespace tavlo
