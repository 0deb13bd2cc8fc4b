#include "ops/pic_ops.h"

#include <algorithm>
#include <span>

#include "ops/transfer.h"
#include "pic/pic_reports.h"
#include "transport/transport.h"

namespace tavlo::ops {
namespace {

// A read command takes the report id, 'r' and a 16-bit address; its reply the
// report id and four 16-bit words. Shorter reports would send a cut command and
// read words that never came as zeros.
constexpr unsigned kReadCommandBytes = 4;
constexpr unsigned kReadReplyBytes = 1 + 2 * kPicReadWords;
// A programming header: the report id, 'R', the word count and the type-A flag.
constexpr unsigned kProgramHeaderBytes = 4;
// The reply to a data report: the report id and the 16-bit status.
constexpr unsigned kProgramReplyBytes = 3;

}  // namespace

bool ReportsFitRead() {
    return hidCaps.OutputReportByteLength >= kReadCommandBytes &&
           hidCaps.InputReportByteLength >= kReadReplyBytes;
}

bool ReportsFitProgram() {
    return HexWordsPerReport(hidCaps.OutputReportByteLength) > 0 &&
           hidCaps.OutputReportByteLength >= kProgramHeaderBytes &&
           hidCaps.InputReportByteLength >= kProgramReplyBytes;
}

Result ReadPreamble() {
    if (deviceAttached && !ReportsFitRead()) {
        return {Outcome::ReportsTooShort};
    }
    Transfer transfer;
    PackReadCommand(OutputReport, 0);
    for (int i = 0; i < 3; ++i) {
        ExchangeIfAttached();
    }
    return transfer.Finish();
}

Result ReadWords(uint16_t address, std::array<uint16_t, 4>& words) {
    if (deviceAttached && !ReportsFitRead()) {
        words = {};
        return {Outcome::ReportsTooShort};
    }
    Transfer transfer;
    PackReadCommand(OutputReport, address);
    transfer.Timed(ExchangeIfAttached);
    // Whatever the reply buffer holds, also after a failure: the window logs it.
    words = ReadReplyWords(InputReport);
    return transfer.Finish();
}

Result Erase() {
    Transfer transfer;
    PackEraseCommand(OutputReport);
    // Sent even with the board closed: SendReport then takes its own failure path.
    transfer.Timed([] { SendReport(OutputReport); });
    return transfer.Finish();
}

Result ProgramRecord(uint16_t address, const uint16_t* words, uint32_t count, bool typeA,
                     RecordReply& reply) {
    Transfer transfer;
    if (count == 0 || count > HexWordsPerReport(hidCaps.OutputReportByteLength)) {
        // Not a record one data report carries (and past the buffer's end for a
        // large count): nothing is sent.
        reply = RecordReply{};
        Result result = transfer.Finish();
        if (result.Ok()) {
            result.outcome = Outcome::TransferFailed;
        }
        return result;
    }
    PackProgramHeader(OutputReport, count, typeA);
    SendReport(OutputReport);  // with the board closed, the send's own failure path

    PackDataReport(OutputReport, address, words, count);
    PresetRefusedStatus(InputReport);
    transfer.Timed(ExchangeIfAttached);
    reply = RecordReplyOf(InputReport);

    Result result = transfer.Finish();
    result.status = reply.status;
    if (result.outcome == Outcome::Done && reply.status != 0) {
        result.outcome = Outcome::Refused;
    }
    return result;
}

Result EndHeader(bool typeA) {
    Transfer transfer;
    PackProgramHeader(OutputReport, 0, typeA);
    SendReport(OutputReport);
    return transfer.Finish();
}

Result ProgramImage(const HexImage& image, bool typeA, Host& host) {
    const uint32_t capacity = HexWordsPerReport(hidCaps.OutputReportByteLength);
    if (!ReportsFitProgram()) {
        // A header or data report that cannot carry its fields, or a reply too
        // short for the status: nothing is sent.
        return {deviceAttached ? Outcome::ReportsTooShort : Outcome::NoBoard};
    }
    const uint64_t total = image.WordCount();
    uint64_t done = 0;
    Result result;
    for (const HexImageRecord& record : image.records) {
        const std::span<const uint16_t> words = image.WordsOf(record);
        for (size_t offset = 0; offset < words.size(); offset += capacity) {
            const uint32_t count =
                static_cast<uint32_t>(std::min<size_t>(capacity, words.size() - offset));
            const uint32_t address = record.wordAddress + static_cast<uint32_t>(offset);
            RecordReply reply;
            const Result piece = ProgramRecord(static_cast<uint16_t>(address),
                                               words.data() + offset, count, typeA, reply);
            host.Log(FormatRecordLine(piece.micros, address, reply.word3, reply.word5, count));
            result.micros += piece.micros;
            if (!piece.Ok()) {
                // The run stops at the first piece that fails, so NoBoard can only
                // come from the first one: then nothing reached the board.
                result.outcome = piece.outcome;
                result.transfer = piece.transfer;
                if (piece.outcome == Outcome::Refused) {
                    result.status = piece.status;
                }
                result.address = address;
                result.line = record.line;
                return result;
            }
            done += count;
            if (!host.Progress(done, total)) {
                result.outcome = Outcome::Cancelled;
                return result;
            }
        }
    }
    // The end header counts like every other report: a run whose last report
    // did not reach the board has not ended well.
    const Result end = EndHeader(typeA);
    result.outcome = end.outcome;
    result.transfer = end.transfer;
    return result;
}

namespace {

// One read of a walk over the PIC's words: the four words at `address` into
// `four`, its time added to the walk's. False, with the walk's outcome and
// transfer those of the read, when the read failed: the walk stops there.
bool ReadFourOfWalk(uint32_t address, std::array<uint16_t, 4>& four, Result& walk) {
    const Result read = ReadWords(static_cast<uint16_t>(address), four);
    walk.micros += read.micros;
    if (!read.Ok()) {
        walk.outcome = read.outcome;
        walk.transfer = read.transfer;
        return false;
    }
    return true;
}

// A walk whose reads all went well: whether its replies were its own. One that
// the board sent twice, taken by a reader running ahead of it, shifts every
// later reply by a request and leaves the last one still to come. Which reply
// came twice cannot be told, so none of what the walk gathered is kept.
template <typename Gathered>
void EndWalk(Result& walk, std::vector<Gathered>& gathered) {
    if (walk.Ok() && !ConfirmNoReplyLeft()) {
        walk.outcome = Outcome::TransferFailed;
        walk.transfer = LastTransfer();
        gathered.clear();
    }
}

}  // namespace

Result ReadRange(uint32_t first, uint32_t count, std::vector<uint16_t>& words, Host& host) {
    words.clear();
    // Past 0xFFFF the addresses would come back to program memory, which the
    // boot loader serves only after the operator's RESET: the range stops there.
    const uint32_t end =
        static_cast<uint32_t>(std::min<uint64_t>(uint64_t{first} + count, 0x10000));
    words.reserve(end > first ? end - first : 0);
    Result result;
    uint32_t address = first;
    while (address < end) {
        // A read never straddles the end of program memory.
        uint32_t stop = std::min(address + kPicReadWords, end);
        if (address < kPicConfigBase && stop > kPicConfigBase) {
            stop = kPicConfigBase;
        }
        std::array<uint16_t, 4> four{};
        if (!ReadFourOfWalk(address, four, result)) {
            return result;
        }
        words.insert(words.end(), four.begin(), four.begin() + (stop - address));
        address = stop;
        if (!host.Progress(words.size(), count)) {
            result.outcome = Outcome::Cancelled;
            return result;
        }
    }
    EndWalk(result, words);
    return result;
}

Result CompareWords(const std::vector<HexWord>& expected, std::vector<WordDifference>& differences,
                    Host& host) {
    differences.clear();
    std::vector<HexWord> sorted = expected;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const HexWord& a, const HexWord& b) { return a.address < b.address; });
    Result result;
    size_t i = 0;
    while (i < sorted.size()) {
        const uint32_t address = sorted[i].address;
        if (address > 0xFFFF) {
            // Beyond the boot loader's 16-bit word addresses: it cannot hold them.
            differences.push_back({address, sorted[i].value, 0});
            ++i;
            continue;
        }
        // Start where the first word not yet compared is, pulled back so that the
        // read ends at the end of program memory or of the address range at the latest.
        uint32_t start = address;
        const uint32_t limit = address < kPicConfigBase ? kPicConfigBase : 0x10000;
        if (start + kPicReadWords > limit) {
            start = limit - kPicReadWords;
        }
        std::array<uint16_t, 4> four{};
        if (!ReadFourOfWalk(start, four, result)) {
            return result;
        }
        for (; i < sorted.size() && sorted[i].address < start + kPicReadWords; ++i) {
            const uint16_t actual = four[sorted[i].address - start];
            // The PIC keeps 14 bits a word: the two upper bits of a file's word never
            // reach it, and reading them back as 0 is no difference.
            if ((actual & kPicWordMask) != (sorted[i].value & kPicWordMask)) {
                differences.push_back({sorted[i].address, sorted[i].value, actual});
            }
        }
        if (!host.Progress(i, sorted.size())) {
            result.outcome = Outcome::Cancelled;
            return result;
        }
    }
    EndWalk(result, differences);
    return result;
}

}  // namespace tavlo::ops
