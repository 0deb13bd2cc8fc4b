// The real Win32 calls on the HID devices of the machine the tests run on:
// under Wine, its virtual mouse and keyboard. Neither is the board, so this is
// about the calls themselves: enumeration, attributes, capabilities, strings,
// an overlapped read that times out and is cancelled, a refused write.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/board_ids.h"
#include "transport/system_platform.h"
#include "transport/transport.h"
#include "transport/win32/win32_hid_api.h"

namespace tavlo::hid {
namespace {

struct Present {
    std::string path;
    Attributes ids;
    ReportLengths lengths;
};

// Every HID device present, queried the way discovery does it.
std::vector<Present> QueryAll(Platform& platform) {
    std::vector<std::string> paths;
    EXPECT_TRUE(platform.ListInterfaces(paths));
    platform.ReleaseInterfaceList();
    std::vector<Present> devices;
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        const Handle query = platform.Open(path, Access::Query);
        EXPECT_NE(query, kNoHandle) << platform.ErrorText(platform.LastError());
        if (query == kNoHandle) {
            continue;
        }
        Present device{path, {}, {}};
        EXPECT_TRUE(platform.GetAttributes(query, device.ids));
        std::vector<uint8_t> caps;
        EXPECT_TRUE(platform.GetReportDescriptor(query, caps));
        EXPECT_TRUE(platform.GetReportLengths(caps, device.lengths));
        DeviceStrings strings;
        EXPECT_TRUE(platform.GetStrings(query, strings));
        platform.Close(query);
        EXPECT_EQ(platform.LastError(), 0);
        devices.push_back(device);
    }
    return devices;
}

TEST(WineHid, DevicesAreListedWithIdsAndLengths) {
    const std::unique_ptr<Platform> platform = MakeSystemPlatform();
    const std::vector<Present> devices = QueryAll(*platform);
    ASSERT_FALSE(devices.empty()) << "no HID device at all";
    for (const Present& device : devices) {
        SCOPED_TRACE(device.path);
        EXPECT_NE(device.ids.vendorId, 0);
        EXPECT_GT(device.lengths.input, 0);
    }
}

// The one with the input reports nobody sends here: its read waits out the
// time-out, is cancelled, and the handle is clean for another read. A write to
// a device without output reports is refused by the driver.
TEST(WineHid, ReadTimesOutAndIsCancelledWriteIsRefused) {
    const std::unique_ptr<Platform> platform = MakeSystemPlatform();
    const std::vector<Present> devices = QueryAll(*platform);
    ASSERT_FALSE(devices.empty());
    const Present& device = devices.front();

    const Handle read = platform->Open(device.path, Access::Read);
    ASSERT_NE(read, kNoHandle) << platform->ErrorText(platform->LastError());
    std::vector<uint8_t> report(device.lengths.input, 0xEE);
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_EQ(platform->Read(read, report.data(), report.size(), 100), WaitResult::Timeout);
        EXPECT_EQ(static_cast<uint32_t>(platform->LastError()), win32::kErrorTimeout);
    }
    EXPECT_EQ(report, std::vector<uint8_t>(device.lengths.input, 0xEE));
    platform->Close(read);
    EXPECT_EQ(platform->LastError(), 0);

    if (device.lengths.output == 0) {
        const Handle write = platform->Open(device.path, Access::Write);
        if (write != kNoHandle) {
            const uint8_t one[2] = {0, 0};
            EXPECT_FALSE(platform->Write(write, one, sizeof one));
            EXPECT_NE(platform->LastError(), 0);
            EXPECT_FALSE(platform->ErrorText(platform->LastError()).empty());
            platform->Close(write);
        }
    }
}

TEST(WineHid, NoBoardIsListed) {
    const std::unique_ptr<Platform> platform = MakeSystemPlatform();
    tavlo::InstallPlatform(platform.get());
    EXPECT_TRUE(tavlo::ListBoards().empty());
    tavlo::InstallPlatform(nullptr);
}

}  // namespace
}  // namespace tavlo::hid
