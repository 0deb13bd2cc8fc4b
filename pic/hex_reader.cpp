/*
 * Walks a HEX file line by line and hands its data out in runs of 16-bit words, each short enough
 * for one call. OpenHexFile resets the reading state; NextHexRecord then drains the record it
 * holds and reads further lines only once that record is used up. ParseHexLine does the decoding,
 * while the code here decides which records count and turns byte addresses into word addresses.
 * The position is kept in HexFileReader between calls, so a file must be opened first.
 */
#include "pic/hex_reader.h"

#include <algorithm>

namespace tavlo {
namespace {

uint32_t DeliverPiece(HexFileReader& reader, uint32_t& address, const uint16_t*& words) {
    // The lower bound of 1 matters because a count of 0 means the end to the caller; the upper
    // bound is the size of `words`. With a limit of 32, a record of 80 words goes out as 32, 32
    // and 16.
    const uint32_t limit = std::clamp<uint32_t>(reader.maxWords, 1, kHexMaxWords);
    const uint32_t count = std::min(limit, reader.recordWords - reader.deliveredWords);
    const uint8_t* bytes = reader.record.data + 2 * reader.deliveredWords;
    for (uint32_t i = 0; i < count; ++i) {
        reader.words[i] = static_cast<uint16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
    }
    reader.address = reader.recordAddress + reader.deliveredWords;
    reader.wordCount = count;
    reader.deliveredWords += count;
    address = reader.address;
    words = reader.words.data();
    return count;
}

uint32_t End(HexFileReader& reader, uint32_t& address, const uint16_t*& words) {
    // The address of the last piece stays in place; the count of 0 alone tells the caller that
    // there are no more words.
    reader.wordCount = 0;
    address = reader.address;
    words = reader.words.data();
    return 0;
}

}  // namespace

HexFileReader::~HexFileReader() {
    CloseHexFile(*this);
}

bool OpenHexFile(HexFileReader& reader, const std::string& path) {
    CloseHexFile(reader);
    reader.refusal = {};
    reader.lineNumber = 0;
    reader.startsLine = true;
    reader.recordWords = reader.deliveredWords = 0;
    reader.beyondWordRange = reader.ended = reader.readError = false;
    HexOpenError error = HexOpenError::None;
    reader.file = OpenRegularFile(path, error);
    if (reader.file == nullptr) {
        reader.refusal.reason = error == HexOpenError::NotRegularFile
                                    ? HexCheckReason::NotRegularFile
                                    : HexCheckReason::CannotOpen;
        reader.refusal.path = path;
        return false;
    }
    reader.path = path;
    return true;
}

uint32_t NextHexRecord(HexFileReader& reader, uint32_t& address, const uint16_t*& words) {
    // Must come before any reading: the next ParseHexLine overwrites `record`, which still holds
    // the undelivered bytes.
    if (reader.deliveredWords < reader.recordWords) {
        return DeliverPiece(reader, address, words);
    }
    if (reader.ended) {
        return End(reader, address, words);
    }
    HexRecord& record = reader.record;
    std::size_t length = 0;
    bool complete = false;
    while (reader.input.ReadLine(reader.file, reader.line, sizeof reader.line, length, complete)) {
        // Taken before lineNumber goes up, so that a byte-order mark is looked for only in the
        // first piece of the file.
        const bool fileStart = reader.lineNumber == 0;
        if (reader.startsLine) {
            ++reader.lineNumber;
        }
        // A piece that lacks its line end makes the next one a continuation, which does not raise
        // lineNumber.
        reader.startsLine = complete;
        const std::size_t mark = fileStart ? ByteOrderMarkLength(reader.line, length) : 0;
        // Blank lines, comments and the rest of an overlong line are not records.
        ParseHexLine(reader.line + mark, length - mark, record);
        if (!record.headerComplete) {
            continue;
        }
        reader.byteCount = record.byteCount;
        reader.addressHigh = record.addressHigh;
        reader.addressLow = record.addressLow;
        reader.recordType = record.recordType;
        if (record.byteCount == 0) {
            continue;  // the end-of-file record among others: data end with the file
        }
        switch (record.recordType) {
            case kHexData:
                if (reader.beyondWordRange) {
                    continue;
                }
                if (record.byteCount == 1) {
                    // Half a word ends the data; the file check refuses it before anything is sent.
                    reader.ended = true;
                    return End(reader, address, words);
                }
                if (!record.dataComplete) {
                    continue;
                }
                // Byte address 0x0010 becomes word address 0x0008; the low bit of an odd address
                // is lost.
                reader.recordAddress = record.Address() / 2u;
                reader.recordLine = reader.lineNumber;
                reader.recordWords = record.byteCount / 2u;  // an odd last byte is dropped
                reader.deliveredWords = 0;
                return DeliverPiece(reader, address, words);
            case kHexExtendedSegment:
            case kHexExtendedLinear:
                // Word addresses are 16 bits wide on the wire; a base of zero is
                // where they are anyway, any other base lies beyond them.
                if (record.byteCount == 2 && record.dataComplete) {
                    // Data bytes 00 00 clear the flag again, so data after a later zero base are
                    // delivered.
                    reader.beyondWordRange = (record.data[0] | record.data[1]) != 0;
                }
                continue;
            default:
                continue;  // start addresses mean nothing to the boot loader
        }
    }
    reader.readError = reader.input.Failed();
    return End(reader, address, words);
}

void CloseHexFile(HexFileReader& reader) {
    // Clearing the pointer lets the destructor run after an explicit close without closing the
    // file twice.
    if (reader.file != nullptr) {
        std::fclose(reader.file);
        reader.file = nullptr;
    }
    reader.input.Reset();
}

}  // namespace tavlo
