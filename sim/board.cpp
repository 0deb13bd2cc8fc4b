/*
 * Plays the device side of the report exchange, so that host code can run without hardware. The
 * jumper picks which program sees a report, and each program first checks whether an earlier
 * command left it waiting for data, because data reports carry no command code. Replies are built
 * in one shared buffer, while cuts, programmed records and counters pile up in public members for
 * the caller to inspect. Moving the jumper clears no pending transfer: each program keeps its own
 * count.
 */
#include "sim/board.h"

#include <algorithm>

#include "machine/machine_reports.h"
#include "pic/pic_reports.h"

namespace tavlo::sim {

namespace {
// Bytes past the end of a short report read as 0, so a read command cut off after its code reads
// from address 0.
uint8_t At(const uint8_t* report, size_t length, size_t index) {
    return index < length ? report[index] : 0;
}
}  // namespace

Board::Board(uint16_t inputLength, uint16_t outputLength)
    : m_inputLength(inputLength), m_outputLength(outputLength) {}

void Board::SetReportLengths(uint16_t inputLength, uint16_t outputLength) {
    m_inputLength = inputLength;
    m_outputLength = outputLength;
}

std::vector<uint8_t>& Board::Reply() {
    m_reply.assign(m_inputLength, 0);  // keeps its capacity: no allocation once grown
    return m_reply;
}

const std::vector<uint8_t>* Board::Answer(const uint8_t* report, size_t length) {
    if (jumper == Jumper::Normal) {
        return Firmware(report, length);
    }
    return BootLoader(report, length);
}

// Copies the shared buffer, so this result stays valid after later reports, unlike the pointer
// from Answer.
std::optional<std::vector<uint8_t>> Board::HandleOutput(const uint8_t* report, size_t length) {
    if (const std::vector<uint8_t>* reply = Answer(report, length)) {
        return *reply;
    }
    return std::nullopt;
}

const std::vector<uint8_t>* Board::Firmware(const uint8_t* report, size_t length) {
    // Must come before the command switch: a tempo byte equal to a command code would otherwise
    // run that command. The count is of reports, not steps, and cuts must not be emptied while it
    // is above 0.
    if (m_pendingSteps > 0) {
        // A step data report: (tempo, motor byte) pairs from byte 1, no command code.
        CutRecord& cut = cuts.back();
        // Stops at the declared step count, so padding in the last report is not recorded. With
        // 65-byte reports, 40 steps arrive as 32 pairs and then 8.
        for (size_t i = 1; i + 1 < length && cut.pairs.size() < cut.steps; i += 2) {
            cut.pairs.emplace_back(report[i], report[i + 1]);
        }
        ++cut.reportsReceived;
        if (--m_pendingSteps == 0) {
            // Queues the countdown behind any status still in the script: 3 gives replies 3, 2, 1,
            // and then idleStatus.
            for (uint8_t busy = busyPollsAfterCut; busy > 0; --busy) {
                statusScript.push_back(busy);
            }
        }
        return nullptr;
    }
    switch (At(report, length, 1)) {
        case kStatusCommand: {
            ++statusRequests;
            std::vector<uint8_t>& reply = Reply();
            uint8_t status = idleStatus;
            if (!statusScript.empty()) {
                status = statusScript.front();
                statusScript.pop_front();
            }
            if (reply.size() > 1) {
                reply[1] = status;
            }
            for (size_t i = 0; i < statusTail.size() && i + 2 < reply.size(); ++i) {
                reply[i + 2] = statusTail[i];
            }
            return &reply;
        }
        case kVersionCommand: {
            std::vector<uint8_t>& reply = Reply();
            // A version longer than the reply is cut short; a shorter one is followed by the zeros
            // Reply() put there.
            for (size_t i = 0; i < version.size() && i + 1 < reply.size(); ++i) {
                reply[i + 1] = static_cast<uint8_t>(version[i]);
            }
            return &reply;
        }
        case kMotorsCommand:
            motorsOn = At(report, length, 2) != 0;
            return nullptr;
        case kCutCommand: {
            CutRecord cut;
            cut.steps = At(report, length, 2);
            const uint32_t payload = m_outputLength > 1 ? m_outputLength - 1u : 0u;
            // Rounds up: 40 steps are 80 bytes, and (80 + 63) / 64 gives 2 reports. A cut of 0
            // steps expects none, so the next report is read as a command and no busy polls are
            // queued.
            cut.reportsExpected = payload ? (2u * cut.steps + payload - 1) / payload : 0;
            m_pendingSteps = cut.reportsExpected;
            cuts.push_back(cut);
            return nullptr;
        }
        default:
            return nullptr;  // not a firmware command: no reply
    }
}

const std::vector<uint8_t>* Board::BootLoader(const uint8_t* report, size_t length) {
    if (m_pendingDataWords > 0) {
        // The data report announced by the last header: address word, then data words.
        ProgramRecord record;
        record.declaredWords = m_pendingDataWords;
        record.typeA = m_pendingTypeA;
        record.address = static_cast<uint16_t>(At(report, length, 1) | At(report, length, 2) << 8);
        // The declared count includes the address word; the test above keeps this from going below
        // 0.
        const size_t dataWords = m_pendingDataWords - 1u;
        // Cleared whatever the outcome, so after a refusal the next report is read as a command
        // again.
        m_pendingDataWords = 0;
        // 31 data words need 3 + 62 = 65 bytes; a shorter report is refused before any word is
        // written. A refuseDataReportAt of -1 converts to the largest size_t, which no index
        // reaches.
        bool accepted = 3 + 2 * dataWords <= length &&
                        programmed.size() != static_cast<size_t>(refuseDataReportAt);
        for (size_t k = 0; accepted && k < dataWords; ++k) {
            const uint16_t word = static_cast<uint16_t>(report[3 + 2 * k] | report[4 + 2 * k] << 8);
            record.words.push_back(word);
            // Counts words across all data reports. The record keeps the word as sent and only
            // memory gets the changed bit, so reading back shows the difference.
            const bool corrupt = m_wordsProgrammed++ == static_cast<uint64_t>(corruptWordAt);
            // The first write that fails ends the loop. Words before it stay in memory, and the
            // failed word is already in the record, so the reply counts it.
            accepted = memory.Write(record.address + static_cast<uint32_t>(k),
                                    corrupt ? static_cast<uint16_t>(word ^ 1u) : word);
        }
        record.status = accepted ? 0 : refusalStatus;
        std::vector<uint8_t>& reply = Reply();
        const uint16_t replyWords[3] = {record.status, record.address,
                                        static_cast<uint16_t>(record.words.size())};
        for (size_t w = 0; w < 3; ++w) {
            // A word is written only if both its bytes fit in the reply.
            if (2 + 2 * w < reply.size()) {
                reply[1 + 2 * w] = static_cast<uint8_t>(replyWords[w]);
                reply[2 + 2 * w] = static_cast<uint8_t>(replyWords[w] >> 8);
            }
        }
        // Moved last, because the reply takes its word count from the record.
        programmed.push_back(std::move(record));
        return &reply;
    }
    switch (At(report, length, 1)) {
        case kPicReadCommand: {
            ++reads;
            const uint32_t address = At(report, length, 2) | At(report, length, 3) << 8;
            std::vector<uint8_t>& reply = Reply();
            for (uint32_t w = 0; w < kPicReadWords; ++w) {
                // The address wraps at 16 bits: a read at 0xFFFE returns words 0xFFFE, 0xFFFF, 0
                // and 1.
                const uint16_t word = memory.Read((address + w) & 0xFFFF);
                if (2 + 2 * w < reply.size()) {
                    reply[1 + 2 * w] = static_cast<uint8_t>(word);
                    reply[2 + 2 * w] = static_cast<uint8_t>(word >> 8);
                }
            }
            return &reply;
        }
        case kPicEraseCommand:
            ++erases;
            memory.Erase();
            return nullptr;
        case kPicProgramCommand: {
            const uint8_t declared = At(report, length, 2);
            // Leaves nothing pending, so the next report is taken as a command.
            if (declared == 0) {
                ++endHeaders;
            } else {
                m_pendingDataWords = declared;
                m_pendingTypeA = At(report, length, 3) != 0;
            }
            return nullptr;
        }
        default:
            return nullptr;  // not a boot loader command: no reply
    }
}

}  // namespace tavlo::sim
