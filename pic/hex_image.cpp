#include "pic/hex_image.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <map>

#include "pic/hex_line_input.h"
#include "pic/hex_record.h"
#include "pic/hex_writer.h"
#include "pic/pic_memory_map.h"

namespace tavlo {
namespace {

// One pass over the file (or the text `input` reads from): every line through the check, and every
// data record the check passed kept. Nothing but the image (and the numbers of the lines passed
// over) is kept, so memory follows the image, not the file; `limit` bytes at most are read.
HexCheckResult LoadLines(HexLineInput& input, std::FILE* file, HexImage& image, bool picWordsOnly,
                         uint64_t size, uint64_t limit) {
    image.Clear();
    // Room for the most a text of `size` bytes can hold (a word takes four
    // digits, a data record fifteen characters at least), so that the arrays
    // are never copied as they grow: pages never written cost no memory.
    image.words.reserve(size / 4);
    image.records.reserve(size / 15 + 1);
    HexFileCheck check(picWordsOnly);
    std::string line;
    const auto refuse = [&image](HexCheckResult result) {
        image.Clear();
        return result;
    };
    uint16_t words[kHexMaxDataBytes / 2];
    // Every line whole: a record at the end of a long comment stays in the comment.
    while (input.ReadWholeLine(file, line)) {
        HexCheckResult result = check.Piece(line.data(), line.size(), true);
        if (!result.Ok()) {
            return refuse(result);
        }
        const HexRecord& record = check.LastRecord();
        if (record.error == HexLineError::None && record.recordType == kHexData &&
            record.byteCount > 0) {
            const std::size_t count = record.byteCount / 2u;
            for (std::size_t i = 0; i < count; ++i) {
                words[i] = static_cast<uint16_t>(record.data[2 * i] | record.data[2 * i + 1] << 8);
            }
            image.Add(record.Address() / 2u, {words, count}, check.LineNumber());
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
    if (!result.Ok()) {
        return refuse(result);
    }
    image.passedOver.assign(check.PassedOver().begin(), check.PassedOver().end());
    // A text mostly of comments leaves most of the room unused: give it back.
    if (image.words.size() < image.words.capacity() / 4) {
        image.words.shrink_to_fit();
    }
    if (image.records.size() < image.records.capacity() / 4) {
        image.records.shrink_to_fit();
    }
    return result;
}

}  // namespace

HexCheckResult LoadHexImage(const std::string& path, HexImage& image, bool picWordsOnly) {
    image.Clear();
    HexOpenError error = HexOpenError::None;
    uint64_t size = 0;
    std::FILE* file = OpenRegularFile(path, error, &size);
    HexCheckResult result;
    if (file == nullptr) {
        result.reason = OpenRefusalReason(error);
    } else {
        HexLineInput input;
        result = LoadLines(input, file, image, picWordsOnly, size, kHexMaxFileBytes);
        std::fclose(file);
    }
    result.path = path;
    return result;
}

HexCheckResult LoadHexImageText(const std::string& text, HexImage& image, bool picWordsOnly) {
    image.Clear();
    if (text.empty()) {
        return {HexCheckReason::NoRecord, 0};
    }
    if (text.size() > kHexMaxFileBytes) {
        return {HexCheckReason::TooLarge, 0};
    }
    HexLineInput input;
    input.ReadFrom(text);
    return LoadLines(input, nullptr, image, picWordsOnly, text.size(), kHexMaxFileBytes);
}

void HexImage::Add(uint32_t wordAddress, std::span<const uint16_t> recordWords, uint64_t line) {
    records.push_back({wordAddress, static_cast<uint32_t>(words.size()),
                       static_cast<uint32_t>(line), static_cast<uint16_t>(recordWords.size())});
    words.insert(words.end(), recordWords.begin(), recordWords.end());
}

void HexImage::Clear() {
    passedOver.clear();
    passedOver.shrink_to_fit();
    records.clear();
    records.shrink_to_fit();
    words.clear();
    words.shrink_to_fit();
}

std::vector<HexWord> HexImageWords(const HexImage& image) {
    std::map<uint32_t, uint16_t> byAddress;
    for (const HexImageRecord& record : image.records) {
        const std::span<const uint16_t> words = image.WordsOf(record);
        for (size_t i = 0; i < words.size(); ++i) {
            byAddress[record.wordAddress + static_cast<uint32_t>(i)] = words[i];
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

std::vector<HexWord> BackupWords(uint32_t first, const std::vector<uint16_t>& words) {
    std::vector<HexWord> kept;
    kept.reserve(words.size());
    for (size_t i = 0; i < words.size(); ++i) {
        const uint32_t address = first + static_cast<uint32_t>(i);
        if (IsBackupWord(address)) {
            kept.push_back({address, words[i]});
        }
    }
    return kept;
}

uint16_t ImageChecksum(const std::vector<HexWord>& words) {
    // Every summed word starts blank; a word named twice counts once, the last.
    std::array<uint16_t, kPicProgramWords + 1> summed;
    summed.fill(kPicBlankWord);
    for (const HexWord& word : words) {
        if (word.address < kPicProgramWords) {
            summed[word.address] = word.value & kPicWordMask;
        } else if (word.address == kPicConfigWordAddress) {
            summed[kPicProgramWords] = word.value & kPicWordMask;
        }
    }
    uint16_t sum = 0;
    for (const uint16_t value : summed) {
        sum = static_cast<uint16_t>(sum + value);
    }
    return sum;
}

}  // namespace tavlo
