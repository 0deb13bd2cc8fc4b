/*
 * Checks ParseReportDescriptor, which walks the items of a HID report descriptor and gives the
 * longest input and output report in bytes and whether report ids are used. One parameterized test
 * serves both the shared device descriptors and the small synthetic ones. A length counts one
 * leading id byte even when no id is declared, so 64 data bytes are expected as 65, while a
 * direction without any report gives 0. A refused descriptor must leave the caller's summary as it
 * was.
 */
#include "transport/report_descriptor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "transport/descriptors/descriptors.h"

namespace {

using tavlo::test::descriptors::kBootKeyboard;
using tavlo::test::descriptors::kReceiverWithReportIds;
using tavlo::test::descriptors::kVendor64;

// With valid false the two lengths are not compared, so refused cases leave them out;
// usesReportIds still sets the flag's starting value.
struct DescriptorCase {
    std::string name;
    std::vector<uint8_t> bytes;
    bool valid;
    uint16_t input = 0;
    uint16_t output = 0;
    bool usesReportIds = false;
};

// gtest accepts only letters, digits and underscores in these names and needs them unique within a
// suite.
std::string CaseName(const testing::TestParamInfo<DescriptorCase>& info) {
    return info.param.name;
}

class ParseReportDescriptorTest : public testing::TestWithParam<DescriptorCase> {};

TEST_P(ParseReportDescriptorTest, GivesLengthsOrRefuses) {
    const DescriptorCase& c = GetParam();
    // A summary the parser must overwrite on success and leave alone on failure.
    tavlo::hid::DescriptorSummary summary;
    // No case expects 111 or 222, so a length the parser forgot to write shows up.
    summary.lengths = {111, 222};
    // Starting from the opposite of the expected flag proves that false is written too, not just
    // left over.
    summary.usesReportIds = !c.usesReportIds;

    ASSERT_EQ(tavlo::hid::ParseReportDescriptor(c.bytes.data(), c.bytes.size(), summary), c.valid);
    if (c.valid) {
        EXPECT_EQ(summary.lengths.input, c.input);
        EXPECT_EQ(summary.lengths.output, c.output);
        EXPECT_EQ(summary.usesReportIds, c.usesReportIds);
    } else {
        EXPECT_EQ(summary.lengths.input, 111);
        EXPECT_EQ(summary.lengths.output, 222);
        EXPECT_EQ(summary.usesReportIds, !c.usesReportIds);
    }
}

INSTANTIATE_TEST_SUITE_P(RealDevices, ParseReportDescriptorTest,
                         testing::Values(DescriptorCase{"Vendor64", kVendor64, true, 65, 65},
                                         DescriptorCase{"BootKeyboard", kBootKeyboard, true, 9, 2},
                                         DescriptorCase{"ReceiverWithReportIds",
                                                        kReceiverWithReportIds, true, 20, 20,
                                                        true}),
                         CaseName);

// Short hand for the items the synthetic cases are made of.
constexpr uint8_t kCollection[] = {0xA1, 0x01};
constexpr uint8_t kEnd = 0xC0;
// Adds Report Size times Report Count bits to the input report of the current id; two Input items
// in a row therefore add up.
constexpr uint8_t kInput = 0x81;    // + 1 data byte
constexpr uint8_t kOutput = 0x91;   // + 1 data byte
// Counts for neither direction: if it did, FeatureDoesNotCount would give 2 + 200 + 1 = 203
// instead of 3.
constexpr uint8_t kFeature = 0xB1;  // + 1 data byte
constexpr uint8_t kSize = 0x75;     // Report Size, 1 data byte
// The two low bits of a short item's first byte give its data size, with 3 meaning four bytes. So
// 0x95 carries one byte, 0x96 two and 0x97 four, lowest byte first: 0x96, 0x2C, 0x01 is a count of
// 300.
constexpr uint8_t kCount = 0x95;    // Report Count, 1 data byte
// Ids run from 1 to 255; 0x86, 0x00, 0x01 is the two-byte form with the value 256.
constexpr uint8_t kId = 0x85;       // Report ID, 1 data byte
// Push and Pop save and restore size, count and id, not the lengths gathered so far: an Output
// item between the two still counts after the pop.
constexpr uint8_t kPush = 0xA4;
constexpr uint8_t kPop = 0xB4;

// Bits are rounded up per report: 12 fields of 1 bit take 2 bytes, 3 with the id byte. With
// several ids the longest report counts, so 4 bytes for id 1 and 3 for id 2 give 5. In
// ReportTooLongBySum each half of 32768 bytes would fit, but their sum does not. In
// SizeTimesCountOverflows the product wraps to 1 in 32 bits and would pass as a one-bit report.
// TruncatedShortItem starts with a complete, valid report, so it also shows that nothing read
// before the error reaches the summary.
INSTANTIATE_TEST_SUITE_P(
    Items, ParseReportDescriptorTest,
    testing::Values(
        DescriptorCase{"Empty", {}, true, 0, 0},
        DescriptorCase{"NoOutputReport", {kSize, 8, kCount, 4, kInput, 2}, true, 5, 0},
        DescriptorCase{"BitsRoundUpToBytes", {kSize, 1, kCount, 12, kInput, 2}, true, 3, 0},
        DescriptorCase{"FeatureDoesNotCount",
                       {kSize, 8, kCount, 2, kInput, 2, kCount, 200, kFeature, 2},
                       true,
                       3,
                       0},
        // Report Count with four data bytes (64), then with two (300).
        DescriptorCase{
            "FourByteData", {kSize, 8, 0x97, 0x40, 0x00, 0x00, 0x00, kOutput, 2}, true, 0, 65},
        // Lengths above the transport's buffers are passed on as they are.
        DescriptorCase{"TwoByteData", {kSize, 8, 0x96, 0x2C, 0x01, kInput, 2}, true, 301, 0},
        DescriptorCase{"LocalItemsIgnored",
                       {0x09, 0x01, 0x19, 0x01, 0x29, 0x08, kSize, 8, kCount, 2, kInput, 2},
                       true,
                       3,
                       0},
        DescriptorCase{
            "PushPopRestoresSizeAndCount",
            {kSize, 8, kCount, 64, kPush, kSize, 1, kCount, 3, kOutput, 2, kPop, kInput, 2},
            true,
            65,
            2},
        // Id 1 gets 2 + 2 bytes, id 2 gets 3: the pop must bring back id 1 with
        // its size and count.
        DescriptorCase{"PushPopRestoresReportId",
                       {kId, 1, kSize, 8, kCount, 2, kInput, 2, kPush, kId, 2, kCount, 3, kInput, 2,
                        kPop, kInput, 2},
                       true,
                       5,
                       0,
                       true},
        // Id 1 comes back after id 2 and adds to what it had: 2 + 2 bytes.
        DescriptorCase{"ReportIdReturnsAndAccumulates",
                       {kSize,  8, kId,    1, kCount, 2, kInput, 2, kId,    2,
                        kCount, 3, kInput, 2, kId,    1, kCount, 2, kInput, 2},
                       true,
                       5,
                       0,
                       true},
        DescriptorCase{"CollectionsNest",
                       {kCollection[0], kCollection[1], kCollection[0], kCollection[1], kSize, 8,
                        kCount, 1, kInput, 2, kEnd, kOutput, 2, kEnd},
                       true,
                       2,
                       2},
        // The long item's data would read as Report Count 255 and an Input item.
        DescriptorCase{"LongItemSkipped",
                       {kSize, 8, kCount, 8, 0xFE, 0x04, 0xF0, kCount, 0xFF, kInput, 2, kInput, 2},
                       true,
                       9,
                       0},
        DescriptorCase{
            "EmptyLongItem", {0xFE, 0x00, 0xF0, kSize, 8, kCount, 1, kInput, 2}, true, 2, 0},
        // 65534 bytes + the id byte is the longest report a 16-bit length can tell.
        DescriptorCase{"LongestReport", {kSize, 8, 0x96, 0xFE, 0xFF, kInput, 2}, true, 65535, 0},

        DescriptorCase{"ReportTooLong", {kSize, 8, 0x96, 0xFF, 0xFF, kInput, 2}, false},
        DescriptorCase{
            "ReportTooLongBySum", {kSize, 8, 0x96, 0x00, 0x80, kInput, 2, kInput, 2}, false},
        DescriptorCase{"SizeTimesCountOverflows",
                       {0x77, 0xFF, 0xFF, 0xFF, 0xFF, 0x97, 0xFF, 0xFF, 0xFF, 0xFF, kInput, 2},
                       false},
        DescriptorCase{"TruncatedShortItem", {kSize, 8, kCount, 1, kInput, 2, 0x26, 0xFF}, false},
        DescriptorCase{"TruncatedFourByteItem", {0x97, 0x40, 0x00, 0x00}, false},
        DescriptorCase{"TruncatedLongItemData", {0xFE, 0x04, 0xF0, 0x01, 0x02}, false},
        DescriptorCase{"TruncatedLongItemHeader", {0xFE, 0x04}, false},
        DescriptorCase{"PopWithoutPush", {kPush, kPop, kPop}, false},
        DescriptorCase{"EndWithoutCollection", {kCollection[0], kCollection[1], kEnd, kEnd}, false},
        DescriptorCase{"CollectionNotClosed",
                       {kCollection[0], kCollection[1], kCollection[0], kCollection[1], kEnd},
                       false},
        DescriptorCase{"ReportIdZero", {kId, 0, kSize, 8, kCount, 1, kInput, 2}, false},
        DescriptorCase{"ReportIdAbove255", {0x86, 0x00, 0x01}, false}),
    CaseName);

}  // namespace
