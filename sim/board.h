#pragma once
// The KOTAR board as its two programs answer reports: the machine firmware when
// the jumper is in normal position, the PIC boot loader in programming position.
// It takes output reports as written on the wire (byte 0 the report id) and gives
// back the input report it would send, if any. A command the running program
// does not know gets no reply. No I/O of its own: the simulated platform and the
// hidraw tests carry its reports.

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "sim/pic_memory.h"

namespace tavlo::sim {

enum class Jumper { Normal, Programming };

// One cut command and the step data that followed it.
struct CutRecord {
    uint8_t steps = 0;             // byte 2 of the cut command
    uint32_t reportsExpected = 0;  // step data reports that carry `steps` pairs
    uint32_t reportsReceived = 0;
    std::vector<std::pair<uint8_t, uint8_t>> pairs;  // (tempo, motor byte), first `steps` pairs
    bool Complete() const { return reportsReceived == reportsExpected; }
};

// One record the boot loader was asked to program.
struct ProgramRecord {
    uint8_t declaredWords = 0;  // byte 2 of the header: address word + data words
    bool typeA = false;         // byte 3 of the header
    uint16_t address = 0;
    std::vector<uint16_t> words;
    uint16_t status = 0;  // what the boot loader answered
};

class Board {
public:
    // Report lengths as the host counts them: report id byte included.
    explicit Board(uint16_t inputLength = 65, uint16_t outputLength = 65);

    void SetReportLengths(uint16_t inputLength, uint16_t outputLength);
    uint16_t InputLength() const { return m_inputLength; }
    uint16_t OutputLength() const { return m_outputLength; }

    // One output report of OutputLength() bytes; the reply (InputLength() bytes,
    // byte 0 = 0) when the running program answers it.
    std::optional<std::vector<uint8_t>> HandleOutput(const uint8_t* report, size_t length);
    // The same without allocating: the reply, valid until the next report, or
    // nullptr when there is none.
    const std::vector<uint8_t>* Answer(const uint8_t* report, size_t length);

    Jumper jumper = Jumper::Normal;

    // Machine firmware.
    std::deque<uint8_t> statusScript;  // byte 1 of the next status replies
    // After each complete cut, this many status replies count down to ready.
    uint8_t busyPollsAfterCut = 0;
    uint8_t idleStatus = 0;               // byte 1 once the script is used up (0 = ready)
    std::array<uint8_t, 7> statusTail{};  // bytes 2..8 of every status reply
    std::string version = "KOTAR QL3080 firmware 2.4";
    bool motorsOn = false;
    std::vector<CutRecord> cuts;
    uint32_t statusRequests = 0;

    // Boot loader.
    PicMemory memory;
    std::vector<ProgramRecord> programmed;  // every data report, in order
    uint32_t endHeaders = 0;                // headers with byte 2 = 0
    uint32_t erases = 0;
    uint32_t reads = 0;
    uint16_t refusalStatus = 1;  // status of a refused data report
    // Faults to rehearse with: the data report at this index (0-based, among
    // `programmed`) is refused; the word at this index among the words programmed
    // is kept with its lowest bit turned. -1: never.
    int refuseDataReportAt = -1;
    int corruptWordAt = -1;

    // True while step data or a data report is expected next.
    bool InTransfer() const { return m_pendingSteps > 0 || m_pendingDataWords > 0; }

private:
    const std::vector<uint8_t>* Firmware(const uint8_t* report, size_t length);
    const std::vector<uint8_t>* BootLoader(const uint8_t* report, size_t length);
    // The reply buffer, cleared, InputLength() bytes long.
    std::vector<uint8_t>& Reply();

    std::vector<uint8_t> m_reply;

    uint16_t m_inputLength;
    uint16_t m_outputLength;
    uint32_t m_pendingSteps = 0;  // step data reports still expected
    uint8_t m_pendingDataWords = 0;
    bool m_pendingTypeA = false;
    uint64_t m_wordsProgrammed = 0;
};

}  // namespace tavlo::sim
