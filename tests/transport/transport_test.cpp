/*
 * Runs the transport against a simulated platform and checks what it opens, writes, closes and
 * shows. Devices and their faults are set up first; LocateDevice then searches the list and
 * attaches a board, and SendReport, ReceiveReport and ExchangeIfAttached move reports through
 * OutputReport and InputReport. The outcome is read from state that outlives the calls, such as
 * deviceAttached, hidCaps, LastTransfer and LastAttachFailure, and from the logs of the platform
 * and the message boxes. Tests that loop over cases in one body therefore call ResetTransport and
 * install a new platform for each case.
 */
#include <cerrno>
#include <cstring>
#include <ostream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/transport_fixture.h"
#include "transport/permission_hint.h"

namespace tavlo::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

using Transport = TransportFixture;

// Keeps the order of sim.opens, so ElementsAre in the callers checks the order of the search and
// not just the set of paths. Opens that failed are listed as well.
std::vector<std::string> OpenedPaths(const sim::SimulatedPlatform& sim, hid::Access access) {
    std::vector<std::string> paths;
    for (const auto& open : sim.opens) {
        if (open.access == access) {
            paths.push_back(open.path);
        }
    }
    return paths;
}

TEST_F(Transport, NoDeviceFindsNothingOpensNothingShowsNothing) {
    EXPECT_FALSE(LocateDevice());
    EXPECT_FALSE(deviceAttached);
    EXPECT_THAT(sim.opens, IsEmpty());
    EXPECT_THAT(ui.boxes, IsEmpty());
}

// Vendor and product must both match, and the search ends at the first usable board: the devices
// behind it are not opened even for a query.
TEST_F(Transport, BoardThirdOfFiveIsOpenedAndTheRestLeftAlone) {
    sim.AddDevice("/dev/a", 0x046D, 0xC077);
    sim.AddDevice("/dev/b", 0x03EB, 0x2042);  // the board's maker, another product
    sim.AddBoard("/dev/board", 65, 65);
    sim.AddDevice("/dev/d", 0x1234, 0x5678);
    sim.AddBoard("/dev/second-board");

    EXPECT_TRUE(LocateDevice());
    EXPECT_TRUE(deviceAttached);
    EXPECT_THAT(OpenedPaths(sim, hid::Access::Query),
                ElementsAre("/dev/a", "/dev/b", "/dev/board"));
    EXPECT_THAT(OpenedPaths(sim, hid::Access::Write), ElementsAre("/dev/board"));
    EXPECT_THAT(OpenedPaths(sim, hid::Access::Read), ElementsAre("/dev/board"));
    // The board's own query handle is not among them: it stays open beside the write and read
    // handles until the device is closed.
    EXPECT_EQ(sim.closes, 2);  // the two query handles passed over
    EXPECT_EQ(hidCaps.InputReportByteLength, 65);
    EXPECT_EQ(hidCaps.OutputReportByteLength, 65);
    EXPECT_STREQ(AttachedDevicePath(), "/dev/board");
    EXPECT_THAT(ui.boxes, IsEmpty());
}

// One failing candidate must not end the search. The box names the call that failed. /dev/a is
// refused with EACCES, yet no permission hint follows, since its ids were never read and nothing
// tells that it is a board.
TEST_F(Transport, CandidatesThatCannotBeQueriedArePassedOverWithTheirBox) {
    sim.AddDevice("/dev/a", 1, 2).faults.queryOpenError = EACCES;
    sim.AddDevice("/dev/b", 1, 2).faults.attributesError = EIO;
    sim.AddBoard("/dev/board");

    EXPECT_TRUE(LocateDevice());
    EXPECT_THAT(ui.BoxTexts(), ElementsAre("CreateFile: Permission denied",
                                           "HidD_GetAttributes: Input/output error"));
    EXPECT_EQ(ui.boxes[0].caption, "tavlo");
    EXPECT_EQ(ui.boxes[0].icon, BoxIcon::Exclamation);
}

TEST_F(Transport, AnEnumerationFailureReadsAsAnEmptyList) {
    // With a board present, the false below can only come from the failed listing.
    sim.AddBoard();
    sim.listError = ENOENT;
    EXPECT_FALSE(LocateDevice());
    EXPECT_THAT(ui.boxes, IsEmpty());
}

// The expected text is the label followed at once by the system's "Operation not permitted"; a
// colon or blank added to the label fails here.
TEST_F(Transport, ReleasingTheListShowsItsOwnLabelWithoutASeparator) {
    sim.releaseError = EPERM;
    LocateDevice();
    EXPECT_THAT(ui.BoxTexts(), ElementsAre("SetupDiDestroyDeviceInfoListOperation not permitted"));
}

// A board whose node cannot be opened is not attached: nothing is sent, no
// time-out is waited, every handle is closed again, and the reason is kept.
TEST_F(Transport, AHandleThatCannotOpenLeavesTheBoardUnattached) {
    struct Case {
        const char* name;
        // 0 lets that open succeed.
        int writeError, readError;
        AttachRefusal refusal;
        int code;
    };
    // EWOULDBLOCK is what tells a board in use from one that cannot be opened; any other code here
    // is reported as CannotOpen, with the code kept.
    const Case cases[] = {
        {"WriteRefused", EACCES, 0, AttachRefusal::CannotOpen, EACCES},
        {"ReadRefused", 0, EIO, AttachRefusal::CannotOpen, EIO},
        {"HeldByAnotherProgram", EWOULDBLOCK, 0, AttachRefusal::InUse, EWOULDBLOCK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetTransport();
        // A platform of its own for each case, so that opens, closes and written reports start
        // from zero.
        sim::SimulatedPlatform fresh;
        InstallPlatform(&fresh);
        sim::SimDevice& board = fresh.AddBoard("/dev/board");
        board.faults.writeOpenError = c.writeError;
        board.faults.readOpenError = c.readError;

        EXPECT_FALSE(LocateDevice());
        EXPECT_FALSE(deviceAttached);
        EXPECT_EQ(LastAttachFailure().refusal, c.refusal);
        EXPECT_EQ(LastAttachFailure().code, c.code);
        EXPECT_EQ(LastAttachFailure().path, "/dev/board");
        EXPECT_STREQ(AttachedDevicePath(), "");
        OutputReport[1] = 0x73;
        ExchangeIfAttached();
        EXPECT_THAT(fresh.Written(), IsEmpty());
        EXPECT_EQ(fresh.timeoutsWaited, 0);
        // Two closes in the write cases as well: after the write open has failed, the read handle
        // is still opened and must be closed along with the query handle.
        EXPECT_EQ(fresh.closes, 2)
            << "a handle was left open (of query, write and read, one failed)";
        ResetTransport();
        // fresh is destroyed at the end of this pass, so the fixture's platform has to be back in
        // place before that.
        InstallPlatform(&sim);
    }
}

// Another program holds the board: told once per run in a box of its own; once
// the other program lets it go, the next search takes it.
TEST_F(Transport, ABoardHeldElsewhereIsToldOnceAndTakenWhenFree) {
    sim::SimDevice& board = sim.AddBoard("/dev/board");
    // Unlike other open errors, this one shows no CreateFile box: the French text below is the
    // only box after two searches.
    board.faults.writeOpenError = EWOULDBLOCK;
    EXPECT_FALSE(LocateDevice());
    EXPECT_FALSE(LocateDevice());
    EXPECT_THAT(ui.BoxTexts(),
                ElementsAre("L'interface KOTAR est utilisée par un autre programme : elle sera "
                            "prise dès que cet autre programme l'aura rendue."));
    board.faults.writeOpenError = 0;
    EXPECT_TRUE(LocateDevice());
    // A search that attaches a board clears the failure noted by the searches before it.
    EXPECT_EQ(LastAttachFailure().refusal, AttachRefusal::None);
    EXPECT_EQ(ui.boxes.size(), 1u);
}

TEST_F(Transport, SendWritesTheBoardsLengthWithReportIdZero) {
    sim.AddBoard("/dev/board", 9, 9);
    ASSERT_TRUE(LocateDevice());
    // The filler makes a wrong length or a cleared byte visible in the written report. Byte 0 is
    // filled too, so the 0 checked at the end proves that SendReport sets the report id in the
    // caller's buffer itself, not in a copy.
    std::memset(OutputReport, 0xEE, sizeof OutputReport);
    OutputReport[1] = 0x6F;
    SendReport(OutputReport);
    ASSERT_EQ(sim.Written().size(), 1u);
    EXPECT_THAT(sim.Written()[0], ElementsAre(0, 0x6F, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE));
    EXPECT_EQ(OutputReport[0], 0);
}

// OutputReport is not cleared between sends. The second command sets byte 1 alone, so the 1 stored
// in byte 2 for the first goes out again; a command that needs a 0 there must write it.
TEST_F(Transport, BytesACommandDoesNotWriteGoOutAsTheLastOneLeftThem) {
    sim.AddBoard("/dev/board", 9, 9);
    ASSERT_TRUE(LocateDevice());
    OutputReport[1] = 0x6F;
    OutputReport[2] = 1;
    SendReport(OutputReport);
    OutputReport[1] = 0x73;
    SendReport(OutputReport);
    EXPECT_THAT(sim.Written()[1], ElementsAre(0, 0x73, 1, 0, 0, 0, 0, 0, 0));
}

TEST_F(Transport, ReceiveFillsTheBufferWithTheReply) {
    sim::SimDevice& board = sim.AddBoard("/dev/board", 9, 9);
    // The reply is made of the id byte 0, one status byte from the script and the seven tail
    // bytes, which fills the board's 9.
    board.board->statusScript = {5};
    board.board->statusTail = {1, 2, 3, 4, 5, 6, 7};
    ASSERT_TRUE(LocateDevice());
    OutputReport[1] = 0x73;
    SendReport(OutputReport);
    ReceiveReport(InputReport);
    EXPECT_TRUE(deviceAttached);
    EXPECT_THAT(std::vector<uint8_t>(InputReport, InputReport + 9),
                ElementsAre(0, 5, 1, 2, 3, 4, 5, 6, 7));
}

TEST_F(Transport, ABoardThatNeverAnswersIsClosedAndKeepsThePreviousReply) {
    sim::SimDevice& board = sim.AddBoard("/dev/board", 9, 9);
    board.board->statusScript = {7};
    ASSERT_TRUE(LocateDevice());
    OutputReport[1] = 0x73;
    SendReport(OutputReport);
    ReceiveReport(InputReport);
    ASSERT_EQ(InputReport[1], 7);

    // From here on requests are still written but no reply comes.
    board.faults.silent = true;
    SendReport(OutputReport);
    // The marker shows that byte 0 is cleared even when the receive then times out, while byte 1
    // keeps the 7 of the earlier reply. A caller must therefore look at deviceAttached before it
    // uses the buffer.
    InputReport[0] = 0x55;
    ReceiveReport(InputReport);
    EXPECT_FALSE(deviceAttached);
    EXPECT_EQ(InputReport[0], 0);
    EXPECT_EQ(InputReport[1], 7);
    EXPECT_EQ(sim.closes, 3);  // query, read and write handles
    EXPECT_THAT(ui.boxes, IsEmpty());

    // Nothing reopens it: a later receive times out again and closes nothing more.
    ReceiveReport(InputReport);
    // One time-out for the receive that closed the board and one for the receive after it:
    // ReceiveReport still waits when nothing is attached, whereas ExchangeIfAttached does not.
    EXPECT_EQ(sim.timeoutsWaited, 2);
    EXPECT_EQ(sim.closes, 3);
    // Closing a device that is already closed is allowed and closes no handle twice.
    CloseDevice();
    EXPECT_EQ(sim.closes, 3);
}

// The board's replies name no request: a reply not read in its time must not
// answer the next request, nor shift every later one.
class StaleReplies : public Transport {
protected:
    sim::SimDevice& Board() {
        sim::SimDevice& board = sim.AddBoard("/dev/board", 9, 9);
        // Different statuses show which request a reply belongs to: 3 can only be the answer to
        // the third.
        board.board->statusScript = {1, 2, 3, 4, 5};
        return board;
    }
    // One status exchange; the status byte it got, or -1 when it failed.
    int Status() {
        OutputReport[1] = 0x73;
        ExchangeIfAttached();
        // A failed exchange detaches the board but leaves the old status in InputReport, so the
        // flag has to be checked first.
        return deviceAttached ? InputReport[1] : -1;
    }
};

TEST_F(StaleReplies, AReplyLateForOneRunIsDroppedWhenTheBoardIsOpenedAgain) {
    // Replies are counted from 0, so this holds back the answer to the first request.
    Board().faults.lateReplyAt = 0;
    ASSERT_TRUE(LocateDevice());
    EXPECT_EQ(Status(), -1);
    EXPECT_EQ(LastTransfer().end, TransferEnd::TimedOut);

    ASSERT_TRUE(LocateDevice());  // the next run; reply 1 came in the meantime
    // The waiting reply 1 is thrown away while the board is opened, before any request goes out;
    // otherwise the next status would be 1 instead of 2.
    EXPECT_EQ(DroppedReports(), 1);
    EXPECT_EQ(Status(), 2);
}

TEST_F(StaleReplies, AnExtraReplyShiftsNothing) {
    // The reply with index 1, status 2, comes twice.
    Board().faults.extraReplyAt = 1;
    ASSERT_TRUE(LocateDevice());
    EXPECT_EQ(Status(), 1);
    EXPECT_EQ(Status(), 2);  // and a second 2 behind it
    // The spare 2 is waiting when this request is made. If it were not dropped, this exchange
    // would return 2, the next one 3, and so on for the rest of the run.
    EXPECT_EQ(Status(), 3);
    EXPECT_EQ(Status(), 4);
    EXPECT_EQ(DroppedReports(), 1);
    EXPECT_EQ(LastTransfer().end, TransferEnd::Written);
}

TEST_F(StaleReplies, AShortReplyIsRefusedNotCompleted) {
    // Four bytes arrive where the board announced nine.
    Board().faults.shortReplyBytes = 4;
    ASSERT_TRUE(LocateDevice());
    // This byte lies beyond the four that arrive, so it shows whether the transport padded or
    // cleared the rest of the buffer.
    InputReport[5] = 0xEE;
    EXPECT_EQ(Status(), -1);
    EXPECT_EQ(LastTransfer().end, TransferEnd::BoardGone);
    EXPECT_EQ(LastTransfer().code, hid::kShortReportError);
    EXPECT_EQ(InputReport[5], 0xEE);
    // rfind from position 0 can match only at the start, so this checks that the text begins with
    // kShortReportText.
    EXPECT_EQ(sim.ErrorText(LastTransfer().code).rfind(hid::kShortReportText, 0), 0u);
}

TEST_F(Transport, ARefusedWriteShowsTheSystemTextWithoutItsLineBreakAndCloses) {
    sim::SimDevice& board = sim.AddBoard();
    // Writes are counted from 0: the first goes through, the second is refused and detaches the
    // board, and the third never reaches the platform. EACCES on a write brings no permission
    // hint; that belongs to a refused open.
    board.faults.failWriteAt = 1;
    board.faults.writeError = EACCES;
    ASSERT_TRUE(LocateDevice());
    OutputReport[1] = 0x6F;
    SendReport(OutputReport);
    SendReport(OutputReport);
    EXPECT_FALSE(deviceAttached);
    EXPECT_THAT(ui.BoxTexts(), ElementsAre("WriteFile: Permission denied"));
    SendReport(OutputReport);  // closed: nothing more is written
    EXPECT_EQ(sim.Written().size(), 1u);
}

TEST_F(Transport, ABoardThatVanishesFailsTheNextTransfer) {
    sim::SimDevice& board = sim.AddBoard();
    board.faults.vanishAtReport = 2;  // status request and reply go through, then it is gone
    ASSERT_TRUE(LocateDevice());
    OutputReport[1] = 0x73;
    SendReport(OutputReport);
    ReceiveReport(InputReport);
    EXPECT_TRUE(deviceAttached);
    SendReport(OutputReport);
    EXPECT_FALSE(deviceAttached);
    EXPECT_THAT(ui.BoxTexts(), ElementsAre("WriteFile: No such device"));
}

// What the transport records of a run of exchanges: the step that failed first,
// which closed the board; what follows on the closed board changes nothing.
struct TransferCase {
    const char* name;
    sim::Faults faults;
    // After the last step, end and code must equal these; the other steps of the run may not show.
    TransferRecord expected;
};
// gtest finds this overload through the argument's type, so it must stay in the namespace of
// TransferCase.
void PrintTo(const TransferCase& c, std::ostream* os) {
    *os << c.name;
}

// The index counts writes alone, from 0, so 1 is the second request.
sim::Faults WriteFailsAt(int index, int code) {
    sim::Faults faults;
    faults.failWriteAt = index;
    faults.writeError = code;
    return faults;
}
sim::Faults Silent() {
    sim::Faults faults;
    faults.silent = true;
    return faults;
}
// Counts reports in both directions from 0: 0 is the first request, 1 its reply, 2 the second
// request. VanishesAt(1) thus fails a read and VanishesAt(2) a write, which is why their expected
// ends differ.
sim::Faults VanishesAt(int report) {
    sim::Faults faults;
    faults.vanishAtReport = report;
    return faults;
}

class TransferRecordTest : public TransportFixture,
                           public ::testing::WithParamInterface<TransferCase> {};

TEST_P(TransferRecordTest, KeepsTheFirstStepThatFailed) {
    sim.AddBoard().faults = GetParam().faults;
    ASSERT_TRUE(LocateDevice());
    // Attaching a board is not a transfer and leaves the record at its initial value.
    EXPECT_EQ(LastTransfer(), TransferRecord{});
    OutputReport[1] = 0x73;
    // Three rounds reach past every fault in the table; once the board is closed, the remaining
    // rounds do nothing.
    for (int i = 0; i < 3; ++i) {
        ExchangeIfAttached();
    }
    // A send and a receive on whatever is left, as an operation's last steps.
    SendReport(OutputReport);
    // On a closed board this receive times out, and that must not replace the first failure:
    // WriteRefused still has to read Refused with EACCES. With the board still attached the record
    // stays Written, although the last step was a receive.
    ReceiveReport(InputReport);
    const TransferRecord record = LastTransfer();
    EXPECT_EQ(record.end, GetParam().expected.end);
    EXPECT_EQ(record.code, GetParam().expected.code);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TransferRecordTest,
    ::testing::Values(
        TransferCase{"EveryStepWent", {}, {TransferEnd::Written, 0}},
        TransferCase{"WriteRefused", WriteFailsAt(1, EACCES), {TransferEnd::Refused, EACCES}},
        TransferCase{"NoReply", Silent(), {TransferEnd::TimedOut, 0}},
        // The status request goes out, then the board is gone before its reply.
        TransferCase{"GoneBeforeTheReply", VanishesAt(1), {TransferEnd::BoardGone, ENODEV}},
        // A board whose write or read handle cannot be opened is not attached at
        // all (AHandleThatCannotOpenLeavesTheBoardUnattached): no transfer to record.
        TransferCase{"GoneBeforeAWrite", VanishesAt(2), {TransferEnd::Refused, ENODEV}}),
    [](const ::testing::TestParamInfo<TransferCase>& info) {
        return std::string(info.param.name);
    });

TEST_F(Transport, ABoardFoundAgainStartsAFreshRecord) {
    sim.AddBoard().faults.silent = true;
    ASSERT_TRUE(LocateDevice());
    ExchangeIfAttached();
    EXPECT_EQ(LastTransfer().end, TransferEnd::TimedOut);
    // The time-out closed the board, so this search opens it anew and must forget the TimedOut
    // record.
    ASSERT_TRUE(LocateDevice());
    EXPECT_EQ(LastTransfer(), TransferRecord{});
    ResetTransport();
    EXPECT_EQ(LastTransfer(), TransferRecord{});
}

TEST_F(Transport, ShowLastErrorWithCodeZeroShowsNothing) {
    std::vector<std::string> paths;
    sim.ListInterfaces(paths);  // leaves code 0
    // Only the label is passed in; the code comes from the platform's last call, so no other
    // platform call may slip in between a failure and its box.
    ShowLastError("CreateFile: ");
    EXPECT_THAT(ui.boxes, IsEmpty());
}

// The lengths are read through the query handle, so a board over 256 bytes is turned away before a
// write handle is asked for.
TEST_F(Transport, ABoardWithReportsLargerThanTheBuffersIsRefusedAndToldOnce) {
    sim.AddBoard("/dev/board", 300, 65);
    EXPECT_FALSE(LocateDevice());
    EXPECT_FALSE(LocateDevice());
    EXPECT_FALSE(deviceAttached);
    EXPECT_THAT(OpenedPaths(sim, hid::Access::Write), IsEmpty());
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_NE(ui.boxes[0].text.find("300"), std::string::npos);
}

// Boards the transport cannot talk to: each is closed again, never attached,
// and told once per run with what it announced.
struct UnusableBoardCase {
    const char* name;
    uint16_t input, output;
    // 0 lets the lengths be read; any other code makes that read fail.
    int descriptorError;
    const char* told;  // a piece of the refusal box's text
};

// A failing case prints as its name.
void PrintTo(const UnusableBoardCase& c, std::ostream* os) {
    *os << c.name;
}

class UnusableBoardTest : public TransportFixture,
                          public testing::WithParamInterface<UnusableBoardCase> {};

TEST_P(UnusableBoardTest, IsNotAttachedAndToldOncePerRun) {
    const UnusableBoardCase& c = GetParam();
    sim.AddBoard("/dev/board", c.input, c.output).faults.descriptorError = c.descriptorError;

    EXPECT_FALSE(LocateDevice());
    EXPECT_FALSE(LocateDevice());
    EXPECT_FALSE(deviceAttached);
    EXPECT_THAT(OpenedPaths(sim, hid::Access::Write), IsEmpty());
    EXPECT_THAT(OpenedPaths(sim, hid::Access::Read), IsEmpty());
    EXPECT_EQ(sim.closes, 2);  // the query handle, at each search
    EXPECT_STREQ(AttachedDevicePath(), "");

    // Only the refusal boxes are counted, picked out by a phrase they share; other boxes are not
    // judged here.
    std::vector<std::string> refusals;
    for (const std::string& text : ui.BoxTexts()) {
        if (text.find("n'est pas utilisée") != std::string::npos) {
            refusals.push_back(text);
        }
    }
    ASSERT_EQ(refusals.size(), 1u);
    EXPECT_THAT(refusals[0], testing::HasSubstr(c.told));
    EXPECT_THAT(refusals[0], testing::StartsWith("L'interface KOTAR "));
}

// A usable length lies between 2, the id byte and one data byte, and 256. The cases step just
// outside it, in one direction or both: 0, 1 and 257. The numbers in the text are input / output.
// CapabilitiesUnreadable has good lengths, so only the EIO can refuse it.
INSTANTIATE_TEST_SUITE_P(
    Boards, UnusableBoardTest,
    testing::Values(UnusableBoardCase{"NoLengths", 0, 0, 0, "de 0 / 0 octets, trop courts"},
                    UnusableBoardCase{"NoOutput", 65, 0, 0, "de 65 / 0 octets, trop courts"},
                    UnusableBoardCase{"OneByteInput", 1, 65, 0, "de 1 / 65 octets, trop courts"},
                    UnusableBoardCase{"OutputTooLong", 65, 257, 0,
                                      "de 65 / 257 octets, au-delà des 256"},
                    UnusableBoardCase{"CapabilitiesUnreadable", 65, 65, EIO,
                                      "ne fait pas connaître la longueur de ses rapports"}),
    [](const auto& info) { return std::string(info.param.name); });

// The two ends of the usable range; one byte less or more is refused in UnusableBoardTest.
TEST_F(Transport, SmallestAndLargestUsableReportsAreAttached) {
    for (const auto& [input, output] : {std::pair<uint16_t, uint16_t>{2, 2}, {256, 256}}) {
        ResetTransport();
        sim::SimulatedPlatform fresh;
        InstallPlatform(&fresh);
        fresh.AddBoard("/dev/board", input, output);
        EXPECT_TRUE(LocateDevice()) << input << "/" << output;
        InstallPlatform(&sim);
        ResetTransport();
    }
    EXPECT_THAT(ui.boxes, IsEmpty());
}

// A refused board cannot be used anyway: the search takes the next board.
TEST_F(Transport, ARefusedBoardIsPassedOverForTheNextBoard) {
    sim.AddBoard("/dev/oversize", 300, 65);
    sim.AddBoard("/dev/short", 65, 1);
    sim.AddBoard("/dev/board", 65, 65);
    sim.AddBoard("/dev/never-looked-at", 65, 65);

    EXPECT_TRUE(LocateDevice());
    EXPECT_STREQ(AttachedDevicePath(), "/dev/board");
    // The lengths must be those of the board taken, not the 300 or the 1 read from the boards
    // before it.
    EXPECT_EQ(hidCaps.InputReportByteLength, 65);
    EXPECT_EQ(hidCaps.OutputReportByteLength, 65);
    EXPECT_THAT(OpenedPaths(sim, hid::Access::Query),
                ElementsAre("/dev/oversize", "/dev/short", "/dev/board"));
    EXPECT_THAT(OpenedPaths(sim, hid::Access::Write), ElementsAre("/dev/board"));
    // Telling once per run does not silence the second refused board, which fails for another
    // reason than the first.
    EXPECT_EQ(ui.boxes.size(), 2u);
}

// The board is there but the system refuses its node to this user: the open's
// own box, then once per run what to do about it.
TEST_F(Transport, ANodeRefusedForPermissionIsExplainedOncePerRun) {
    struct Case {
        const char* name;
        int writeError, readError;
        // In the order shown: the write open, the read open, then the hint. The hint comes once
        // even when both opens are refused.
        std::vector<std::string> boxes;
    };
    // EACCES and EPERM both count as a lack of permission; EIO is shown as a plain error without
    // the hint.
    const Case cases[] = {
        {"WriteAndRead",
         EACCES,
         EACCES,
         {"CreateFile: Permission denied", "CreateFile (ReadHandle): Permission denied",
          PermissionHintFrench()}},
        {"ReadOnly",
         0,
         EPERM,
         {"CreateFile (ReadHandle): Operation not permitted", PermissionHintFrench()}},
        {"NotAPermissionError", EIO, 0, {"CreateFile: Input/output error"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The reset stands for a new run: without it the hint would count as already told and the
        // second case would not get one.
        ResetTransport();
        // Unlike the platform, the box list belongs to the fixture and is shared by the cases.
        ui.boxes.clear();
        sim::SimulatedPlatform fresh;
        InstallPlatform(&fresh);
        sim::SimDevice& board = fresh.AddBoard("/dev/board");
        board.faults.writeOpenError = c.writeError;
        board.faults.readOpenError = c.readError;

        EXPECT_FALSE(LocateDevice());
        EXPECT_EQ(ui.BoxTexts(), c.boxes);
        // A last box equal to the hint marks a case as a permission refusal, so the hint has to
        // stay last in its list.
        EXPECT_EQ(LastOpenRefusedForPermission(), c.boxes.back() == PermissionHintFrench());

        // Searched again in the same run, as the window does every 500 ms: the
        // refusal is still noted, and no box comes back.
        ui.boxes.clear();
        EXPECT_FALSE(LocateDevice());
        EXPECT_EQ(LastOpenRefusedForPermission(), c.boxes.back() == PermissionHintFrench());
        EXPECT_THAT(ui.boxes, IsEmpty());
        ResetTransport();
        InstallPlatform(&sim);
    }
}

// Both texts must name the rules file and mention SSH, so a change to one language cannot drop
// either.
TEST(PermissionHint, TellsWhatToDoInBothLanguages) {
    for (const char* hint : {PermissionHint(), PermissionHintFrench()}) {
        EXPECT_THAT(hint, testing::HasSubstr("packaging/70-kotar.rules"));
        EXPECT_THAT(hint, testing::HasSubstr("SSH"));
    }
}

TEST_F(Transport, ASecondSearchNeverStartsInsideTheFirstOnesBox) {
    sim.AddDevice("/dev/a", 1, 2).faults.queryOpenError = EACCES;
    sim.AddBoard("/dev/board");
    int nestedResults = 0;
    // The box for /dev/a opens while the search is still in its loop, and this callback tries to
    // search again from inside it. The inner call must return false without touching the platform;
    // if it searched, the query opens would exceed the two expected below, /dev/a and /dev/board.
    ui.onBox = [&](const BoxRequest&) { nestedResults += LocateDevice() ? 1 : 0; };
    EXPECT_TRUE(LocateDevice());
    EXPECT_EQ(nestedResults, 0);
    EXPECT_EQ(OpenedPaths(sim, hid::Access::Query).size(), 2u);
}

}  // namespace
}  // namespace tavlo::test
