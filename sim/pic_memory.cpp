/*
 * Keeps two word arrays behind one address space: program words from address 0, and a small
 * separate block from kConfigBase. Write checks both existence and protection before it stores,
 * while Read looks at existence alone, so protected words stay readable.
 */
#include "sim/pic_memory.h"

namespace tavlo::sim {

PicMemory::PicMemory() {
    Erase();
}

bool PicMemory::Exists(uint32_t address) const {
    return address < kPicProgramWords ||
           (address >= kConfigBase && address < kConfigBase + kConfigWords);
}

uint16_t PicMemory::Read(uint32_t address) const {
    if (address < kPicProgramWords) {
        return m_program[address];
    }
    if (address >= kConfigBase && address < kConfigBase + kConfigWords) {
        return m_config[address - kConfigBase];
    }
    return 0;
}

bool PicMemory::IsProtected(uint32_t address) const {
    for (const auto& [first, last] : m_protected) {
        if (address >= first && address <= last) {
            return true;
        }
    }
    return false;
}

bool PicMemory::Write(uint32_t address, uint16_t word) {
    if (!Exists(address) || IsProtected(address)) {
        return false;
    }
    word &= kPicWordMask;
    if (address < kPicProgramWords) {
        m_program[address] = word;
    } else {
        m_config[address - kConfigBase] = word;
    }
    return true;
}

void PicMemory::Erase() {
    // Protected ranges are neither consulted nor cleared here: a protected block reads blank after
    // an erase and still refuses Write.
    m_program.fill(kErasedWord);
    m_config.fill(kErasedWord);
}

}  // namespace tavlo::sim
