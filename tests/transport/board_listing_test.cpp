/*
 * Checks how the transport lists boards and picks one to attach, against a simulated platform
 * holding one foreign HID device and two boards. The fixture builds these three devices anew for
 * each test. The listing test reads the boards' details and then the simulator's records, to show
 * that nothing was attached or sent. The selection tests call SelectDevice first, since
 * LocateDevice acts on that choice, then compare the attached path.
 */
#include <gtest/gtest.h>

#include <string>

#include "support/transport_fixture.h"

namespace tavlo::test {
namespace {

class BoardListingTest : public TransportFixture {
protected:
    void SetUp() override {
        TransportFixture::SetUp();
        sim.AddDevice("/dev/hidraw0", 0x046D, 0xC52B);
        // The lengths differ, 65 in and 33 out, so a listing that swapped them would fail.
        sim::SimDevice& first = sim.AddBoard("/dev/hidraw1", 65, 33);
        first.serialNumber = "KT-0001";
        first.productName = "KOTAR interface";
        sim.AddBoard("/dev/hidraw2");  // no serial number
    }
};

TEST_F(BoardListingTest, ListsBoardsOnlyWithoutAttachingOrSending) {
    const std::vector<BoardListing> boards = ListBoards();
    // Fatal, because the lines below index both entries.
    ASSERT_EQ(boards.size(), 2u);
    EXPECT_EQ(boards[0].path, "/dev/hidraw1");
    EXPECT_EQ(boards[0].serialNumber, "KT-0001");
    EXPECT_EQ(boards[0].productName, "KOTAR interface");
    EXPECT_EQ(boards[0].lengths.input, 65);
    EXPECT_EQ(boards[0].lengths.output, 33);
    EXPECT_EQ(boards[1].path, "/dev/hidraw2");
    EXPECT_EQ(boards[1].serialNumber, "");

    EXPECT_FALSE(deviceAttached);
    EXPECT_TRUE(sim.trace.empty());
    EXPECT_TRUE(ui.boxes.empty());
    for (const sim::OpenRecord& open : sim.opens) {
        EXPECT_EQ(open.access, hid::Access::Query) << open.path;
    }
    EXPECT_EQ(sim.closes, static_cast<int>(sim.opens.size()));  // every query handle closed
}

TEST_F(BoardListingTest, SelectionBySerialNumberOrPath) {
    SelectDevice("KT-0001");
    ASSERT_TRUE(LocateDevice());
    EXPECT_STREQ(AttachedDevicePath(), "/dev/hidraw1");

    ResetTransport();
    SelectDevice("/dev/hidraw2");
    ASSERT_TRUE(LocateDevice());
    EXPECT_STREQ(AttachedDevicePath(), "/dev/hidraw2");

    ResetTransport();
    // Two boards are present, yet an unmatched choice must not fall back to either.
    SelectDevice("KT-9999");
    EXPECT_FALSE(LocateDevice());
    EXPECT_FALSE(deviceAttached);
}

// --device as the window passes it: matched by the platform's rule, the same
// one tavlo-cli uses (here the simulated board's, which is the system's).
struct DeviceChoice {
    const char* name;
    const char* asked;
    const char* attaches;  // "" when no board answers to it
};

class DeviceChoiceTest : public BoardListingTest,
                         public testing::WithParamInterface<DeviceChoice> {};

TEST_P(DeviceChoiceTest, AttachesTheBoardItNames) {
    SelectDevice(GetParam().asked);
    const bool found = LocateDevice();
    // One comparison covers both outcomes: a failed search yields "", which equals `attaches` only
    // in rows that expect no board. The std::string makes it compare text, not pointers.
    EXPECT_EQ(found ? AttachedDevicePath() : "", std::string(GetParam().attaches));
    EXPECT_EQ(deviceAttached, found);
}

// "/dev/hidraw0" exists but is no board, so naming a present node is not enough.
const DeviceChoice kDeviceChoices[] = {
    {"FullPath", "/dev/hidraw2", "/dev/hidraw2"},
    {"SerialNumber", "KT-0001", "/dev/hidraw1"},
    {"UnknownSerialNumber", "KT-9999", ""},
    {"AnotherDevice", "/dev/hidraw0", ""},
#ifdef _WIN32
    // Device interface paths in any letter case.
    {"PathInCapitals", "/DEV/HIDRAW2", "/dev/hidraw2"},
    {"NodeNameAloneIsNoPath", "hidraw2", ""},
#else
    // One spelling for one node, as realpath gives it.
    {"NodeNameAlone", "hidraw2", "/dev/hidraw2"},
    {"DoubledSlashes", "//dev//hidraw1", "/dev/hidraw1"},
    {"AbsentNode", "hidraw7", ""},
    {"PathInCapitalsIsAnotherNode", "/dev/HIDRAW2", ""},
#endif
};

// gtest appends each row's name to the test name, so names must be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Window, DeviceChoiceTest, testing::ValuesIn(kDeviceChoices),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tavlo::test
