#include "pic/hex_image.h"

#include <cstdint>
#include <cstdio>
#include <map>

#include "pic/hex_line_input.h"
#include "pic/hex_record.h"
#include "pic/hex_writer.h"

namespace tavlo {
namespace {

// One pass over the file (or the text `input` reads from): every piece through the check, and every
// data record the check passed kept as the reader would deliver it (the reader passes over the same
// lines; in a file the check takes it delivers exactly its data records). Nothing but the image is
// kept, so memory follows the image, not the file; `limit` bytes at most are read.
HexCheckResult LoadLines(HexLineInput& input, std::FILE* file, HexImage& image, bool picWordsOnly,
                         uint64_t limit) {
    image.records.clear();
    HexFileCheck check(picWordsOnly);
    char line[kHexLineCapacity];
    std::size_t length = 0;
    bool complete = true;
    const auto refuse = [&image](HexCheckResult result) {
        image.records.clear();
        image.records.shrink_to_fit();
        return result;
    };
    while (input.ReadLine(file, line, sizeof line, length, complete)) {
        HexCheckResult result = check.Piece(line, length, complete);
        if (!result.Ok()) {
            return refuse(result);
        }
        const HexRecord& record = check.LastRecord();
        if (record.error == HexLineError::None && record.recordType == kHexData &&
            record.byteCount > 0) {
            HexImageRecord kept;
            kept.wordAddress = record.Address() / 2u;
            kept.line = check.LineNumber();
            kept.words.resize(record.byteCount / 2u);
            for (std::size_t i = 0; i < kept.words.size(); ++i) {
                kept.words[i] =
                    static_cast<uint16_t>(record.data[2 * i] | record.data[2 * i + 1] << 8);
            }
            image.records.push_back(std::move(kept));
        }
    }
    if (input.Failed()) {
        return refuse({HexCheckReason::ReadError});
    }
    // A file that grew past the cap since its size was looked at.
    const long offset = file != nullptr ? std::ftell(file) : 0;
    if (offset > 0 && static_cast<uint64_t>(offset) > limit) {
        return refuse({HexCheckReason::TooLarge});
    }
    const HexCheckResult result = check.Finish();
    return result.Ok() ? result : refuse(result);
}

}  // namespace

HexCheckResult LoadHexImage(const std::string& path, HexImage& image, bool picWordsOnly) {
    image.records.clear();
    HexOpenError error = HexOpenError::None;
    std::FILE* file = OpenRegularFile(path, error);
    HexCheckResult result;
    if (file == nullptr) {
        result.reason = OpenRefusalReason(error);
    } else {
        HexLineInput input;
        result = LoadLines(input, file, image, picWordsOnly, kHexMaxFileBytes);
        std::fclose(file);
    }
    result.path = path;
    return result;
}

HexCheckResult LoadHexImageText(const std::string& text, HexImage& image, bool picWordsOnly) {
    image.records.clear();
    if (text.empty()) {
        return {HexCheckReason::NoRecord, 0};
    }
    HexLineInput input;
    input.ReadFrom(text);
    return LoadLines(input, nullptr, image, picWordsOnly, UINT64_MAX);
}

uint64_t HexImage::WordCount() const {
    uint64_t count = 0;
    for (const HexImageRecord& record : records) {
        count += record.words.size();
    }
    return count;
}

std::vector<HexWord> HexImageWords(const HexImage& image) {
    std::map<uint32_t, uint16_t> byAddress;
    for (const HexImageRecord& record : image.records) {
        for (size_t i = 0; i < record.words.size(); ++i) {
            byAddress[record.wordAddress + static_cast<uint32_t>(i)] = record.words[i];
        }
    }
    std::vector<HexWord> words;
    words.reserve(byAddress.size());
    for (const auto& [address, value] : byAddress) {
        words.push_back({address, value});
    }
    return words;
}

std::string FormatHexWords(const std::vector<HexWord>& words) {
    constexpr size_t kWordsPerRecord = 8;  // 16 data bytes
    std::string text;
    text.reserve(words.size() / kWordsPerRecord * 44 + 16);
    uint8_t data[2 * kWordsPerRecord];
    size_t i = 0;
    while (i < words.size()) {
        const uint32_t first = words[i].address;
        size_t n = 0;
        while (i + n < words.size() && n < kWordsPerRecord && words[i + n].address == first + n) {
            data[2 * n] = static_cast<uint8_t>(words[i + n].value);
            data[2 * n + 1] = static_cast<uint8_t>(words[i + n].value >> 8);
            ++n;
        }
        text += FormatHexRecord(0x00, static_cast<uint16_t>(first * 2), data, 2 * n);
        i += n;
    }
    text += FormatHexRecord(0x01, 0, nullptr, 0);
    return text;
}

}  // namespace tavlo
