#include "transport/report_descriptor.h"

#include <algorithm>
#include <array>
#include <vector>

namespace tavlo::hid {

namespace {

// Item types and tags of the short items this parser acts on.
constexpr unsigned kTypeMain = 0;
constexpr unsigned kTypeGlobal = 1;

constexpr unsigned kMainInput = 0x8;
constexpr unsigned kMainOutput = 0x9;
constexpr unsigned kMainCollection = 0xA;
constexpr unsigned kMainEndCollection = 0xC;

constexpr unsigned kGlobalReportSize = 0x7;
constexpr unsigned kGlobalReportId = 0x8;
constexpr unsigned kGlobalReportCount = 0x9;
constexpr unsigned kGlobalPush = 0xA;
constexpr unsigned kGlobalPop = 0xB;

constexpr uint8_t kLongItemPrefix = 0xFE;

// A report id byte fits 255 ids; 0 stands for "no id" (items before any Report ID).
constexpr size_t kReportIds = 256;
// Lengths are 16-bit with the id byte: a report body of more bytes cannot be told.
constexpr uint64_t kMaxReportBits = uint64_t{65535 - 1} * 8;

// The global items that matter for lengths; the others (usage page, logical and
// physical ranges, units) are pushed and popped along but change nothing here.
struct Globals {
    uint32_t reportSize = 0;
    uint32_t reportCount = 0;
    uint32_t reportId = 0;
};

uint32_t ItemData(const uint8_t* bytes, size_t count) {
    uint32_t value = 0;
    for (size_t i = 0; i < count; ++i) {
        value |= uint32_t{bytes[i]} << (8 * i);
    }
    return value;
}

uint16_t LengthOf(const std::array<uint64_t, kReportIds>& bits) {
    const uint64_t largest = *std::max_element(bits.begin(), bits.end());
    if (largest == 0) {
        return 0;
    }
    return static_cast<uint16_t>((largest + 7) / 8 + 1);
}

}  // namespace

bool ParseReportDescriptor(const uint8_t* data, size_t size, DescriptorSummary& out) {
    std::array<uint64_t, kReportIds> inputBits{};
    std::array<uint64_t, kReportIds> outputBits{};
    Globals globals;
    std::vector<Globals> stack;
    size_t collectionDepth = 0;
    bool usesReportIds = false;

    size_t pos = 0;
    while (pos < size) {
        const uint8_t prefix = data[pos];
        if (prefix == kLongItemPrefix) {
            // No long item is defined; skip it whole: prefix, size, tag, data.
            if (size - pos < 3 || size - pos - 3 < data[pos + 1]) {
                return false;
            }
            pos += 3 + size_t{data[pos + 1]};
            continue;
        }
        const size_t dataSize = (prefix & 0x3) == 3 ? 4 : (prefix & 0x3);
        if (size - pos - 1 < dataSize) {
            return false;
        }
        const unsigned type = (prefix >> 2) & 0x3;
        const unsigned tag = prefix >> 4;
        const uint32_t value = ItemData(data + pos + 1, dataSize);
        pos += 1 + dataSize;

        if (type == kTypeGlobal) {
            switch (tag) {
                case kGlobalReportSize:
                    globals.reportSize = value;
                    break;
                case kGlobalReportCount:
                    globals.reportCount = value;
                    break;
                case kGlobalReportId:
                    if (value == 0 || value >= kReportIds) {
                        return false;
                    }
                    globals.reportId = value;
                    usesReportIds = true;
                    break;
                case kGlobalPush:
                    stack.push_back(globals);
                    break;
                case kGlobalPop:
                    if (stack.empty()) {
                        return false;
                    }
                    globals = stack.back();
                    stack.pop_back();
                    break;
                default:
                    break;
            }
        } else if (type == kTypeMain) {
            if (tag == kMainInput || tag == kMainOutput) {
                uint64_t& bits = (tag == kMainInput ? inputBits : outputBits)[globals.reportId];
                // Both factors are 32-bit, so the product cannot wrap; the sum is
                // checked before it is made.
                const uint64_t added = uint64_t{globals.reportSize} * globals.reportCount;
                if (added > kMaxReportBits - bits) {
                    return false;
                }
                bits += added;
            } else if (tag == kMainCollection) {
                ++collectionDepth;
            } else if (tag == kMainEndCollection) {
                if (collectionDepth == 0) {
                    return false;
                }
                --collectionDepth;
            }
        }
        // Local items (usages, designators, strings, delimiters) name the
        // controls but do not change a report's size.
    }
    if (collectionDepth != 0) {
        return false;
    }

    out.lengths.input = LengthOf(inputBits);
    out.lengths.output = LengthOf(outputBits);
    out.usesReportIds = usesReportIds;
    return true;
}

}  // namespace tavlo::hid
