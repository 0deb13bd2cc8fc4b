#pragma once
// The PIC's memory as the boot loader addresses it, in 14-bit words: program
// memory 0x0000-0x1FFF, then the ID words 0x2000-0x2003 and the configuration
// word 0x2007 (0x2004-0x2006 cannot be programmed). Every other file takes
// these facts from here.

#include <cstdint>
#include <vector>

namespace tavlo {

// A PIC word holds 14 bits; an erased (blank) word reads all of them set.
inline constexpr uint16_t kPicWordMask = 0x3FFF;
inline constexpr uint16_t kPicBlankWord = kPicWordMask;

// Program memory: words 0 to kPicProgramWords - 1.
inline constexpr uint32_t kPicProgramWords = 0x2000;
// Program memory ends where the ID and configuration words begin.
inline constexpr uint32_t kPicConfigBase = kPicProgramWords;
inline constexpr uint32_t kPicIdWords = 4;  // 0x2000-0x2003
inline constexpr uint32_t kPicConfigWordAddress = 0x2007;
// The words from kPicConfigBase to the configuration word.
inline constexpr uint32_t kPicConfigWords = kPicConfigWordAddress - kPicConfigBase + 1;
// One past the configuration word: a read of the whole memory stops here.
inline constexpr uint32_t kPicMemoryEnd = kPicConfigWordAddress + 1;

// Where PIC tools put data EEPROM in a HEX file: words 0x2100-0x21FF.
inline constexpr uint32_t kDataEepromFirstWord = 0x2100;
inline constexpr uint32_t kDataEepromLastWord = 0x21FF;

// The words a whole-memory backup keeps: program memory, the ID words and the
// configuration word; 0x2004-0x2006 are not kept, as they cannot be programmed.
constexpr bool IsBackupWord(uint32_t address) {
    return address < kPicConfigBase + kPicIdWords || address == kPicConfigWordAddress;
}
inline constexpr uint32_t kPicBackupWordCount = kPicProgramWords + kPicIdWords + 1;

// How many of the `count` words from `first` on a backup keeps: a read of
// the whole memory counts 8197 words kept of the 8200 it reads.
constexpr uint64_t BackupWordsIn(uint64_t first, uint64_t count) {
    const uint64_t end = first + count;
    const uint64_t gapFirst = kPicConfigBase + kPicIdWords;
    const uint64_t gapEnd = kPicConfigWordAddress;
    const uint64_t lo = first > gapFirst ? first : gapFirst;
    const uint64_t hi = end < gapEnd ? end : gapEnd;
    const uint64_t inGap = hi > lo ? hi - lo : 0;
    const uint64_t pastFirst = first > kPicMemoryEnd ? first : kPicMemoryEnd;
    const uint64_t past = end > pastFirst ? end - pastFirst : 0;
    return count - inGap - past;
}

// The backup's words in address order.
inline std::vector<uint32_t> BackupWordAddresses() {
    std::vector<uint32_t> addresses;
    addresses.reserve(kPicBackupWordCount);
    for (uint32_t address = 0; address < kPicMemoryEnd; ++address) {
        if (IsBackupWord(address)) {
            addresses.push_back(address);
        }
    }
    return addresses;
}

}  // namespace tavlo
