/*
 * Checks the byte layouts and small calculations used for the machine's reports. The packing
 * functions write into a buffer owned by the caller and leave byte 0, the report id, untouched;
 * the status value and the version text are likewise taken from byte 1 on. Other tests cover the
 * reversed motor mask, the number of reports a step count needs, the printed status bytes and the
 * pause between polls. They all work on plain bytes and numbers, so no device is involved.
 */
#include "machine/machine_reports.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

namespace tavlo {
namespace {

// Every layout writes only the bytes it names: the rest keep the 0xEE filler.
struct PackCase {
    const char* name;
    // A plain function pointer is enough because the lambdas in the table capture nothing; one
    // with a capture would not convert.
    void (*pack)(uint8_t* report);
    std::vector<uint8_t> first8;  // bytes 0 to 7 afterwards
};
// GoogleTest finds this through the argument's namespace, so it must stay beside PackCase. Without
// it, a failure would print the struct as raw bytes.
void PrintTo(const PackCase& c, std::ostream* os) {
    *os << c.name;
}

class MachineReportPackTest : public testing::TestWithParam<PackCase> {};

TEST_P(MachineReportPackTest, WritesOnlyItsBytes) {
    // Twice the eight bytes that the longest layout here covers, so a write past the end changes
    // filler in the upper half instead of other memory.
    uint8_t report[16];
    std::fill(std::begin(report), std::end(report), 0xEE);
    GetParam().pack(report);
    EXPECT_EQ(std::vector<uint8_t>(report, report + 8), GetParam().first8);
    EXPECT_TRUE(std::all_of(report + 8, std::end(report), [](uint8_t b) { return b == 0xEE; }));
}

// Values wider than a byte are cut: 0x1234 is sent as 0x34 and tempo 0x107 as 0x07. The step data
// length of 8 counts byte 0, so tempo falls on bytes 1, 3, 5 and 7 and the motor mask on 2, 4 and
// 6.
INSTANTIATE_TEST_SUITE_P(
    Layouts, MachineReportPackTest,
    testing::Values(PackCase{"StatusRequest",
                             [](uint8_t* r) { PackRequest(r, kStatusCommand); },
                             {0xEE, 0x73, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}},
                    PackCase{"MotorsOn",
                             [](uint8_t* r) { PackMotorsCommand(r, true); },
                             {0xEE, 0x6F, 0x01, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}},
                    PackCase{"MotorsOff",
                             [](uint8_t* r) { PackMotorsCommand(r, false); },
                             {0xEE, 0x6F, 0x00, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}},
                    PackCase{"CutKeepsTheStepCountsLowByte",
                             [](uint8_t* r) { PackCutCommand(r, 0x1234); },
                             {0xEE, 0x63, 0x34, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}},
                    // Seven payload bytes: three pairs and a lone tempo.
                    PackCase{"StepDataTempoFirst",
                             [](uint8_t* r) { PackStepData(r, 8, 0x107, 0xAA); },
                             {0xEE, 0x07, 0xAA, 0x07, 0xAA, 0x07, 0xAA, 0x07}},
                    PackCase{"BusyPreset",
                             [](uint8_t* r) { PresetBusyStatus(r); },
                             {0xEE, 0x01, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}}),
    [](const testing::TestParamInfo<PackCase>& info) { return std::string(info.param.name); });

TEST(MachineStatusValueTest, IsByteOne) {
    // The top bit is set on purpose: read as signed, 0x81 would be -127 and the comparison with
    // 129 would fail.
    const uint8_t reply[] = {0, 0x81, 2};
    EXPECT_EQ(StatusValue(reply), 0x81);
}

struct MotorCase {
    uint32_t motors;  // as typed in "Motors"
    uint8_t forward, back;
};

class MotorByteTest : public testing::TestWithParam<MotorCase> {};

TEST_P(MotorByteTest, ForwardSendsTheLowByteBackItsReverse) {
    const MotorCase& c = GetParam();
    const uint8_t low = static_cast<uint8_t>(c.motors);
    EXPECT_EQ(low, c.forward);
    EXPECT_EQ(ReverseMotorByte(low), c.back);
}

// 300 is 0x12C, so only 0x2C is sent. Its two-bit fields 00 10 11 00 become 00 11 10 00, which is
// 0x38.
INSTANTIATE_TEST_SUITE_P(Masks, MotorByteTest,
                         testing::Values(MotorCase{0, 0x00, 0x00}, MotorCase{15, 0x0F, 0x0A},
                                         MotorCase{85, 0x55, 0x00}, MotorCase{170, 0xAA, 0xFF},
                                         MotorCase{255, 0xFF, 0xAA}, MotorCase{300, 0x2C, 0x38}));

// Every mask against the per-field rule: upper bit kept, lower := upper AND NOT lower.
TEST(ReverseMotorByteTest, EachTwoBitFieldFollowsTheFieldTable) {
    // A field of 01 turns into 00 and stays there, so reversing twice does not restore every mask:
    // 0x55 ends as 0.
    const uint8_t fieldTable[4] = {0b00, 0b00, 0b11, 0b10};  // indexed by (upper, lower)
    // The counter is wider than a byte because a uint8_t would wrap to 0 after 255 and the loop
    // would never end.
    for (unsigned m = 0; m < 256; ++m) {
        unsigned expected = 0;
        for (int shift = 0; shift < 8; shift += 2) {
            expected |= static_cast<unsigned>(fieldTable[(m >> shift) & 3]) << shift;
        }
        EXPECT_EQ(ReverseMotorByte(static_cast<uint8_t>(m)), expected) << "mask " << m;
    }
}

struct StepReportsCase {
    uint32_t steps, reportLength, reports;
};

class StepDataReportsTest : public testing::TestWithParam<StepReportsCase> {};

TEST_P(StepDataReportsTest, EnoughReportsForTwoBytesPerStep) {
    const StepReportsCase& c = GetParam();
    EXPECT_EQ(StepDataReports(c.steps, c.reportLength), c.reports);
}

// Byte 0 carries no step data, so 65-byte reports hold 64 bytes, or 32 steps, and 33 steps round
// up to 2 reports. A step's two bytes may be split across reports: with length 2 there is one
// payload byte each, and 5 steps take 10. Lengths 1 and 0 need their own answer, since length
// minus one would be a zero divisor or wrap around.
INSTANTIATE_TEST_SUITE_P(Lengths, StepDataReportsTest,
                         testing::Values(StepReportsCase{96, 65, 3}, StepReportsCase{1, 65, 1},
                                         StepReportsCase{32, 65, 1}, StepReportsCase{33, 65, 2},
                                         StepReportsCase{128, 65, 4}, StepReportsCase{96, 9, 24},
                                         StepReportsCase{0, 65, 0}, StepReportsCase{255, 256, 2},
                                         StepReportsCase{5, 2, 10},
                                         // No payload byte: no report could carry a step.
                                         StepReportsCase{96, 1, 0}, StepReportsCase{96, 0, 0}));

TEST(FormatStatusBytesTest, BytesWidenedAsSignedAndPrintedInHex) {
    const uint8_t reply[8] = {0x00, 0x05, 0x3C, 0x80, 0xFF, 0x7F, 0x01, 0x00};
    // 0x80 is widened as -128 and prints as ffffff80, while 0x7F stays 7f. Nothing is padded, so
    // 0x05 prints as 5.
    EXPECT_EQ(FormatStatusBytes(reply), "0 5 3c ffffff80 ffffffff 7f 1 0");
}

struct VersionCase {
    const char* name;
    std::vector<uint8_t> report;  // byte 0 the report id
    std::string text;
};

class VersionTextTest : public testing::TestWithParam<VersionCase> {};

TEST_P(VersionTextTest, FromByteOneToTheFirstZeroOrTheReportEnd) {
    const VersionCase& c = GetParam();
    std::vector<uint8_t> buffer = c.report;
    buffer.resize(256, 'Z');  // whatever lies past the report is never read
    // The length passed is the report's, not the padded buffer's. For "FillsTheReport" it is 4, so
    // the text ends after byte 3, and reading on would append Z.
    EXPECT_EQ(VersionText(buffer.data(), static_cast<unsigned>(c.report.size())), c.text);
}

// Bytes above 0x7F are taken as Windows-1252: 0x80 is the euro sign there but a control character
// in Latin-1, so the last row tells the two apart.
INSTANTIATE_TEST_SUITE_P(Replies, VersionTextTest,
                         testing::Values(VersionCase{"Text", {0, 'V', '1', 0, 'x'}, "V1"},
                                         VersionCase{"Empty", {0, 0, 'x'}, ""},
                                         VersionCase{"FillsTheReport", {0, 'a', 'b', 'c'}, "abc"},
                                         VersionCase{"ReportIdOnly", {0}, ""},
                                         VersionCase{
                                             "CodePage1252", {0, 'V', 0xE9, 0x80, 0}, "Vé€"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The byte counts as unsigned here, so 0x80 gives 256, although FormatStatusBytes widens the same
// byte as negative. The result can exceed 255 and needs a type wider than the status byte.
TEST(ReadyWaitPauseTest, TwiceTheUnsignedStatusByte) {
    EXPECT_EQ(ReadyWaitPauseMillis(0), 0u);
    EXPECT_EQ(ReadyWaitPauseMillis(3), 6u);
    EXPECT_EQ(ReadyWaitPauseMillis(127), 254u);
    EXPECT_EQ(ReadyWaitPauseMillis(0x80), 256u);
    EXPECT_EQ(ReadyWaitPauseMillis(0xFF), 510u);
}

}  // namespace
}  // namespace tavlo
