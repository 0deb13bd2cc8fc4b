#include "sim/rehearsed_faults.h"

#include <gtest/gtest.h>

#include <vector>

#include "pic/pic_reports.h"
#include "sim/demo_platform.h"

namespace tavlo::sim {
namespace {

// An image of records of these word counts, one after another in memory.
HexImage ImageOf(const std::vector<uint32_t>& recordWords) {
    HexImage image;
    uint32_t address = 0;
    uint64_t line = 1;
    for (const uint32_t count : recordWords) {
        const std::vector<uint16_t> words(count, 0x3FFF);
        image.Add(address, words, line++);
        address += count;
    }
    return image;
}

// More words than one data report carries, on any board.
constexpr uint32_t kMoreThanOneReport = kPicMaxWordsPerReport + 1;

struct RefusalCase {
    const char* name;
    std::vector<uint32_t> records;  // the words of each record of the image programmed
    int refused;                    // the data report refused, 0-based
};

class RefuseRecordRehearsal : public ::testing::TestWithParam<RefusalCase> {};

// The rehearsal shows a PIC partly programmed where the file makes a second data
// report, and still ends refused where it makes one only.
TEST_P(RefuseRecordRehearsal, RefusesTheSecondDataReportOrTheOnlyOne) {
    auto platform = MakeDemoPlatform();
    SimDevice& device = *platform->Find(kDemoBoardPath);
    const uint32_t perReport = HexWordsPerReport(device.outputLength);
    ASSERT_GE(perReport, 3u);  // a record of three words goes in one report
    const HexImage image = ImageOf(GetParam().records);
    ApplyRehearsedFault(*platform, RehearsedFault::RefuseRecord, Jumper::Programming, &image);
    EXPECT_EQ(device.board->refuseDataReportAt, GetParam().refused);
}

INSTANTIATE_TEST_SUITE_P(
    Images, RefuseRecordRehearsal,
    ::testing::Values(RefusalCase{"OneRecordOfOneReport", {3}, 0},
                      RefusalCase{"TwoRecords", {3, 3}, 1},
                      RefusalCase{"OneRecordOfSeveralReports", {kMoreThanOneReport}, 1},
                      RefusalCase{"NoRecord", {}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RefuseRecordRehearsal, WithoutAnImageRefusesTheSecondDataReport) {
    auto platform = MakeDemoPlatform();
    ApplyRehearsedFault(*platform, RehearsedFault::RefuseRecord, Jumper::Programming);
    EXPECT_EQ(platform->Find(kDemoBoardPath)->board->refuseDataReportAt, 1);
}

}  // namespace
}  // namespace tavlo::sim
