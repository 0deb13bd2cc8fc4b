/*
 * Produces HEX text from bytes and from generated words. FormatHexRecord builds one line in a
 * caller's buffer, and WriteHexWords calls it for the address, data and end-of-file records,
 * taking each value from HexGeneratedWord. The options are checked before anything is written, and
 * the address arithmetic in the loop depends on that check.
 */
#include "pic/hex_writer.h"

#include <algorithm>

#include "pic/hex_record.h"

namespace tavlo {
namespace {

constexpr char kDigits[] = "0123456789ABCDEF";

char* PutByte(char* out, unsigned value) {
    *out++ = kDigits[(value >> 4) & 0xF];
    *out++ = kDigits[value & 0xF];
    return out;
}

// A 32-bit mix (the finaliser of MurmurHash3): every word depends on the seed and
// its index alone, so a test can tell any word without replaying the sequence.
uint32_t Mix(uint32_t x) {
    x ^= x >> 16;
    x *= 0x85EBCA6Bu;
    x ^= x >> 13;
    x *= 0xC2B2AE35u;
    x ^= x >> 16;
    return x;
}

}  // namespace

std::size_t FormatHexRecord(char* out, uint8_t recordType, uint16_t address, const uint8_t* data,
                            std::size_t count) {
    // Keeps the count within its one-byte field and the line within kHexMaxRecordText; bytes past
    // the 255th are dropped without notice.
    count = std::min(count, kHexMaxDataBytes);
    char* p = out;
    *p++ = ':';
    unsigned sum = static_cast<unsigned>(count) + (address >> 8) + (address & 0xFF) + recordType;
    p = PutByte(p, static_cast<unsigned>(count));
    p = PutByte(p, address >> 8);
    p = PutByte(p, address & 0xFF);
    p = PutByte(p, recordType);
    for (std::size_t i = 0; i < count; ++i) {
        p = PutByte(p, data[i]);
        sum += data[i];
    }
    // The outer mask covers a sum whose low byte is 0, where 0x100 must become 00. The end-of-file
    // record sums to 1 and so ends in FF.
    p = PutByte(p, (0x100 - (sum & 0xFF)) & 0xFF);
    *p++ = '\n';
    return static_cast<std::size_t>(p - out);
}

std::string FormatHexRecord(uint8_t recordType, uint16_t address, const uint8_t* data,
                            std::size_t count) {
    char text[kHexMaxRecordText];
    // The buffer has no terminating NUL, so the returned length sets the size of the string.
    return std::string(text, FormatHexRecord(text, recordType, address, data, count));
}

uint16_t HexGeneratedWord(const HexWordsOptions& options, uint32_t index) {
    if (options.seed == 0) {
        return static_cast<uint16_t>(options.wordAddress + index);
    }
    return static_cast<uint16_t>(Mix(options.seed * 0x9E3779B9u + index));
}

// The address is tested first so that the subtraction cannot wrap, and subtracting avoids an
// overflow that adding the two could cause. Word address 0x7FFFFFFF leaves room for exactly one
// word.
const char* HexWordsOptionsError(const HexWordsOptions& options) {
    if (options.recordBytes < 2 || options.recordBytes > 254 || options.recordBytes % 2 != 0) {
        return "record bytes must be even, from 2 to 254";
    }
    // Byte addresses are 32 bits wide.
    if (options.wordAddress > 0x7FFFFFFFu || options.words > 0x80000000u - options.wordAddress) {
        return "the words must end below word address 0x80000000";
    }
    return nullptr;
}

bool WriteHexWords(std::FILE* out, const HexWordsOptions& options) {
    if (HexWordsOptionsError(options) != nullptr) {
        return false;
    }
    char text[kHexMaxRecordText];
    uint8_t data[kHexMaxDataBytes];
    uint32_t upper = 0;
    bool writeUpper = options.extendedAtStart;
    uint32_t index = 0;
    while (index < options.words) {
        const uint32_t byteAddress = 2 * (options.wordAddress + index);
        // `upper` starts at 0, the base that holds before any address record, so low addresses
        // need none unless extendedAtStart asks for it.
        if (byteAddress >> 16 != upper || writeUpper) {
            upper = byteAddress >> 16;
            writeUpper = false;
            const uint8_t base[2] = {static_cast<uint8_t>(upper >> 8), static_cast<uint8_t>(upper)};
            const std::size_t n = FormatHexRecord(text, kHexExtendedLinear, 0, base, 2);
            if (std::fwrite(text, 1, n, out) != n) {
                return false;
            }
        }
        // A record never straddles a 64 KiB boundary.
        const uint32_t toBoundary = (0x10000 - (byteAddress & 0xFFFF)) / 2;
        // Each of the three limits is at least 1 here, so the loop always advances. From word
        // 0x7FFC the byte address is 0xFFF8, which leaves 4 words to the boundary; the next pass
        // starts at 0x10000 and writes a new base first.
        const uint32_t count =
            std::min({options.recordBytes / 2, options.words - index, toBoundary});
        for (uint32_t i = 0; i < count; ++i) {
            const uint16_t word = HexGeneratedWord(options, index + i);
            data[2 * i] = static_cast<uint8_t>(word);
            data[2 * i + 1] = static_cast<uint8_t>(word >> 8);
        }
        // The cast drops the upper 16 address bits, which the last extended record carries.
        const std::size_t n =
            FormatHexRecord(text, kHexData, static_cast<uint16_t>(byteAddress), data, 2 * count);
        if (std::fwrite(text, 1, n, out) != n) {
            return false;
        }
        index += count;
    }
    const std::size_t n = FormatHexRecord(text, kHexEndOfFile, 0, nullptr, 0);
    // Flushing brings out errors on text still buffered, which fwrite alone would report as
    // written. The stream stays open for the caller.
    return std::fwrite(text, 1, n, out) == n && std::fflush(out) == 0;
}

}  // namespace tavlo
