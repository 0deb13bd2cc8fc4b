#include "sim/rehearsed_faults.h"

#include "pic/pic_reports.h"
#include "sim/demo_platform.h"

namespace tavlo::sim {
namespace {

// The unplug comes while a reply is awaited at the first one of a machine
// command; in programming position after the boot loader's three-read preamble,
// at the first report of the work itself (an erase, a read, a record).
constexpr int kReadsBeforeUnplugNormal = 0;
constexpr int kReadsBeforeUnplugProgramming = 3;
// A real board's exchange costs about 3 ms on USB: a whole-PIC write then
// lasts seconds, long enough to stop it halfway and see what that leaves.
constexpr int kSlowReplyMs = 3;
// Reports of 4 bytes: a device that answers to the board's identifiers but
// speaks another protocol. Every command needs more, so none sends anything.
constexpr uint16_t kShortReportBytes = 4;
// The reply that comes twice: the second of a run, in the middle of a read.
constexpr int kExtraReplyAt = 1;
// Replies of 8 bytes where 65 are announced.
constexpr size_t kShortReplyBytes = 8;

// The data report refused: the second, so that a rehearsal shows a PIC partly
// programmed; a file that makes only one has that one refused, so that the
// rehearsal ends as it says whatever the file.
int RefusedDataReport(const HexImage* programmed, uint16_t outputLength) {
    constexpr int kSecond = 1;
    const uint32_t perReport = HexWordsPerReport(outputLength);
    if (programmed == nullptr || perReport == 0) {
        return kSecond;
    }
    uint64_t reports = 0;
    for (const HexImageRecord& record : programmed->records) {
        reports += (record.count + perReport - 1) / perReport;
    }
    return reports < 2 ? 0 : kSecond;
}

}  // namespace

const std::vector<RehearsedFaultInfo>& RehearsedFaults() {
    // The second board named by the path this system lists it under.
    static const std::string twoBoards = std::string("a second board (KT-0002, ") +
                                         kSecondBoardPath + ") is present: --device chooses";
    static const std::vector<RehearsedFaultInfo> faults = {
        {RehearsedFault::Silent, "silent", "the board never replies (exit 3)"},
        {RehearsedFault::NoReply, "no-reply",
         "the board never replies, and each reply is awaited for the whole --timeout as from a "
         "real board: a stop ends the wait (exit 3, or 128+N)"},
        {RehearsedFault::Busy, "busy",
         "the machine always reports busy: cut gives up after 30 s (exit 3)"},
        {RehearsedFault::RefuseRecord, "refuse-record",
         "the boot loader refuses the second record (the only one in a one-record file; exit 6)"},
        {RehearsedFault::Mismatch, "mismatch",
         "the first word is programmed wrong, so the verify fails (exit 4)"},
        {RehearsedFault::Unplug, "unplug", "the board vanishes in the middle of the run (exit 3)"},
        {RehearsedFault::Slow, "slow",
         "every reply takes 3 ms, as on a real board: a run can be stopped halfway "
         "(exit 128+N)"},
        {RehearsedFault::NoBoard, "no-board", "no board is present (exit 2)"},
        {RehearsedFault::TwoBoards, "two-boards", twoBoards.c_str()},
        {RehearsedFault::ShortReports, "short-reports",
         "the board's reports are 4 bytes long, too short for every command: nothing is sent "
         "(exit 3)"},
        {RehearsedFault::LateReply, "late-reply",
         "the first reply comes after the time-out (exit 3); it is not taken for the answer "
         "to another request"},
        {RehearsedFault::ExtraReply, "extra-reply",
         "the board sends its second reply twice: the run stops at the next request rather "
         "than take replies that may be shifted (exit 3)"},
        {RehearsedFault::ShortReplies, "short-replies",
         "the board's replies are 8 bytes where it announces 65: no reply is taken (exit 3)"},
    };
    return faults;
}

std::optional<RehearsedFault> ParseRehearsedFault(std::string_view name) {
    for (const RehearsedFaultInfo& info : RehearsedFaults()) {
        if (name == info.name) {
            return info.fault;
        }
    }
    return std::nullopt;
}

void ApplyRehearsedFault(SimulatedPlatform& platform, RehearsedFault fault, Jumper jumper,
                         const HexImage* programmed) {
    SimDevice& device = *platform.Find(kDemoBoardPath);
    switch (fault) {
        case RehearsedFault::Silent:
            device.faults.silent = true;
            break;
        case RehearsedFault::NoReply:
            device.faults.silent = true;
            platform.realTimeouts = true;
            break;
        case RehearsedFault::Busy:
            device.board->idleStatus = 0x7F;
            break;
        case RehearsedFault::RefuseRecord:
            device.board->refuseDataReportAt = RefusedDataReport(programmed, device.outputLength);
            break;
        case RehearsedFault::Mismatch:
            device.board->corruptWordAt = 0;
            break;
        case RehearsedFault::Unplug:
            if (jumper == Jumper::Normal) {
                device.faults.vanishAtRead = kReadsBeforeUnplugNormal;
            } else {
                // At the first report after the preamble, sent or read: an erase
                // is a report sent alone and meets the unplug as a read does.
                device.faults.vanishAtReport = 2 * kReadsBeforeUnplugProgramming;
            }
            break;
        case RehearsedFault::NoBoard:
            device.present = false;
            break;
        case RehearsedFault::TwoBoards:
            AddSecondDemoBoard(platform);
            break;
        case RehearsedFault::Slow:
            platform.replyDelayMs = kSlowReplyMs;
            break;
        case RehearsedFault::LateReply:
            device.faults.lateReplyAt = 0;
            break;
        case RehearsedFault::ExtraReply:
            device.faults.extraReplyAt = kExtraReplyAt;
            break;
        case RehearsedFault::ShortReplies:
            device.faults.shortReplyBytes = kShortReplyBytes;
            break;
        case RehearsedFault::ShortReports:
            device.inputLength = kShortReportBytes;
            device.outputLength = kShortReportBytes;
            device.board->SetReportLengths(kShortReportBytes, kShortReportBytes);
            break;
    }
}

}  // namespace tavlo::sim
