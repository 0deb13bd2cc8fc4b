#include "pic/hex_image.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <map>

#include "pic/hex_reader.h"
#include "pic/hex_writer.h"

namespace tavlo {
namespace {

// The whole content of a regular file, read without ever blocking on a FIFO or a
// device; false when it cannot be opened, is not a regular file, or a read fails.
bool ReadRegularFile(const std::string& path, std::string& text) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    struct stat info {};
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    text.clear();
    char chunk[64 * 1024];
    while (ok) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            ok = got == 0;
            break;
        }
        text.append(chunk, static_cast<size_t>(got));
    }
    ::close(fd);
    return ok;
}

}  // namespace

HexCheckResult LoadHexImage(const std::string& path, HexImage& image) {
    image.records.clear();
    std::string text;
    if (!ReadRegularFile(path, text)) {
        return {HexCheckReason::CannotOpen, 0};
    }
    return LoadHexImageText(text, image);
}

HexCheckResult LoadHexImageText(const std::string& text, HexImage& image) {
    image.records.clear();
    if (text.empty()) {
        return {HexCheckReason::NoRecord, 0};
    }
    // The check and the reader both run over this one copy of the content.
    std::FILE* checked = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
    if (checked == nullptr) {
        return {HexCheckReason::ReadError, 0};
    }
    const HexCheckResult result = CheckHexStream(checked);
    std::fclose(checked);
    if (!result.Ok()) {
        return result;
    }
    HexFileReader reader;
    reader.file = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
    if (reader.file == nullptr) {
        return {HexCheckReason::ReadError, 0};
    }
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
        image.records.push_back({address, std::vector<uint16_t>(words, words + count), 0});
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
