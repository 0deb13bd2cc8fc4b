#include "transport/hidraw/hidraw_platform.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/cli_text.h"
#include "sim/board.h"
#include "support/recording_ui.h"
#include "transport/descriptors/descriptors.h"
#include "transport/permission_hint.h"
#include "transport/transport.h"

namespace {

namespace fs = std::filesystem;
using tavlo::test::descriptors::kBootKeyboard;
using tavlo::test::descriptors::kReceiverWithReportIds;
using tavlo::test::descriptors::kVendor64;

// Only a guard against a broken test hanging: every wait below ends as soon as
// the bytes are there.
constexpr int kGuardMs = 5000;

std::string Uevent(unsigned bus, unsigned vendor, unsigned product) {
    char line[64];
    std::snprintf(line, sizeof line, "HID_ID=%04X:%08X:%08X\n", bus, vendor, product);
    return std::string("DRIVER=hid-generic\n") + line + "HID_NAME=Test Device\nHID_UNIQ=\n";
}

// A sysfs-like tree (class/hidraw/hidrawN/device/{uevent,report_descriptor})
// and a device folder, both temporary.
class HidrawTree {
public:
    HidrawTree() {
        std::string pattern = (fs::temp_directory_path() / "hidraw-test-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) {
            ADD_FAILURE() << "mkdtemp: " << std::strerror(errno);
        }
        m_root = pattern;
        fs::create_directories(m_root / "dev");
    }
    ~HidrawTree() {
        std::error_code ignored;
        fs::remove_all(m_root, ignored);
    }

    std::string Sysfs() const { return (m_root / "sys").string(); }
    std::string Dev() const { return (m_root / "dev").string(); }
    std::string DevPath(int n) const { return Dev() + "/hidraw" + std::to_string(n); }

    void AddInterface(int n, const std::string& uevent, const std::vector<uint8_t>& descriptor) {
        const fs::path device =
            m_root / "sys/class/hidraw" / ("hidraw" + std::to_string(n)) / "device";
        fs::create_directories(device);
        std::ofstream(device / "uevent") << uevent;
        std::ofstream(device / "report_descriptor", std::ios::binary)
            .write(reinterpret_cast<const char*>(descriptor.data()),
                   static_cast<std::streamsize>(descriptor.size()));
    }
    void AddBoard(int n) { AddInterface(n, Uevent(3, 0x03EB, 0x201D), kVendor64); }
    std::string Attribute(int n, const char* name) const {
        return Sysfs() + "/class/hidraw/hidraw" + std::to_string(n) + "/device/" + name;
    }
    void AddKeyboard(int n) { AddInterface(n, Uevent(3, 0x1A2C, 0x0E24), kBootKeyboard); }

private:
    fs::path m_root;
};

// A device node that is a pseudo-terminal: the platform opens the slave through
// a symlink named like a hidraw node, the test plays the device on the master.
// The slave is raw, so bytes pass unchanged and nothing is echoed.
class PtyDevice {
public:
    explicit PtyDevice(const std::string& nodePath) {
        m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (m_master < 0 || ::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0) {
            ADD_FAILURE() << "no pseudo-terminal: " << std::strerror(errno);
            return;
        }
        const std::string slavePath = ::ptsname(m_master);
        m_slave = ::open(slavePath.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        termios raw{};
        if (m_slave < 0 || ::tcgetattr(m_slave, &raw) != 0) {
            ADD_FAILURE() << "slave: " << std::strerror(errno);
            return;
        }
        ::cfmakeraw(&raw);
        ::tcsetattr(m_slave, TCSANOW, &raw);
        fs::create_symlink(slavePath, nodePath);
    }
    ~PtyDevice() {
        Vanish();
        if (m_slave >= 0) {
            ::close(m_slave);
        }
    }

    // The next `length` bytes the host wrote.
    std::vector<uint8_t> TakeWritten(size_t length) {
        std::vector<uint8_t> bytes(length);
        size_t got = 0;
        while (got < length) {
            pollfd watch{m_master, POLLIN, 0};
            if (::poll(&watch, 1, kGuardMs) <= 0) {
                ADD_FAILURE() << "the host wrote " << got << " of " << length << " bytes";
                bytes.resize(got);
                break;
            }
            const ssize_t n = ::read(m_master, bytes.data() + got, length - got);
            if (n <= 0) {
                ADD_FAILURE() << "master read: " << std::strerror(errno);
                bytes.resize(got);
                break;
            }
            got += static_cast<size_t>(n);
        }
        return bytes;
    }
    // One report as the device hands it to the host: one write of its body.
    void Send(const uint8_t* bytes, size_t length) {
        ASSERT_EQ(::write(m_master, bytes, length), static_cast<ssize_t>(length));
    }
    void Send(const std::vector<uint8_t>& bytes) { Send(bytes.data(), bytes.size()); }
    // Unplugged: the slave side hangs up.
    void Vanish() {
        if (m_master >= 0) {
            ::close(m_master);
            m_master = -1;
        }
    }

private:
    int m_master = -1;
    int m_slave = -1;
};

class HidrawPlatformTest : public testing::Test {
protected:
    HidrawTree tree;
    tavlo::hid::HidrawPlatform platform{tree.Sysfs(), tree.Dev()};
};

TEST_F(HidrawPlatformTest, ListsInterfacesByNumber) {
    for (int n : {10, 2, 0, 1}) {
        tree.AddKeyboard(n);
    }
    fs::create_directories(tree.Sysfs() + "/class/hidraw/not-a-node");

    std::vector<std::string> paths;
    ASSERT_TRUE(platform.ListInterfaces(paths));
    EXPECT_EQ(platform.LastError(), 0);
    EXPECT_EQ(paths, (std::vector<std::string>{tree.DevPath(0), tree.DevPath(1), tree.DevPath(2),
                                               tree.DevPath(10)}));
}

TEST_F(HidrawPlatformTest, NoHidrawDriverIsAnEmptyList) {
    std::vector<std::string> paths{"left over"};
    EXPECT_FALSE(platform.ListInterfaces(paths));
    EXPECT_TRUE(paths.empty());
    EXPECT_EQ(platform.LastError(), ENOENT);
    platform.ReleaseInterfaceList();
    EXPECT_EQ(platform.LastError(), 0);
}

// The query handle reads everything from sysfs: there is no device node at all.
TEST_F(HidrawPlatformTest, QueryGivesIdsAndLengthsWithoutTheDeviceNode) {
    struct Expected {
        std::vector<uint8_t> descriptor;
        uint16_t vendor, product, input, output;
    };
    const Expected devices[] = {{kVendor64, 0x03EB, 0x201D, 65, 65},
                                {kBootKeyboard, 0x1A2C, 0x0E24, 9, 2},
                                {kReceiverWithReportIds, 0x0B05, 0x1866, 20, 20}};
    for (int n = 0; n < 3; ++n) {
        const Expected& e = devices[n];
        tree.AddInterface(n, Uevent(3, e.vendor, e.product), e.descriptor);
        SCOPED_TRACE(n);

        const tavlo::hid::Handle query = platform.Open(tree.DevPath(n), tavlo::hid::Access::Query);
        ASSERT_NE(query, tavlo::hid::kNoHandle) << std::strerror(platform.LastError());
        tavlo::hid::Attributes ids;
        ASSERT_TRUE(platform.GetAttributes(query, ids));
        EXPECT_EQ(ids.vendorId, e.vendor);
        EXPECT_EQ(ids.productId, e.product);

        tavlo::hid::ReportLengths lengths;
        ASSERT_EQ(platform.GetReportLengths(query, lengths), tavlo::hid::LengthsResult::Read);
        EXPECT_EQ(lengths.input, e.input);
        EXPECT_EQ(lengths.output, e.output);
        EXPECT_EQ(platform.LastError(), 0);
        platform.Close(query);
        EXPECT_EQ(platform.LastError(), 0);
    }
}

TEST_F(HidrawPlatformTest, QueryFailuresCarryTheirCode) {
    tree.AddInterface(0, "DRIVER=hid-generic\n", {0xA1, 0x01});  // no ids, unclosed collection
    tree.AddBoard(1);
    fs::remove(tree.Sysfs() + "/class/hidraw/hidraw1/device/report_descriptor");

    EXPECT_EQ(platform.Open(tree.DevPath(7), tavlo::hid::Access::Query), tavlo::hid::kNoHandle);
    EXPECT_EQ(platform.LastError(), ENOENT);
    EXPECT_EQ(platform.Open(tree.Dev() + "/mouse0", tavlo::hid::Access::Query),
              tavlo::hid::kNoHandle);
    EXPECT_EQ(platform.LastError(), ENOENT);

    const tavlo::hid::Handle garbled = platform.Open(tree.DevPath(0), tavlo::hid::Access::Query);
    ASSERT_NE(garbled, tavlo::hid::kNoHandle);
    tavlo::hid::Attributes ids{1, 2};
    EXPECT_FALSE(platform.GetAttributes(garbled, ids));
    EXPECT_EQ(platform.LastError(), EINVAL);
    EXPECT_EQ(ids.vendorId, 1);
    tavlo::hid::ReportLengths lengths{3, 4};
    EXPECT_EQ(platform.GetReportLengths(garbled, lengths), tavlo::hid::LengthsResult::NoLengths);
    EXPECT_EQ(platform.LastError(), EINVAL);
    EXPECT_EQ(lengths.input, 3);

    const tavlo::hid::Handle noDescriptor =
        platform.Open(tree.DevPath(1), tavlo::hid::Access::Query);
    ASSERT_NE(noDescriptor, tavlo::hid::kNoHandle);
    EXPECT_EQ(platform.GetReportLengths(noDescriptor, lengths),
              tavlo::hid::LengthsResult::NoDescription);
    EXPECT_EQ(platform.LastError(), ENOENT);
    EXPECT_EQ(lengths.input, 3);

    platform.Close(garbled);
    EXPECT_FALSE(platform.GetAttributes(garbled, ids));
    EXPECT_EQ(platform.LastError(), EBADF);
}

TEST_F(HidrawPlatformTest, WriteAndReadNodeOpensFailWithoutTheNode) {
    tree.AddBoard(0);
    for (tavlo::hid::Access access : {tavlo::hid::Access::Write, tavlo::hid::Access::Read}) {
        EXPECT_EQ(platform.Open(tree.DevPath(0), access), tavlo::hid::kNoHandle);
        EXPECT_EQ(platform.LastError(), ENOENT);
    }
}

// Entries only root could put there, which must still not make the program
// wait for ever or read without end.
enum class Hostile { Fifo, DevZero, TooLong };
struct HostileCase {
    const char* name;
    const char* attribute;
    Hostile kind;
    int error;  // of the read of that attribute; 0: read, as empty
};

// A failing case prints as its name.
void PrintTo(const HostileCase& c, std::ostream* os) {
    *os << c.name;
}

class HostileAttributeTest : public HidrawPlatformTest,
                             public testing::WithParamInterface<HostileCase> {};

TEST_P(HostileAttributeTest, FailsAtOnce) {
    const HostileCase& c = GetParam();
    tree.AddBoard(0);
    const std::string path = tree.Attribute(0, c.attribute);
    fs::remove(path);
    switch (c.kind) {
        case Hostile::Fifo:
            ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0) << std::strerror(errno);
            break;
        case Hostile::DevZero:
            fs::create_symlink("/dev/zero", path);
            break;
        case Hostile::TooLong:
            std::ofstream(path) << std::string(4097, '\n');
            break;
    }
    PtyDevice device(tree.DevPath(0));

    const tavlo::hid::Handle query = platform.Open(tree.DevPath(0), tavlo::hid::Access::Query);
    ASSERT_NE(query, tavlo::hid::kNoHandle);
    tavlo::hid::Attributes ids;
    if (std::string_view(c.attribute) == "uevent") {
        EXPECT_FALSE(platform.GetAttributes(query, ids));
        EXPECT_EQ(platform.LastError(), c.error);
    } else {
        ASSERT_TRUE(platform.GetAttributes(query, ids));
        tavlo::hid::ReportLengths lengths;
        const tavlo::hid::LengthsResult result = platform.GetReportLengths(query, lengths);
        EXPECT_EQ(result == tavlo::hid::LengthsResult::NoDescription ? platform.LastError() : 0,
                  c.error);
    }
    // The read open needs the descriptor too (whether reports are numbered),
    // and fails with its error rather than guess.
    const tavlo::hid::Handle read = platform.Open(tree.DevPath(0), tavlo::hid::Access::Read);
    if (std::string_view(c.attribute) == "report_descriptor" && c.error != 0) {
        EXPECT_EQ(read, tavlo::hid::kNoHandle);
        EXPECT_EQ(platform.LastError(), c.error);
    } else {
        EXPECT_NE(read, tavlo::hid::kNoHandle);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Entries, HostileAttributeTest,
    testing::Values(
        // An empty text holds no HID_ID line.
        HostileCase{"UeventFifo", "uevent", Hostile::Fifo, EINVAL},
        HostileCase{"UeventDevZero", "uevent", Hostile::DevZero, EFBIG},
        HostileCase{"UeventTooLong", "uevent", Hostile::TooLong, EFBIG},
        // A FIFO without a writer reads as empty at once.
        HostileCase{"DescriptorFifo", "report_descriptor", Hostile::Fifo, 0},
        HostileCase{"DescriptorDevZero", "report_descriptor", Hostile::DevZero, EFBIG},
        HostileCase{"DescriptorTooLong", "report_descriptor", Hostile::TooLong, EFBIG}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HidrawPlatformTest, ADescriptorOfTheLargestSizeIsRead) {
    std::vector<uint8_t> largest = kVendor64;
    largest.resize(4096, 0);  // the kernel's limit
    tree.AddInterface(0, Uevent(3, 0x03EB, 0x201D), largest);
    const tavlo::hid::Handle query = platform.Open(tree.DevPath(0), tavlo::hid::Access::Query);
    tavlo::hid::ReportLengths lengths;
    ASSERT_EQ(platform.GetReportLengths(query, lengths), tavlo::hid::LengthsResult::Read);
    EXPECT_EQ(lengths.input, 65);  // the zeros after it are items of no kind
    EXPECT_EQ(lengths.output, 65);
}

// Only a character device is taken for the node: open(O_WRONLY) of a FIFO
// would wait for a reader for ever, and a plain file is no device.
TEST_F(HidrawPlatformTest, OnlyACharacterDeviceIsOpenedAsTheNode) {
    tree.AddBoard(0);
    tree.AddBoard(1);
    ASSERT_EQ(::mkfifo(tree.DevPath(0).c_str(), 0600), 0) << std::strerror(errno);
    std::ofstream(tree.DevPath(1)) << "not a device";
    for (int n : {0, 1}) {
        for (tavlo::hid::Access access : {tavlo::hid::Access::Write, tavlo::hid::Access::Read}) {
            SCOPED_TRACE(tree.DevPath(n) +
                         (access == tavlo::hid::Access::Write ? " write" : " read"));
            EXPECT_EQ(platform.Open(tree.DevPath(n), access), tavlo::hid::kNoHandle);
            EXPECT_NE(platform.LastError(), 0);
        }
    }
    EXPECT_EQ(platform.LastError(), ENODEV);
}

// An open board whose device node is a pseudo-terminal the test answers on.
class HidrawExchangeTest : public HidrawPlatformTest {
protected:
    void OpenDevice(const std::vector<uint8_t>& descriptor) {
        tree.AddInterface(0, Uevent(3, 0x03EB, 0x201D), descriptor);
        device = std::make_unique<PtyDevice>(tree.DevPath(0));
        writeHandle = platform.Open(tree.DevPath(0), tavlo::hid::Access::Write);
        readHandle = platform.Open(tree.DevPath(0), tavlo::hid::Access::Read);
        ASSERT_NE(writeHandle, tavlo::hid::kNoHandle) << std::strerror(platform.LastError());
        ASSERT_NE(readHandle, tavlo::hid::kNoHandle) << std::strerror(platform.LastError());
    }

    std::unique_ptr<PtyDevice> device;
    tavlo::hid::Handle writeHandle = tavlo::hid::kNoHandle;
    tavlo::hid::Handle readHandle = tavlo::hid::kNoHandle;
    tavlo::sim::Board board;  // 65-byte reports each way, like kVendor64
};

TEST_F(HidrawExchangeTest, ReportOfDeviceWithoutIdsIsPlacedAfterByteZero) {
    OpenDevice(kVendor64);
    board.statusTail = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77};
    board.idleStatus = 0x5A;

    std::array<uint8_t, 65> out{};
    out[1] = 0x73;  // status
    ASSERT_TRUE(platform.Write(writeHandle, out.data(), out.size()));
    EXPECT_EQ(platform.LastError(), 0);
    const std::vector<uint8_t> written = device->TakeWritten(out.size());
    ASSERT_EQ(written, std::vector<uint8_t>(out.begin(), out.end()));

    const auto reply = board.HandleOutput(written.data(), written.size());
    ASSERT_TRUE(reply);
    ASSERT_EQ(reply->size(), 65u);
    // hidraw gives the body of an unnumbered report, without the id byte.
    device->Send(reply->data() + 1, reply->size() - 1);

    std::array<uint8_t, 65> in;
    in.fill(0xEE);
    ASSERT_EQ(platform.Read(readHandle, in.data(), in.size(), kGuardMs),
              tavlo::hid::WaitResult::Report);
    EXPECT_EQ(platform.LastError(), 0);
    EXPECT_EQ(std::vector<uint8_t>(in.begin(), in.end()), *reply);
    EXPECT_EQ(in[1], 0x5A);
}

TEST_F(HidrawExchangeTest, NumberedReportKeepsItsIdAndShortOnesEndInZeros) {
    OpenDevice(kReceiverWithReportIds);  // input length 20

    std::array<uint8_t, 20> in;
    in.fill(0xEE);
    std::vector<uint8_t> longReport(20);
    for (size_t i = 0; i < longReport.size(); ++i) {
        longReport[i] = static_cast<uint8_t>(0x11 + i);  // id 0x11 first
    }
    device->Send(longReport);
    ASSERT_EQ(platform.Read(readHandle, in.data(), in.size(), kGuardMs),
              tavlo::hid::WaitResult::Report);
    EXPECT_EQ(std::vector<uint8_t>(in.begin(), in.end()), longReport);

    // Report 0x10 has 6 bytes: nothing of the longer report before it may remain.
    const std::vector<uint8_t> shortReport = {0x10, 1, 2, 3, 4, 5, 6};
    device->Send(shortReport);
    ASSERT_EQ(platform.Read(readHandle, in.data(), in.size(), kGuardMs),
              tavlo::hid::WaitResult::Report);
    std::vector<uint8_t> expected = shortReport;
    expected.resize(in.size(), 0);
    EXPECT_EQ(std::vector<uint8_t>(in.begin(), in.end()), expected);
}

// A board without report ids has one input report of one length: a shorter
// one is refused, never completed with zeros or with an older report's bytes.
TEST_F(HidrawExchangeTest, ShortUnnumberedReportFailsAndIsTakenOff) {
    OpenDevice(kVendor64);
    std::array<uint8_t, 65> in;
    in.fill(0xEE);
    const auto untouched = in;
    const std::vector<uint8_t> shortReport = {0x00, 0x05, 0x3C, 0, 0, 0, 0x01, 0};
    device->Send(shortReport);
    EXPECT_EQ(platform.Read(readHandle, in.data(), in.size(), kGuardMs),
              tavlo::hid::WaitResult::Failed);
    EXPECT_EQ(platform.LastError(), tavlo::hid::kShortReportError);
    EXPECT_EQ(platform.ErrorText(platform.LastError()), tavlo::hid::kShortReportText);
    EXPECT_EQ(in, untouched);

    std::vector<uint8_t> whole(64, 0x42);
    device->Send(whole);
    ASSERT_EQ(platform.Read(readHandle, in.data(), in.size(), kGuardMs),
              tavlo::hid::WaitResult::Report);
    EXPECT_EQ(in[1], 0x42);
}

TEST_F(HidrawExchangeTest, DropPendingTakesOffWhatCameBefore) {
    OpenDevice(kVendor64);
    device->Send(std::vector<uint8_t>(64, 0x01));
    device->Send(std::vector<uint8_t>(64, 0x02));
    EXPECT_EQ(platform.DropPending(readHandle, 65, 50), 2);
    std::array<uint8_t, 65> in{};
    EXPECT_EQ(platform.Read(readHandle, in.data(), in.size(), 20), tavlo::hid::WaitResult::Timeout);
    EXPECT_EQ(platform.DropPending(readHandle, 65, 0), 0);
}

TEST_F(HidrawExchangeTest, SilenceIsATimeoutThatLeavesTheBufferAlone) {
    OpenDevice(kVendor64);
    std::array<uint8_t, 65> in;
    in.fill(0xEE);
    const auto untouched = in;

    EXPECT_EQ(platform.Read(readHandle, in.data(), in.size(), 20), tavlo::hid::WaitResult::Timeout);
    EXPECT_EQ(platform.LastError(), ETIMEDOUT);
    EXPECT_EQ(in, untouched);

    // No handle: a read that cannot start fails at once, without the wait.
    EXPECT_EQ(platform.Read(tavlo::hid::kNoHandle, in.data(), in.size(), 60'000),
              tavlo::hid::WaitResult::Failed);
    EXPECT_EQ(platform.LastError(), EBADF);
    EXPECT_EQ(in, untouched);
}

TEST_F(HidrawExchangeTest, VanishedDeviceFailsAtOnceWithItsErrorText) {
    OpenDevice(kVendor64);
    std::array<uint8_t, 65> in;
    in.fill(0xEE);
    const auto untouched = in;
    device->Vanish();

    // A hang-up, not a time-out: the long wait must not be waited.
    EXPECT_EQ(platform.Read(readHandle, in.data(), in.size(), 60'000),
              tavlo::hid::WaitResult::Failed);
    EXPECT_NE(platform.LastError(), 0);
    EXPECT_EQ(in, untouched);

    std::array<uint8_t, 65> out{};
    EXPECT_FALSE(platform.Write(writeHandle, out.data(), out.size()));
    EXPECT_EQ(platform.LastError(), EIO);
    EXPECT_EQ(platform.ErrorText(platform.LastError()), std::strerror(EIO));
}

TEST_F(HidrawExchangeTest, HandlesServeOnlyTheirOwnKind) {
    OpenDevice(kVendor64);
    std::array<uint8_t, 65> report{};
    report.fill(0xEE);
    const auto untouched = report;

    EXPECT_FALSE(platform.Write(readHandle, report.data(), report.size()));
    EXPECT_EQ(platform.LastError(), EBADF);
    EXPECT_EQ(platform.Read(writeHandle, report.data(), report.size(), 20),
              tavlo::hid::WaitResult::Failed);
    EXPECT_EQ(platform.LastError(), EBADF);
    EXPECT_EQ(report, untouched);

    // Not even the report id byte.
    EXPECT_FALSE(platform.Write(writeHandle, report.data(), 0));
    EXPECT_EQ(platform.LastError(), EINVAL);
    EXPECT_EQ(platform.Read(readHandle, report.data(), 0, 20), tavlo::hid::WaitResult::Failed);
    EXPECT_EQ(platform.LastError(), EINVAL);

    platform.Close(writeHandle);
    EXPECT_EQ(platform.LastError(), 0);
    platform.Close(writeHandle);
    EXPECT_EQ(platform.LastError(), EBADF);
}

// The transport over the real backend: the board is the third of five HID
// interfaces, and none of the others has a device node the user could open.
class HidrawTransportTest : public HidrawPlatformTest {
protected:
    void SetUp() override {
        tavlo::InstallPlatform(&platform);
        tavlo::InstallMessageBoxService(&ui);
        tavlo::ResetTransport();
    }
    void TearDown() override {
        tavlo::ResetTransport();
        tavlo::InstallMessageBoxService(nullptr);
        tavlo::InstallPlatform(nullptr);
    }

    tavlo::test::RecordingUi ui;
};

TEST_F(HidrawTransportTest, FindsTheBoardAndExchangesReports) {
    tree.AddKeyboard(0);
    tree.AddInterface(1, Uevent(3, 0x03EB, 0x2FF4), kVendor64);  // same maker, other product
    tree.AddBoard(2);
    tree.AddBoard(3);  // a second board is never looked at
    tree.AddInterface(4, Uevent(5, 0x046D, 0xB33D), kReceiverWithReportIds);
    PtyDevice device(tree.DevPath(2));
    tavlo::sim::Board board;
    board.idleStatus = 0x42;

    ASSERT_TRUE(tavlo::LocateDevice());
    EXPECT_TRUE(ui.boxes.empty()) << ui.boxes.front().text;
    EXPECT_EQ(tavlo::AttachedDevicePath(), tree.DevPath(2));
    EXPECT_EQ(tavlo::hidCaps.InputReportByteLength, 65);
    EXPECT_EQ(tavlo::hidCaps.OutputReportByteLength, 65);

    tavlo::OutputReport[0] = 0x99;  // the transport writes the id 0 itself
    tavlo::OutputReport[1] = 0x73;
    tavlo::SendReport(tavlo::OutputReport);
    ASSERT_TRUE(tavlo::deviceAttached);
    const std::vector<uint8_t> written = device.TakeWritten(65);
    ASSERT_EQ(written.size(), 65u);
    EXPECT_EQ(written[0], 0);
    const auto reply = board.HandleOutput(written.data(), written.size());
    ASSERT_TRUE(reply);
    device.Send(reply->data() + 1, reply->size() - 1);

    tavlo::ReceiveReport(tavlo::InputReport);
    ASSERT_TRUE(tavlo::deviceAttached);
    EXPECT_EQ(std::vector<uint8_t>(tavlo::InputReport, tavlo::InputReport + 65), *reply);
    EXPECT_EQ(tavlo::InputReport[1], 0x42);

    // Unplugged: the next read fails at once, closes the board and keeps the reply.
    device.Vanish();
    tavlo::ReceiveReport(tavlo::InputReport);
    EXPECT_FALSE(tavlo::deviceAttached);
    EXPECT_EQ(tavlo::InputReport[1], 0x42);
    EXPECT_TRUE(ui.boxes.empty());
}

// The system refuses the board's node to this user. Root opens any node whatever
// its mode, so the refusal is put in place of open(2) itself.
class RefusingPlatform : public tavlo::hid::HidrawPlatform {
public:
    using HidrawPlatform::HidrawPlatform;
    int refusal = EACCES;

protected:
    int OpenDeviceNode(const std::string&, int) override {
        errno = refusal;
        return -1;
    }
};

TEST_F(HidrawTransportTest, ABoardTheUserMayNotOpenIsExplainedOnce) {
    RefusingPlatform refusing(tree.Sysfs(), tree.Dev());
    tavlo::InstallPlatform(&refusing);
    tree.AddKeyboard(0);
    tree.AddBoard(1);
    PtyDevice device(tree.DevPath(1));

    EXPECT_FALSE(tavlo::LocateDevice());
    EXPECT_TRUE(tavlo::LastOpenRefusedForPermission());
    EXPECT_EQ(ui.BoxTexts(), (std::vector<std::string>{
                                 "CreateFile: Permission denied",
                                 "CreateFile (ReadHandle): Permission denied",
                                 tavlo::PermissionHintFrench(),
                             }));
    EXPECT_EQ(tavlo::cli::CannotOpenText(refusing, "the board", tavlo::LastAttachFailure().code),
              std::string("cannot open the board: Permission denied\n") + tavlo::PermissionHint());
    EXPECT_FALSE(tavlo::deviceAttached);
    tavlo::ResetTransport();
    tavlo::InstallPlatform(&platform);
}

// The write handle locks the node: a second program (here a second platform,
// whose open is a file description of its own) is refused while the first holds
// it, and takes it once the first closed it.
TEST_F(HidrawPlatformTest, TheWriteHandleHoldsTheBoardForOneProgram) {
    tree.AddBoard(0);
    PtyDevice device(tree.DevPath(0));
    tavlo::hid::HidrawPlatform other(tree.Sysfs(), tree.Dev());

    const tavlo::hid::Handle mine = platform.Open(tree.DevPath(0), tavlo::hid::Access::Write);
    ASSERT_NE(mine, tavlo::hid::kNoHandle) << std::strerror(platform.LastError());
    EXPECT_EQ(other.Open(tree.DevPath(0), tavlo::hid::Access::Write), tavlo::hid::kNoHandle);
    EXPECT_EQ(other.LastError(), EWOULDBLOCK);
    EXPECT_EQ(other.ClassifyOpenError(other.LastError()), tavlo::hid::OpenRefusal::InUse);
    // Reading and querying take nothing from the holder.
    EXPECT_NE(other.Open(tree.DevPath(0), tavlo::hid::Access::Query), tavlo::hid::kNoHandle);

    platform.Close(mine);
    EXPECT_NE(other.Open(tree.DevPath(0), tavlo::hid::Access::Write), tavlo::hid::kNoHandle);
}

}  // namespace
