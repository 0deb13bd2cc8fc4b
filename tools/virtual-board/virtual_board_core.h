#pragma once
// The virtual board without its device: the options it runs with, the report
// descriptor it announces, and what it answers each report with, faults
// included. The shells (uhid, USB gadget) only carry these reports to and from
// the kernel, so everything here is tested on any Linux machine.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sim/board.h"

namespace tavlo::vboard {

enum class Device { None, Uhid, Gadget };

struct Options {
    Device device = Device::None;
    std::string memoryFile;  // --simulate=FILE: the PIC's memory, as tavlo-cli keeps it
    sim::Jumper jumper = sim::Jumper::Normal;
    std::string serial = "KT-0001";
    bool trace = false;
    // Faults.
    bool silent = false;
    int replyDelayMs = 0;
    int extraReplyAfter = 0;  // the reply to this report (1-based) is sent twice; 0: never
    bool shortReplies = false;
    int unplugAfter = 0;     // gone once this many reports were answered; 0: never
    int replugAfterMs = -1;  // back this long after an unplug, jumper moved; -1: never
    bool shortDescriptor = false;
};

enum class Parsed { Run, Help, Refused };
// The command line; `message` is the help text, or one line telling what is wrong.
Parsed ParseOptions(const std::vector<std::string>& arguments, Options& options,
                    std::string& message);

// The data bytes of each report, the report id left out (the board numbers none).
inline constexpr uint16_t kReportBytes = 64;
// Announced by --short-descriptor: too short for any command.
inline constexpr uint16_t kShortReportBytes = 3;
// What a short reply keeps of the 64 bytes.
inline constexpr uint16_t kShortReplyBytes = 8;

// One vendor-defined input and output report of `reportBytes` bytes each, no
// report ids.
std::vector<uint8_t> ReportDescriptor(uint16_t reportBytes);

inline constexpr uint16_t kVendorId = 0x03EB;
inline constexpr uint16_t kProductId = 0x201D;
inline constexpr const char* kManufacturer = "KOTAR";
inline constexpr const char* kProduct = "KOTAR interface";

// A reply as it goes on the wire: data bytes only, after `delayMs`.
struct Reply {
    std::vector<uint8_t> bytes;
    int delayMs = 0;
};

// What one received report brings about.
struct Step {
    std::vector<Reply> replies;
    bool unplug = false;  // after the replies, the board goes away
};

class Core {
public:
    explicit Core(const Options& options);

    // The memory file loaded into the PIC (a missing file: an erased PIC).
    bool LoadMemory(std::string& error);
    // Written back when the run erased or programmed the PIC.
    bool SaveMemoryIfChanged(std::string& error);

    uint16_t ReportLength() const { return m_reportBytes; }
    std::vector<uint8_t> Descriptor() const { return ReportDescriptor(m_reportBytes); }

    // One output report as the firmware sees it: byte 0 the report id (0), then
    // the data bytes.
    Step Receive(const uint8_t* report, size_t length);

    // Plugged in again after an unplug: the jumper was moved and the board
    // starts afresh, its PIC's memory kept.
    void Replugged();

    sim::Board& Board() { return *m_board; }
    uint32_t Received() const { return m_received; }

private:
    Options m_options;
    uint16_t m_reportBytes;
    std::unique_ptr<sim::Board> m_board;
    uint32_t m_received = 0;
    uint32_t m_changes = 0;  // erases and records when the memory was loaded or saved
};

// One line of the trace as tavlo-cli --trace writes it: the microseconds since
// the start, '>' for a report to the board or '<' for one from it, its bytes
// in hex, report id first.
std::string TraceLine(long long micros, char direction, const uint8_t* bytes, size_t length);

}  // namespace tavlo::vboard
