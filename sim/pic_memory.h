#pragma once
// The simulated PIC's memory, laid out as pic/pic_memory_map.h says: program
// memory, then the ID words and the configuration word. Erased words read blank;
// words that do not exist read 0.

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "pic/pic_memory_map.h"

namespace tavlo::sim {

inline constexpr uint32_t kConfigBase = kPicConfigBase;
inline constexpr uint32_t kConfigWords = kPicConfigWords;
inline constexpr uint16_t kErasedWord = kPicBlankWord;

class PicMemory {
public:
    PicMemory();

    uint16_t Read(uint32_t address) const;
    // False (nothing written) where the word does not exist or is protected.
    bool Write(uint32_t address, uint16_t word);
    void Erase();
    bool Exists(uint32_t address) const;

    // Words [first, last] refuse to be programmed (a code-protected block).
    void Protect(uint32_t first, uint32_t last) { m_protected.emplace_back(first, last); }
    bool IsProtected(uint32_t address) const;

private:
    std::array<uint16_t, kPicProgramWords> m_program;
    std::array<uint16_t, kConfigWords> m_config;
    std::vector<std::pair<uint32_t, uint32_t>> m_protected;
};

}  // namespace tavlo::sim
