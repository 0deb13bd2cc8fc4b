#pragma once
// The PIC's memory as the boot loader sees it, in 14-bit words: program memory
// below word address 0x2000, then the ID words (0x2000-0x2003) and the
// configuration word (0x2007). Erased words read 0x3FFF; words that do not exist
// read 0.

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace tavlo::sim {

inline constexpr uint32_t kProgramWords = 0x2000;
inline constexpr uint32_t kConfigBase = 0x2000;
inline constexpr uint32_t kConfigWords = 8;
inline constexpr uint16_t kErasedWord = 0x3FFF;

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
    std::array<uint16_t, kProgramWords> m_program;
    std::array<uint16_t, kConfigWords> m_config;
    std::vector<std::pair<uint32_t, uint32_t>> m_protected;
};

}  // namespace tavlo::sim
