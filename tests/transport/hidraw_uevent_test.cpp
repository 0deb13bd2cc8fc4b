/*
 * Checks how the uevent text of a HID device is turned into ids and strings. The table cases hand
 * a whole text to ParseHidUevent and compare the optional it gives back, so a refusal is tested as
 * a result like any other. A separate test reads the serial number and the product name with
 * ParseHidUeventStrings. All texts are plain strings, so no device is needed.
 */
#include "transport/hidraw/hid_uevent.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

struct UeventCase {
    std::string name;
    std::string text;
    // Empty when the text must be refused as a whole.
    std::optional<tavlo::hid::Attributes> ids;
};

class ParseHidUeventTest : public testing::TestWithParam<UeventCase> {};

TEST_P(ParseHidUeventTest, ReadsTheIdLine) {
    const UeventCase& c = GetParam();
    const std::optional<tavlo::hid::Attributes> ids = tavlo::hid::ParseHidUevent(c.text);
    // ASSERT ends the test on a mismatch, so c.ids is not read below while it is empty.
    ASSERT_EQ(ids.has_value(), c.ids.has_value());
    if (ids) {
        EXPECT_EQ(ids->vendorId, c.ids->vendorId);
        EXPECT_EQ(ids->productId, c.ids->productId);
    }
}

// The second and third HID_ID fields are the ids: 000003EB and 0000201D give 0x03EB and 0x201D.
// NineDigits still has the value 0x3EB and is refused for its length alone; 000103EB has a valid
// length but does not fit 16 bits.
INSTANTIATE_TEST_SUITE_P(
    Samples, ParseHidUeventTest,
    testing::Values(
        UeventCase{"UsbBoard",
                   "DRIVER=hid-generic\n"
                   "HID_ID=0003:000003EB:0000201D\n"
                   "HID_NAME=USB Interface Board\n"
                   "HID_PHYS=usb-0000:00:14.0-2/input0\n"
                   "HID_UNIQ=\n"
                   "MODALIAS=hid:b0003g0001v000003EBp0000201D\n",
                   tavlo::hid::Attributes{0x03EB, 0x201D}},
        // A name that quotes an id line is not the id line; lower-case digits
        // and a last line without its line break are read as well.
        UeventCase{"BluetoothKeyboardLastLine",
                   "DRIVER=hid-generic\n"
                   "HID_NAME=HID_ID=0003:00001111:00002222\n"
                   "HID_UNIQ=a0:b1:c2:d3:e4:f5\n"
                   "HID_ID=0005:000004e8:00007021",
                   tavlo::hid::Attributes{0x04E8, 0x7021}},
        UeventCase{"Empty", "", std::nullopt},
        UeventCase{"NoIdLine", "DRIVER=hid-generic\nHID_NAME=Mouse\n", std::nullopt},
        UeventCase{"TwoFields", "HID_ID=000003EB:0000201D\n", std::nullopt},
        UeventCase{"EmptyField", "HID_ID=0003::0000201D\n", std::nullopt},
        UeventCase{"NotHex", "HID_ID=0003:000003EG:0000201D\n", std::nullopt},
        UeventCase{"TrailingText", "HID_ID=0003:000003EB:0000201D x\n", std::nullopt},
        UeventCase{"NineDigits", "HID_ID=0003:0000003EB:0000201D\n", std::nullopt},
        UeventCase{"VendorAbove16Bits", "HID_ID=0003:000103EB:0000201D\n", std::nullopt},
        UeventCase{"ProductAbove16Bits", "HID_ID=0003:000003EB:0001201D\n", std::nullopt}),
    [](const testing::TestParamInfo<UeventCase>& info) { return info.param.name; });

// The serial number and name serve `list` and --device SERIAL; a name that
// quotes another key must not be taken for it.
TEST(ParseHidUeventStrings, ReadsSerialAndNameLines) {
    // HID_UNIQ=x stands inside the name, ahead of the real line, so a plain search for the key
    // would return x.
    const tavlo::hid::DeviceStrings board = tavlo::hid::ParseHidUeventStrings(
        "HID_ID=0003:000003EB:0000201D\nHID_NAME=KOTAR Board HID_UNIQ=x\nHID_UNIQ=KT-0042\n");
    EXPECT_EQ(board.serialNumber, "KT-0042");
    EXPECT_EQ(board.productName, "KOTAR Board HID_UNIQ=x");

    // Missing lines give empty strings, not a failure.
    const tavlo::hid::DeviceStrings bare =
        tavlo::hid::ParseHidUeventStrings("HID_ID=0003:0000046D:0000C52B");
    EXPECT_EQ(bare.serialNumber, "");
    EXPECT_EQ(bare.productName, "");
}

}  // namespace
