// Random bytes as a HEX file: the line input, the file check and the image
// loader (with and without the PIC's memory bounds) must neither crash nor trip
// a sanitizer, the line input must give back exactly the bytes it read, and the
// image must hold exactly the words of its records.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "pic/hex_check.h"
#include "pic/hex_image.h"
#include "pic/hex_line_input.h"

namespace {

std::FILE* OpenBytes(const uint8_t* data, std::size_t size) {
    return fmemopen(const_cast<uint8_t*>(data), size, "r");  // size 0 reads as empty
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 2) {
        return 0;
    }
    const bool picWordsOnly = data[0] % 2 == 0;
    const std::size_t chunkSize = 1 + data[1] % 64;
    data += 2;
    size -= 2;

    // Small chunks and a small line, so that both boundaries are crossed often.
    if (std::FILE* file = OpenBytes(data, size)) {
        tavlo::HexLineInput input(chunkSize);
        char line[16];
        std::size_t length = 0;
        bool complete = false;
        std::size_t offset = 0;
        while (input.ReadLine(file, line, sizeof line, length, complete)) {
            if (length >= sizeof line || line[length] != '\0' || offset + length > size ||
                std::memcmp(line, data + offset, length) != 0 ||
                std::memchr(line, '\n', length - 1) != nullptr) {
                std::abort();
            }
            offset += length;
        }
        if (offset != size) {
            std::abort();
        }
        std::fclose(file);
    }

    if (std::FILE* file = OpenBytes(data, size)) {
        const tavlo::HexCheckResult result = tavlo::CheckHexStream(file);
        if (tavlo::HexCheckMessage(result).empty() != result.Ok()) {
            std::abort();
        }
        std::fclose(file);
    }

    // A refused file leaves no record behind; a taken one, every record's words
    // in the one array, in order.
    tavlo::HexImage image;
    const tavlo::HexCheckResult loaded = tavlo::LoadHexImageText(
        std::string(reinterpret_cast<const char*>(data), size), image, picWordsOnly);
    if (!loaded.Ok() && (!image.records.empty() || !image.words.empty())) {
        std::abort();
    }
    uint64_t next = 0;
    for (const tavlo::HexImageRecord& record : image.records) {
        if (record.first != next || record.count == 0) {
            std::abort();
        }
        next += record.count;
    }
    if (next != image.words.size()) {
        std::abort();
    }
    return 0;
}
