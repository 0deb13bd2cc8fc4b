#include "pic/hex_image.h"

#include <cstdio>
#include <map>

#include "pic/hex_reader.h"
#include "pic/hex_writer.h"

namespace tavlo {
namespace {

// The whole content of a regular file; false when a read fails.
bool ReadWhole(std::FILE* file, std::string& text) {
    text.clear();
    char chunk[64 * 1024];
    std::size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
        text.append(chunk, got);
    }
    return std::ferror(file) == 0;
}

}  // namespace

HexCheckResult LoadHexImage(const std::string& path, HexImage& image) {
    image.records.clear();
    HexOpenError error = HexOpenError::None;
    std::FILE* file = OpenRegularFile(path, error);
    HexCheckResult result;
    if (file == nullptr) {
        result.reason = OpenRefusalReason(error);
    } else {
        std::string text;
        const bool read = ReadWhole(file, text);
        std::fclose(file);
        result = read ? LoadHexImageText(text, image) : HexCheckResult{HexCheckReason::ReadError};
    }
    result.path = path;
    return result;
}

HexCheckResult LoadHexImageText(const std::string& text, HexImage& image) {
    image.records.clear();
    if (text.empty()) {
        return {HexCheckReason::NoRecord, 0};
    }
    // The check and the reader both run over this one copy of the content.
    const HexCheckResult result = CheckHexText(text);
    if (!result.Ok()) {
        return result;
    }
    HexFileReader reader;
    reader.input.ReadFrom(text);
    reader.maxWords = kHexMaxWords;
    uint32_t address = 0;
    const uint16_t* words = nullptr;
    while (const uint32_t count = NextHexRecord(reader, address, words)) {
        // Pieces of one record arrive back to back: keep them as one record.
        if (!image.records.empty() && reader.deliveredWords > count) {
            HexImageRecord& last = image.records.back();
            last.words.insert(last.words.end(), words, words + count);
            continue;
        }
        image.records.push_back(
            {address, std::vector<uint16_t>(words, words + count), reader.recordLine});
    }
    if (reader.readError) {
        image.records.clear();
        return {HexCheckReason::ReadError, 0};
    }
    return result;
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
