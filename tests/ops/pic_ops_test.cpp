// The boot loader's operations against the simulated board, below any window:
// the bytes they put on the wire, their outcomes under faults, and the whole
// image, range and compare built on them.
#include "ops/pic_ops.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "base/stopwatch.h"
#include "sim/simulated_platform.h"
#include "support/transport_fixture.h"
#include "transport/unasked_report.h"

namespace tavlo::ops {
namespace {

constexpr const char* kBoardPath = "/dev/hidraw-sim0";

// Keeps what an operation logs and reports, and stops it on cue.
class RecordingHost : public Host {
public:
    void Log(const std::string& line) override { lines.push_back(line); }
    // Returns at once, so the waits an operation asks for cost the tests no time.
    void Pause(uint32_t) override {}
    // Records the call first, then decides: with stopAfter = 2 the first call sees size 1 and
    // answers true, the second sees 2 and answers false. A negative stopAfter lets the operation
    // run to its end.
    bool Progress(uint64_t done, uint64_t total) override {
        progress.emplace_back(done, total);
        return stopAfter < 0 || static_cast<int>(progress.size()) < stopAfter;
    }
    std::vector<std::string> lines;
    std::vector<std::pair<uint64_t, uint64_t>> progress;
    int stopAfter = -1;  // Progress answers false on this call (1-based)
};

// Cuts n down to the size of the report, so a report shorter than expected compares unequal
// instead of being read past its end.
std::vector<uint8_t> Prefix(const std::vector<uint8_t>& bytes, size_t n) {
    return {bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(std::min(n, bytes.size()))};
}

// Adds one simulated board with known memory and a clock that moves in fixed steps. The board is
// only plugged in, not opened: a test calls Attach itself, so it can first run without a board or
// set its faults after the search is over.
class PicOpsTest : public test::TransportFixture {
protected:
    void SetUp() override {
        TransportFixture::SetUp();
        ResetStopwatchFrequency();
        ui.clock.step = 250;  // every timed exchange lasts 250 us
        InstallStopwatchClock(&ui.clock);
        // Uses outputLength as it stands now. A derived fixture therefore sets it in its
        // constructor, which runs before SetUp; a change made in a test body would come too late.
        device = &sim.AddBoard(kBoardPath, 65, outputLength);
        board = device->board.get();
        board->jumper = sim::Jumper::Programming;
        for (uint32_t address = 0; address < 0x2000; ++address) {
            // Gives each program word its own 14-bit value, since multiplying by the odd 7 does
            // not repeat within 0x4000: address 0 holds 0x0001, address 1 holds 0x0008, 0x0010
            // holds 0x0071. A word taken from the wrong address therefore shows up as a
            // difference.
            board->memory.Write(address, static_cast<uint16_t>((address * 7 + 1) & 0x3FFF));
        }
        // The area above program memory gets values told by their last digit: 0x2000 holds 0x0100
        // and 0x2007 holds 0x0107. The compare and read tests below rely on these numbers.
        for (uint32_t address : {0x2000u, 0x2001u, 0x2002u, 0x2003u, 0x2007u}) {
            board->memory.Write(address, static_cast<uint16_t>(0x0100 + (address & 7)));
        }
    }
    void TearDown() override {
        // The stopwatch was handed the address of ui.clock in SetUp, so that pointer is taken back
        // before the base fixture is torn down.
        InstallStopwatchClock(nullptr);
        TransportFixture::TearDown();
    }
    void Attach() { ASSERT_TRUE(LocateDevice()); }
    std::vector<std::vector<uint8_t>> Written() const { return sim.Written(); }
    // Read commands on the wire, by address.
    std::vector<uint16_t> ReadAddresses() const {
        std::vector<uint16_t> addresses;
        for (const auto& report : Written()) {
            // Byte 0 is 0 in these reports and the command stands in byte 1, followed by the
            // address, low byte first. Use this only on traces without data reports: those have no
            // command byte, so one for address 0x0172 would also carry 0x72 here.
            if (report[1] == 0x72) {
                addresses.push_back(static_cast<uint16_t>(report[2] | report[3] << 8));
            }
        }
        return addresses;
    }

    uint16_t outputLength = 65;
    sim::SimDevice* device = nullptr;
    sim::Board* board = nullptr;
    RecordingHost host;
};

// ---------------------------------------------------------------------------
// One operation at a time: the reports it writes and how it ends.

const uint16_t kTwoWords[] = {0x1234, 0x2ABC};

// One row of the step table: a fault to set, one operation to run, and what must come of it. An
// entry in written is compared over its own length only, but the number of reports must match
// exactly. A report whose write was refused is not in the trace, so it is not listed.
struct StepCase {
    const char* name;
    std::function<void(PicOpsTest&, sim::SimDevice&)> fault;  // before the operation
    std::function<Result()> run;
    Outcome outcome;
    std::vector<std::vector<uint8_t>> written;  // first bytes of each report written
};
// GoogleTest finds this overload through the type's namespace and prints the case name in its
// messages, where it would otherwise dump the raw bytes of the struct.
void PrintTo(const StepCase& c, std::ostream* os) {
    *os << c.name;
}

void NoFault(PicOpsTest&, sim::SimDevice&) {}
// Drops the words it reads, as the step tests look only at the request and the outcome. The two
// address bytes differ, so a swapped byte order would show on the wire.
Result Read1234() {
    std::array<uint16_t, 4> words{};
    return ReadWords(0x1234, words);
}
// Sends two words in one record, which takes two writes, the header and then the data. The faults
// that refuse write 0 or write 1 pick between these.
Result ProgramTwo() {
    RecordReply reply;
    return ProgramRecord(0x0110, kTwoWords, 2, true, reply);
}

class PicOpStepTest : public PicOpsTest, public testing::WithParamInterface<StepCase> {};

TEST_P(PicOpStepTest, WritesItsReportsAndEnds) {
    const StepCase& c = GetParam();
    Attach();
    c.fault(*this, *device);

    const Result result = c.run();

    EXPECT_EQ(result.outcome, c.outcome) << OutcomeText(result.outcome);
    const auto written = Written();
    // Must stop the test on a mismatch, because the loop below indexes c.written by the position
    // in the trace.
    ASSERT_EQ(written.size(), c.written.size());
    for (size_t i = 0; i < written.size(); ++i) {
        // Reports go out at the full length of the board's output report, even when the command
        // fills only the first four bytes.
        EXPECT_EQ(written[i].size(), 65u);
        EXPECT_EQ(Prefix(written[i], c.written[i].size()), c.written[i]) << "report " << i;
    }
}

const std::vector<uint8_t> kRead0 = {0, 0x72, 0, 0};
const std::vector<uint8_t> kRead1234 = {0, 0x72, 0x34, 0x12};
// The count in byte 2 includes the address as one word, so two data words give 3. Byte 3 is 1
// where ProgramTwo passes true.
const std::vector<uint8_t> kHeaderTwo = {0, 0x52, 3, 1};
// A data report has no command byte: the address 0x0110 follows byte 0 directly, then 0x1234 and
// 0x2ABC, each low byte first.
const std::vector<uint8_t> kDataTwo = {0, 0x10, 0x01, 0x34, 0x12, 0xBC, 0x2A};

// The board still takes the reports, so they appear in the trace; only the reply is missing and
// the exchange ends by timing out.
void Silent(PicOpsTest&, sim::SimDevice& d) {
    d.faults.silent = true;
}
void FirstWriteRefused(PicOpsTest&, sim::SimDevice& d) {
    // failWriteAt counts writes from 0, so this hits the first report the operation sends.
    d.faults.failWriteAt = 0;
}
void SecondWriteRefused(PicOpsTest&, sim::SimDevice& d) {
    d.faults.failWriteAt = 1;
}
// The board was closed by an earlier failure.
void Detached(PicOpsTest&, sim::SimDevice&) {
    CloseDevice();
    deviceAttached = false;
}

INSTANTIATE_TEST_SUITE_P(
    Steps, PicOpStepTest,
    testing::Values(
        StepCase{"Preamble",
                 NoFault,
                 [] { return ReadPreamble(); },
                 Outcome::Done,
                 {kRead0, kRead0, kRead0}},
        StepCase{"PreambleSilent",
                 Silent,
                 [] { return ReadPreamble(); },
                 Outcome::TransferFailed,
                 {kRead0}},
        StepCase{"PreambleNoBoard", Detached, [] { return ReadPreamble(); }, Outcome::NoBoard, {}},
        StepCase{"ReadWords", NoFault, Read1234, Outcome::Done, {kRead1234}},
        StepCase{"ReadWordsSilent", Silent, Read1234, Outcome::TransferFailed, {kRead1234}},
        StepCase{"ReadWordsWriteRefused", FirstWriteRefused, Read1234, Outcome::TransferFailed, {}},
        StepCase{"ReadWordsNoBoard", Detached, Read1234, Outcome::NoBoard, {}},
        // The erase keeps bytes 2-3 as the read before it left them.
        StepCase{"EraseAfterRead",
                 NoFault,
                 [] {
                     Read1234();
                     return Erase();
                 },
                 Outcome::Done,
                 {kRead1234, {0, 0x77, 0x34, 0x12}}},
        StepCase{"EraseWriteRefused",
                 FirstWriteRefused,
                 [] { return Erase(); },
                 Outcome::TransferFailed,
                 {}},
        StepCase{"EraseNoBoard", Detached, [] { return Erase(); }, Outcome::NoBoard, {}},
        StepCase{"ProgramRecord", NoFault, ProgramTwo, Outcome::Done, {kHeaderTwo, kDataTwo}},
        StepCase{"ProgramRecordProtected",
                 [](PicOpsTest&, sim::SimDevice& d) { d.board->memory.Protect(0x0111, 0x0111); },
                 ProgramTwo,
                 Outcome::Refused,
                 {kHeaderTwo, kDataTwo}},
        StepCase{"ProgramRecordSilent",
                 Silent,
                 ProgramTwo,
                 Outcome::TransferFailed,
                 {kHeaderTwo, kDataTwo}},
        // A refused header closes the board: the data report is not sent.
        StepCase{"ProgramRecordHeaderRefused",
                 FirstWriteRefused,
                 ProgramTwo,
                 Outcome::TransferFailed,
                 {}},
        StepCase{"ProgramRecordDataRefused",
                 SecondWriteRefused,
                 ProgramTwo,
                 Outcome::TransferFailed,
                 {kHeaderTwo}},
        StepCase{"ProgramRecordNoBoard", Detached, ProgramTwo, Outcome::NoBoard, {}},
        // A 65-byte data report carries 31 words; 32 must not run past it.
        StepCase{"ProgramRecordTooLong",
                 NoFault,
                 [] {
                     // 32 words would need 3 + 2 * 32 = 67 bytes. The length is checked before the
                     // header goes out, so the trace stays empty and the board is not left waiting
                     // for data.
                     const std::vector<uint16_t> words(32, 0x0101);
                     RecordReply reply;
                     return ProgramRecord(0, words.data(), 32, false, reply);
                 },
                 Outcome::TransferFailed,
                 {}},
        StepCase{"ProgramRecordEmpty",
                 NoFault,
                 [] {
                     // A record without words is turned down before any write instead of passing
                     // as done. A count of 0 on the wire belongs to the end header, which has its
                     // own call.
                     RecordReply reply;
                     return ProgramRecord(0, kTwoWords, 0, false, reply);
                 },
                 Outcome::TransferFailed,
                 {}},
        StepCase{"EndHeader",
                 NoFault,
                 [] { return EndHeader(false); },
                 Outcome::Done,
                 {{0, 0x52, 0, 0}}},
        StepCase{"EndHeaderRefused",
                 FirstWriteRefused,
                 [] { return EndHeader(true); },
                 Outcome::TransferFailed,
                 {}}),
    [](const testing::TestParamInfo<StepCase>& info) { return std::string(info.param.name); });

TEST_F(PicOpsTest, ReadWordsGivesTheWordsAndTheTime) {
    Attach();
    std::array<uint16_t, 4> words{};
    // Four words from 0x1FFE run over the end of program memory into 0x2000 and 0x2001. ReadWords
    // sends the address it is given; keeping a read within one area is left to ReadRange and
    // CompareWords.
    const Result result = ReadWords(0x1FFE, words);
    ASSERT_TRUE(result.Ok());
    EXPECT_EQ(words, (std::array<uint16_t, 4>{board->memory.Read(0x1FFE),
                                              board->memory.Read(0x1FFF), 0x0100, 0x0101}));
    // A single exchange takes one step of the test clock, 250 us.
    EXPECT_EQ(result.micros, 250);
}

TEST_F(PicOpsTest, ProgramRecordRefusalCarriesTheStatus) {
    Attach();
    board->memory.Protect(0x0111, 0x0111);
    board->refusalStatus = 0x0100;  // nonzero only in its high byte
    RecordReply reply;
    const Result result = ProgramRecord(0x0110, kTwoWords, 2, false, reply);
    // The low byte of the status 0x0100 is 0, so code that looked at that byte alone would take
    // this refusal for a success. The whole status must reach both the result and the reply.
    EXPECT_EQ(result.outcome, Outcome::Refused);
    EXPECT_EQ(result.status, 0x0100);
    EXPECT_EQ(reply.status, 0x0100);
    EXPECT_EQ(reply.word3, 0x0110);  // the simulated loader echoes the address
}

// ---------------------------------------------------------------------------
// A whole image.

struct RecordOf {
    // Counted in words, not in the bytes a hex file uses.
    uint32_t wordAddress;
    std::vector<uint16_t> words;
    // The line of the record in its file, which a refusal hands back in Result.line.
    uint64_t line;
};
// Fills an image through Add, without any hex text to parse, so a test can pick addresses, words
// and line numbers freely.
HexImage ImageOf(const std::vector<RecordOf>& records) {
    HexImage image;
    for (const RecordOf& record : records) {
        image.Add(record.wordAddress, record.words, record.line);
    }
    return image;
}
// Consecutive values make a lost, repeated or shifted piece visible: WordRun(0x1000, 3) gives
// 0x1000, 0x1001, 0x1002.
std::vector<uint16_t> WordRun(uint16_t first, size_t n) {
    std::vector<uint16_t> words;
    for (size_t i = 0; i < n; ++i) {
        words.push_back(static_cast<uint16_t>(first + i));
    }
    return words;
}

class PicOpsShortReportTest : public PicOpsTest {
protected:
    PicOpsShortReportTest() { outputLength = 21; }  // (21 - 3) / 2 = 9 words a report
};

TEST_F(PicOpsShortReportTest, ProgramImageSplitsRecordsAndEndsWithTheEndHeader) {
    Attach();
    const HexImage image =
        ImageOf({{0x0100, WordRun(0x1000, 12), 1}, {0x0200, WordRun(0x2000, 2), 2}});

    // The 12 words at 0x0100 go as 9 and 3, the second piece starting at 0x0100 + 9 = 0x0109. The
    // record at 0x0200 starts a piece of its own, although the piece before it still had room.
    const Result result = ProgramImage(image, false, host);

    EXPECT_EQ(result.outcome, Outcome::Done);
    // Three pieces are timed at 250 us each. The end header adds nothing to the sum.
    EXPECT_EQ(result.micros, 3 * 250);
    // Three pieces of a header and a data report make six writes, and the end header is the
    // seventh.
    ASSERT_EQ(Written().size(), 7u);
    EXPECT_EQ(board->programmed.size(), 3u);
    EXPECT_EQ(board->programmed[1].address, 0x0109);
    EXPECT_EQ(board->endHeaders, 1u);
    // One line per piece: the time of its exchange, then its address twice and its word count
    // twice, in four hex digits.
    EXPECT_EQ(host.lines,
              (std::vector<std::string>{"250 0100 0100 0009 0009", "250 0109 0109 0003 0003",
                                        "250 0200 0200 0002 0002"}));
    // Progress counts words over the whole image, not records or pieces, and is called once after
    // each piece: 9, 9 + 3, 12 + 2 of 14.
    EXPECT_EQ(host.progress,
              (std::vector<std::pair<uint64_t, uint64_t>>{{9, 14}, {12, 14}, {14, 14}}));
    for (uint16_t i = 0; i < 12; ++i) {
        ASSERT_EQ(board->memory.Read(0x0100u + i), 0x1000 + i);
    }
}

// A data report of 21 bytes carries (21 - 3) / 2 = 9 words; a 65-byte one 31. A
// record longer than that goes in pieces, each a report of the board's length.
struct SplitCase {
    const char* name;
    uint16_t outputLength;
    uint16_t recordWords;
    std::vector<std::string> lines;  // one per piece
    std::vector<uint8_t> headers;    // the headers' word counts, the end header's 0 last
    std::vector<uint16_t> dataAddresses;
};
void PrintTo(const SplitCase& c, std::ostream* os) {
    *os << c.name;
}

class PicOpsSplitTest : public PicOpsTest, public testing::WithParamInterface<SplitCase> {
protected:
    // GoogleTest sets the parameter before it builds the fixture, so GetParam can be used here, in
    // time for SetUp to add the board with this length.
    PicOpsSplitTest() { outputLength = GetParam().outputLength; }
};

TEST_P(PicOpsSplitTest, LongRecordGoesInPieces) {
    const SplitCase& c = GetParam();
    Attach();
    const std::vector<uint16_t> words = WordRun(0x1000, c.recordWords);

    const Result result = ProgramImage(ImageOf({{0x0020, words, 1}}), true, host);

    EXPECT_EQ(result.outcome, Outcome::Done);
    EXPECT_EQ(host.lines, c.lines);
    EXPECT_EQ(board->endHeaders, 1u);
    std::vector<uint8_t> headers;
    std::vector<uint16_t> dataAddresses;
    const auto written = Written();
    // Walks the trace in pairs. For 16 words in 21-byte reports it meets header 10, data 0x0020,
    // header 8, data 0x0029 and header 0, which gives the counts {10, 8, 0}.
    for (size_t i = 0; i < written.size(); ++i) {
        ASSERT_EQ(written[i][1], 0x52) << "report " << i;  // each piece: a header, then its data
        headers.push_back(written[i][2]);
        // A nonzero count means that a data report follows, so i steps onto it here and the loop's
        // own step moves on to the next header. The end header has count 0 and nothing after it;
        // the bound guards against a trace that stops after a header.
        if (written[i][2] != 0 && ++i < written.size()) {
            // Without a command byte the address sits in bytes 1 and 2, one place earlier than in
            // a read command.
            dataAddresses.push_back(static_cast<uint16_t>(written[i][1] | written[i][2] << 8));
        }
    }
    EXPECT_EQ(headers, c.headers);
    EXPECT_EQ(dataAddresses, c.dataAddresses);
    for (uint16_t i = 0; i < c.recordWords; ++i) {
        ASSERT_EQ(board->memory.Read(0x0020u + i), words[i]) << i;
    }
    // Holds for headers, data and the end header alike: a short last piece is still sent at the
    // board's full report length.
    for (const auto& report : Written()) {
        EXPECT_EQ(report.size(), c.outputLength);
    }
}

// The record lengths lie at and above the limit of each board. 32 words on a 65-byte report go as
// 31 and 1, the second piece at 0x0020 + 0x1F = 0x003F, and the headers count 31 + 1 = 32 and 1 +
// 1 = 2.
INSTANTIATE_TEST_SUITE_P(
    Boards, PicOpsSplitTest,
    testing::Values(
        SplitCase{"Report21Record16",
                  21,
                  16,
                  {"250 0020 0020 0009 0009", "250 0029 0029 0007 0007"},
                  {10, 8, 0},
                  {0x0020, 0x0029}},
        SplitCase{"Report21Record9", 21, 9, {"250 0020 0020 0009 0009"}, {10, 0}, {0x0020}},
        SplitCase{"Report65Record32",
                  65,
                  32,
                  {"250 0020 0020 001f 001f", "250 003f 003f 0001 0001"},
                  {32, 2, 0},
                  {0x0020, 0x003F}},
        SplitCase{"Report65Record31", 65, 31, {"250 0020 0020 001f 001f"}, {32, 0}, {0x0020}}),
    [](const testing::TestParamInfo<SplitCase>& info) { return std::string(info.param.name); });

struct ImageCase {
    const char* name;
    std::function<void(PicOpsTest&, sim::SimDevice&)> fault;
    int stopAfter;
    Outcome outcome;
    // Lines logged, one for each piece tried. The piece that fails is logged too, so a refusal of
    // the second record gives 2.
    size_t logLines;
    // End headers the board took. Expected to be 1 only when all went well: after a failure or a
    // cancel the run is left without one.
    uint32_t endHeaders;
};
void PrintTo(const ImageCase& c, std::ostream* os) {
    *os << c.name;
}

class PicOpsImageTest : public PicOpsTest, public testing::WithParamInterface<ImageCase> {};

// Three records of 2 words: writes 0-1, 2-3, 4-5, then the end header is write 6.
TEST_P(PicOpsImageTest, StopsAtTheFirstFailureAndSaysWhy) {
    const ImageCase& c = GetParam();
    Attach();
    c.fault(*this, *device);
    host.stopAfter = c.stopAfter;
    const HexImage image = ImageOf({{0x0000, WordRun(0x0100, 2), 1},
                                    {0x0010, WordRun(0x0200, 2), 2},
                                    {0x0020, WordRun(0x0300, 2), 3}});

    const Result result = ProgramImage(image, true, host);

    EXPECT_EQ(result.outcome, c.outcome) << OutcomeText(result.outcome);
    // A missing board also leaves one line, from the first piece that was tried.
    EXPECT_EQ(host.lines.size(), c.logLines);
    EXPECT_EQ(board->endHeaders, c.endHeaders);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, PicOpsImageTest,
    testing::Values(ImageCase{"AllAccepted", NoFault, -1, Outcome::Done, 3, 1},
                    ImageCase{"SecondRecordRefused",
                              [](PicOpsTest&, sim::SimDevice& d) {
                                  // Protects only the second word of the record at 0x0010, which
                                  // is enough for the loader to refuse the record as a whole.
                                  d.board->memory.Protect(0x0011, 0x0011);
                              },
                              -1, Outcome::Refused, 2, 0},
                    ImageCase{"SilentFromTheStart", Silent, -1, Outcome::TransferFailed, 1, 0},
                    ImageCase{"SecondDataReportRefused",
                              [](PicOpsTest&, sim::SimDevice& d) { d.faults.failWriteAt = 3; }, -1,
                              Outcome::TransferFailed, 2, 0},
                    // Every record went in, but the run did not end: not a success.
                    ImageCase{"EndHeaderRefused",
                              [](PicOpsTest&, sim::SimDevice& d) { d.faults.failWriteAt = 6; }, -1,
                              Outcome::TransferFailed, 3, 0},
                    ImageCase{"BoardGoneAtEndHeader",
                              [](PicOpsTest&, sim::SimDevice& d) { d.faults.vanishAtReport = 9; },
                              -1, Outcome::TransferFailed, 3, 0},
                    ImageCase{"NoBoard", Detached, -1, Outcome::NoBoard, 1, 0},
                    ImageCase{"CancelledAfterFirstRecord", NoFault, 1, Outcome::Cancelled, 1, 0}),
    [](const testing::TestParamInfo<ImageCase>& info) { return std::string(info.param.name); });

// The boot loader refuses a piece: the result names its word address and the
// file line of its record, for the operator to find it.
TEST_F(PicOpsShortReportTest, ARefusalNamesThePieceAddressAndItsLine) {
    Attach();
    // The protected word lies inside the second piece, which covers 0x0109 to 0x010B. The result
    // must name the start of that piece, not the protected word and not the record's own 0x0100.
    board->memory.Protect(0x010A, 0x010A);
    const HexImage image =
        ImageOf({{0x0000, WordRun(0x1000, 2), 4}, {0x0100, WordRun(0x2000, 12), 7}});

    const Result result = ProgramImage(image, false, host);

    EXPECT_EQ(result.outcome, Outcome::Refused);
    EXPECT_EQ(result.address, 0x0109u);  // the second piece of the line-7 record
    EXPECT_EQ(result.line, 7u);
}

// Reports too short for a command: nothing is sent and the outcome says why,
// where the words would otherwise be read as zeros or a cut command sent.
struct ShortCase {
    const char* name;
    uint16_t input, output;
    bool read, program;  // whether each fits
};
void PrintTo(const ShortCase& c, std::ostream* os) {
    *os << c.name;
}
// Builds on the transport fixture directly, because each case needs its own input length as well
// as its output length when the board is added.
class PicOpsReportLengthTest : public test::TransportFixture,
                               public testing::WithParamInterface<ShortCase> {};

TEST_P(PicOpsReportLengthTest, TooShortSendsNothing) {
    const ShortCase& c = GetParam();
    sim.AddBoard(kBoardPath, c.input, c.output).board->jumper = sim::Jumper::Programming;
    ASSERT_TRUE(LocateDevice());
    QuietHost quiet;
    std::vector<uint16_t> words;
    const Result preamble = ReadPreamble();
    const Result range = ReadRange(0, 8, words, quiet);
    std::vector<WordDifference> differences;
    // A compare that finds differences still ends as Done, so the outcome here does not depend on
    // what the board holds at address 0.
    const Result compare = CompareWords({{0, 1}}, differences, quiet);
    const Outcome readOutcome = c.read ? Outcome::Done : Outcome::ReportsTooShort;
    EXPECT_EQ(preamble.outcome, readOutcome);
    EXPECT_EQ(range.outcome, readOutcome);
    EXPECT_EQ(compare.outcome, readOutcome);
    if (!c.read) {
        EXPECT_TRUE(sim.Written().empty());
        EXPECT_TRUE(words.empty());
    }
    // Clears the reports of the reads above, so that the check on the trace below sees only what
    // ProgramImage sends.
    sim.ClearTrace();
    const Result program = ProgramImage(ImageOf({{0, WordRun(1, 1), 1}}), false, quiet);
    EXPECT_EQ(program.outcome, c.program ? Outcome::Done : Outcome::ReportsTooShort);
    if (!c.program) {
        EXPECT_TRUE(sim.Written().empty());
    }
}

// A read command needs 4 output bytes and its reply 9 input bytes, for four words of 2 bytes and
// one byte more. Programming needs 3 + 2 = 5 output bytes to carry a single word, so an output
// length of 4 can read but not program. Its reply is shorter than a read's: 8 input bytes are
// enough for it, 2 are not.
INSTANTIATE_TEST_SUITE_P(Lengths, PicOpsReportLengthTest,
                         testing::Values(ShortCase{"Usual", 65, 65, true, true},
                                         ShortCase{"ShortestForBoth", 9, 5, true, true},
                                         ShortCase{"InputOfEight", 8, 65, false, true},
                                         ShortCase{"OutputOfThree", 65, 3, false, false},
                                         ShortCase{"OutputOfFourCarriesNoWord", 65, 4, true, false},
                                         ShortCase{"ReplyWithoutStatus", 2, 65, false, false}),
                         [](const testing::TestParamInfo<ShortCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(PicOpsTest, EmptyImageSendsOnlyTheEndHeader) {
    Attach();
    EXPECT_EQ(ProgramImage(HexImage{}, false, host).outcome, Outcome::Done);
    ASSERT_EQ(Written().size(), 1u);
    EXPECT_EQ(Prefix(Written()[0], 4), (std::vector<uint8_t>{0, 0x52, 0, 0}));

    // With nothing to program, the missing board must still be reported: an empty image is no
    // reason to answer Done.
    CloseDevice();
    deviceAttached = false;
    EXPECT_EQ(ProgramImage(HexImage{}, false, host).outcome, Outcome::NoBoard);
}

// ---------------------------------------------------------------------------
// Ranges and compares.

// A failed operation says how its transfer failed, also when it is built on
// others (the image, the range, the compare stop at the first failed step).
struct TransferCase {
    const char* name;
    std::function<void(PicOpsTest&, sim::SimDevice&)> fault;
    std::function<Result()> run;
    // An empty {} is the record of a transfer that went through, with end equal to Written.
    TransferRecord expected;
};
void PrintTo(const TransferCase& c, std::ostream* os) {
    *os << c.name;
}

class PicOpsTransferTest : public PicOpsTest, public testing::WithParamInterface<TransferCase> {};

TEST_P(PicOpsTransferTest, ResultTellsHowTheTransferFailed) {
    const TransferCase& c = GetParam();
    Attach();
    c.fault(*this, *device);
    const Result result = c.run();
    // The table has no column for the outcome, as it follows from the transfer: Written goes with
    // Done, any other end with TransferFailed.
    EXPECT_EQ(result.outcome,
              c.expected.end == TransferEnd::Written ? Outcome::Done : Outcome::TransferFailed)
        << OutcomeText(result.outcome);
    EXPECT_EQ(result.transfer.end, c.expected.end);
    EXPECT_EQ(result.transfer.code, c.expected.code);
}

// Three records of one piece each, so write and report numbers are the same as in the image cases
// above.
Result ProgramThree() {
    QuietHost quiet;
    return ProgramImage(ImageOf({{0x0000, WordRun(0x0100, 2), 1},
                                 {0x0010, WordRun(0x0200, 2), 2},
                                 {0x0020, WordRun(0x0300, 2), 3}}),
                        true, quiet);
}
// Sixteen words take four reads, which leaves requests after the reply that a fault doubles.
Result ReadSixteen() {
    QuietHost quiet;
    std::vector<uint16_t> words;
    return ReadRange(0, 16, words, quiet);
}
// The two addresses are too far apart to share a read of four words, so this makes two requests.
Result CompareTwo() {
    QuietHost quiet;
    std::vector<WordDifference> differences;
    return CompareWords({{0x0000, 0x0100}, {0x0010, 0x0200}}, differences, quiet);
}

// The moment the board goes decides the end. At report 9 the end header cannot be written, which
// is Refused with ENODEV; at report 2 the first record's reply is being waited for, which is
// BoardGone. With reply 1 doubled in a range, the third read takes the copy, the fourth takes the
// third's reply, and the fourth's own is left over to give the shift away.
INSTANTIATE_TEST_SUITE_P(
    Transfers, PicOpsTransferTest,
    testing::Values(
        TransferCase{"ReadWordsDone", NoFault, Read1234, {}},
        TransferCase{"ReadWordsNoReply", Silent, Read1234, {TransferEnd::TimedOut, 0}},
        TransferCase{"EraseRefused",
                     [](PicOpsTest&, sim::SimDevice& d) {
                         d.faults.failWriteAt = 0;
                         // The system's error code must reach the result unchanged. Rows that
                         // leave writeError alone expect EIO instead.
                         d.faults.writeError = EACCES;
                     },
                     [] { return Erase(); },
                     {TransferEnd::Refused, EACCES}},
        TransferCase{"ImageDataReportRefused",
                     [](PicOpsTest&, sim::SimDevice& d) { d.faults.failWriteAt = 3; },
                     ProgramThree,
                     {TransferEnd::Refused, EIO}},
        TransferCase{"ImageBoardGoneAtEndHeader",
                     [](PicOpsTest&, sim::SimDevice& d) { d.faults.vanishAtReport = 9; },
                     ProgramThree,
                     {TransferEnd::Refused, ENODEV}},
        TransferCase{"ImageGoneBeforeAReply",
                     [](PicOpsTest&, sim::SimDevice& d) { d.faults.vanishAtReport = 2; },
                     ProgramThree,
                     {TransferEnd::BoardGone, ENODEV}},
        TransferCase{"RangeNoReply", Silent, ReadSixteen, {TransferEnd::TimedOut, 0}},
        TransferCase{"CompareNoReply", Silent, CompareTwo, {TransferEnd::TimedOut, 0}},
        // A reply sent twice that the reader took before the board caught up:
        // nothing is waiting before any request, and the last reply is left.
        TransferCase{"RangeRepliesShiftedByOneSentTwice",
                     [](PicOpsTest&, sim::SimDevice& d) { d.faults.laggingExtraReplyAt = 1; },
                     ReadSixteen,
                     {TransferEnd::BoardGone, hid::kUnaskedReportError}},
        TransferCase{"CompareRepliesShiftedByOneSentTwice",
                     [](PicOpsTest&, sim::SimDevice& d) { d.faults.laggingExtraReplyAt = 0; },
                     CompareTwo,
                     {TransferEnd::BoardGone, hid::kUnaskedReportError}}),
    [](const testing::TestParamInfo<TransferCase>& info) { return std::string(info.param.name); });

TEST_F(PicOpsTest, ReadRangeOfTheWholeMemory) {
    Attach();
    std::vector<uint16_t> words;

    const Result result = ReadRange(0x0000, 0x2008, words, host);

    ASSERT_EQ(result.outcome, Outcome::Done);
    // 0x2008 is 8200 words, and at four words a read that makes 2050 reads.
    EXPECT_EQ(board->reads, 2050u);
    ASSERT_EQ(words.size(), 0x2008u);
    for (uint32_t address = 0; address < 0x2008; ++address) {
        ASSERT_EQ(words[address], board->memory.Read(address)) << std::hex << address;
    }
    ASSERT_EQ(host.progress.size(), 2050u);
    EXPECT_EQ(host.progress.back(), (std::pair<uint64_t, uint64_t>{0x2008, 0x2008}));
    // The result carries the sum of the times of its reads, not the time of the last one.
    EXPECT_EQ(result.micros, 2050 * 250);
}

struct RangeCase {
    const char* name;
    uint32_t first, count;
    std::vector<uint16_t> reads;  // addresses on the wire
    // Words expected back, which is less than count when the range runs past the last address.
    size_t words;
};
void PrintTo(const RangeCase& c, std::ostream* os) {
    *os << c.name;
}

class PicOpsRangeTest : public PicOpsTest, public testing::WithParamInterface<RangeCase> {};

TEST_P(PicOpsRangeTest, ReadsInFoursWithinOneArea) {
    const RangeCase& c = GetParam();
    Attach();
    std::vector<uint16_t> words;
    // A range cut off at the end of the address space is still Done, so a caller has to look at
    // the size of words to learn how much it got.
    EXPECT_EQ(ReadRange(c.first, c.count, words, host).outcome, Outcome::Done);
    EXPECT_EQ(ReadAddresses(), c.reads);
    ASSERT_EQ(words.size(), c.words);
    for (size_t i = 0; i < words.size(); ++i) {
        EXPECT_EQ(words[i], board->memory.Read(c.first + static_cast<uint32_t>(i))) << i;
    }
}

// Each read fetches four words, but only those asked for are kept: six words from 0x0005 take
// reads at 0x0005 and 0x0009, and two words of the second are dropped. From 0x1FFE two words are
// kept, and the walk goes on at 0x2000 instead of 0x2002.
INSTANTIATE_TEST_SUITE_P(
    Ranges, PicOpsRangeTest,
    testing::Values(RangeCase{"Unaligned", 0x0005, 6, {0x0005, 0x0009}, 6},
                    // A read never straddles the end of program memory.
                    RangeCase{"AcrossConfigBase", 0x1FFE, 4, {0x1FFE, 0x2000}, 4},
                    RangeCase{"IdAndConfiguration", 0x2000, 8, {0x2000, 0x2004}, 8},
                    // Past 0xFFFF the walk would come back to program memory: it stops there.
                    RangeCase{"StopsAtEndOfAddressRange", 0xFFF8, 16, {0xFFF8, 0xFFFC}, 8},
                    RangeCase{"Empty", 0x0100, 0, {}, 0}),
    [](const testing::TestParamInfo<RangeCase>& info) { return std::string(info.param.name); });

TEST_F(PicOpsTest, ReadRangeKeepsWhatWasReadBeforeAFailure) {
    Attach();
    device->faults.vanishAtReport = 4;  // the third read's write
    std::vector<uint16_t> words;
    EXPECT_EQ(ReadRange(0, 16, words, host).outcome, Outcome::TransferFailed);
    // Reports 0 to 3 are two complete reads, and their 2 * 4 words stay in the vector.
    EXPECT_EQ(words.size(), 8u);

    // The failure closed the board, so without a new Attach the next call finds none.
    EXPECT_EQ(ReadRange(0, 16, words, host).outcome, Outcome::NoBoard);
}

TEST_F(PicOpsTest, ShiftedRepliesKeepNoWordAndNoDifference) {
    Attach();
    device->faults.laggingExtraReplyAt = 1;
    std::vector<uint16_t> words;
    EXPECT_EQ(ReadRange(0, 16, words, host).outcome, Outcome::TransferFailed);
    // After a shift no word can be tied to its address, so even the words read before it are given
    // up, unlike after a plain failure.
    EXPECT_TRUE(words.empty());

    // The failed range closed the board, so it has to be found again before the compare.
    Attach();
    // Replies are numbered over the whole life of the device, not from the last Attach. The next
    // one to come therefore has the number repliesMade.
    device->faults.laggingExtraReplyAt = device->repliesMade;
    std::vector<WordDifference> differences;
    // The second read takes the first's reply again: 0x0010 would seem to differ.
    const std::vector<HexWord> expected = {{0x0000, board->memory.Read(0)},
                                           {0x0010, board->memory.Read(0x0010)}};
    EXPECT_EQ(CompareWords(expected, differences, host).outcome, Outcome::TransferFailed);
    // Both expected words match the memory, 0x0001 and 0x0071. The repeated reply would show
    // 0x0001 at 0x0010, so an entry here would report a fault the board does not have.
    EXPECT_TRUE(differences.empty());
}

TEST_F(PicOpsTest, ReadRangeCancelled) {
    Attach();
    host.stopAfter = 2;
    std::vector<uint16_t> words;
    EXPECT_EQ(ReadRange(0, 16, words, host).outcome, Outcome::Cancelled);
    // Progress is asked after each read, and the words of the read it answers false on are kept: 2
    // * 4 = 8, with no third request.
    EXPECT_EQ(words.size(), 8u);
    EXPECT_EQ(board->reads, 2u);
}

TEST_F(PicOpsTest, CompareWordsFindsChangedWordsInFewReads) {
    Attach();
    // Out of order on purpose; 0x0003 and 0x2007 differ from the memory.
    std::vector<HexWord> expected = {{0x2007, 0x0000},
                                     {0x0000, board->memory.Read(0)},
                                     {0x0003, 0x1111},
                                     {0x0005, board->memory.Read(5)},
                                     {0x1FFE, board->memory.Read(0x1FFE)},
                                     {0x2000, 0x0100},
                                     {0x2001, 0x0101}};
    std::vector<WordDifference> differences;

    // The words are taken in address order. The read at 0x0000 reaches 0x0003, so 0x0005 starts a
    // new one; 0x2000 and 0x2001 share a read, while 0x2007 is out of its reach.
    const Result result = CompareWords(expected, differences, host);

    ASSERT_EQ(result.outcome, Outcome::Done);
    // 0x0000 and 0x0003 share a read; 0x1FFE is read from 0x1FFC, never across 0x2000.
    EXPECT_EQ(ReadAddresses(), (std::vector<uint16_t>{0x0000, 0x0005, 0x1FFC, 0x2000, 0x2007}));
    // Differences come in address order too, although 0x2007 was given first.
    ASSERT_EQ(differences.size(), 2u);
    EXPECT_EQ(differences[0].address, 0x0003u);
    EXPECT_EQ(differences[0].expected, 0x1111);
    EXPECT_EQ(differences[0].actual, board->memory.Read(3));
    EXPECT_EQ(differences[1].address, 0x2007u);
    EXPECT_EQ(differences[1].actual, 0x0107);
    // Counts the seven expected words, not the 5 * 4 = 20 that came over the wire.
    EXPECT_EQ(host.progress.back(), (std::pair<uint64_t, uint64_t>{7, 7}));
}

TEST_F(PicOpsTest, CompareWordsAfterProgramming) {
    Attach();
    const HexImage image = ImageOf({{0x0040, WordRun(0x0A00, 10), 1}});
    ASSERT_TRUE(ProgramImage(image, false, host).Ok());
    // Writes to the simulated memory directly, without the loader, so nothing appears on the wire
    // and only a new read can find it.
    board->memory.Write(0x0045, 0x0000);  // one word changes behind our back
    std::vector<WordDifference> differences;

    ASSERT_TRUE(CompareWords(HexImageWords(image), differences, host).Ok());

    ASSERT_EQ(differences.size(), 1u);
    EXPECT_EQ(differences[0].address, 0x0045u);
    // The image holds 0x0A00 at 0x0040, so five words on it expects 0x0A00 + 5.
    EXPECT_EQ(differences[0].expected, 0x0A05);
    EXPECT_EQ(differences[0].actual, 0x0000);
}

TEST_F(PicOpsTest, CompareWordsLooksAtTheFourteenBitsAWordHolds) {
    Attach();
    // The two upper bits of a file's word never reach the PIC.
    const HexImage image = ImageOf({{0x0010, {0xC123, 0xFFFF, 0x4000}, 1}});
    ASSERT_TRUE(ProgramImage(image, false, host).Ok());
    std::vector<WordDifference> differences;

    ASSERT_TRUE(CompareWords(HexImageWords(image), differences, host).Ok());
    // In 14 bits the file's words become 0x0123, 0x3FFF and 0x0000. Comparing all sixteen bits
    // would report each of the three, right after programming them without error.
    EXPECT_TRUE(differences.empty());

    // Differs from the 0x3FFF programmed there in the lowest bit only.
    board->memory.Write(0x0011, 0x3FFE);  // a bit the PIC does hold
    ASSERT_TRUE(CompareWords(HexImageWords(image), differences, host).Ok());
    ASSERT_EQ(differences.size(), 1u);
    EXPECT_EQ(differences[0].address, 0x0011u);
}

TEST_F(PicOpsTest, CompareWordsFailures) {
    std::vector<WordDifference> differences;
    const std::vector<HexWord> expected = {{0x0000, 0}, {0x0100, 0}};
    // Runs before Attach on purpose: with no board open yet, the compare must say so.
    EXPECT_EQ(CompareWords(expected, differences, host).outcome, Outcome::NoBoard);

    Attach();
    device->faults.silent = true;
    EXPECT_EQ(CompareWords(expected, differences, host).outcome, Outcome::TransferFailed);
    // The board counts the request although it does not answer. The word at 0x0100 would need a
    // second read, which is not sent once the first has failed.
    EXPECT_EQ(board->reads, 1u);
}

}  // namespace
}  // namespace tavlo::ops
