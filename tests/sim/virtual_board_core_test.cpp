/*
 * Tests the core of the virtual board tool without creating a device: option parsing, the report
 * descriptor, the replies, the rehearsed faults and the memory file. Options are parsed from a
 * command line and handed to a Core, which takes one output report at a time and returns a Step.
 * The Step lists the replies with their delays and says whether to unplug now; carrying that out
 * is left to the caller. Replugged then resets the board while its PIC memory stays.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "support/temp_files.h"
#include "tools/virtual-board/virtual_board_core.h"
#include "transport/descriptors/descriptors.h"
#include "transport/hidraw/report_descriptor.h"

namespace tavlo::vboard {
namespace {

// Pads to 65 bytes, the report ID byte followed by 64 bytes of payload.
std::vector<uint8_t> Request(std::initializer_list<uint8_t> head) {
    std::vector<uint8_t> report(head);
    report.resize(65, 0);
    return report;
}
const std::vector<uint8_t> kStatus = Request({0, 0x73});

Options Parse(std::vector<std::string> arguments) {
    Options options;
    std::string message;
    // EXPECT is used because an ASSERT cannot stand in a function that returns a value. A refused
    // line is thus reported with its message, and the test goes on with whatever options were
    // filled in.
    EXPECT_EQ(ParseOptions(arguments, options, message), Parsed::Run) << message;
    return options;
}

TEST(VirtualBoardDescriptor, IsTheBoardsAndParsesToItsLengths) {
    EXPECT_EQ(ReportDescriptor(kReportBytes), test::descriptors::kVendor64);
    for (const uint16_t bytes : {kReportBytes, kShortReportBytes}) {
        const std::vector<uint8_t> descriptor = ReportDescriptor(bytes);
        hid::DescriptorSummary summary;
        ASSERT_TRUE(hid::ParseReportDescriptor(descriptor.data(), descriptor.size(), summary));
        // The parsed lengths count the report ID byte, although the descriptor declares no IDs,
        // hence one more than the payload.
        EXPECT_EQ(summary.lengths.input, bytes + 1);
        EXPECT_EQ(summary.lengths.output, bytes + 1);
        EXPECT_FALSE(summary.usesReportIds);
    }
}

TEST(VirtualBoardOptions, TakesTheAgreedLine) {
    const Options options =
        Parse({"--gadget", "--simulate=pic.hex", "--jumper=programming", "--serial=VB-9", "--trace",
               "--silent", "--reply-delay=7000", "--extra-reply-after=3", "--short-replies",
               "--unplug-after=40", "--replug-after=500", "--short-descriptor"});
    EXPECT_EQ(options.device, Device::Gadget);
    EXPECT_EQ(options.memoryFile, "pic.hex");
    EXPECT_EQ(options.jumper, sim::Jumper::Programming);
    EXPECT_EQ(options.serial, "VB-9");
    EXPECT_TRUE(options.trace && options.silent && options.shortReplies && options.shortDescriptor);
    EXPECT_EQ(options.replyDelayMs, 7000);
    EXPECT_EQ(options.extraReplyAfter, 3);
    EXPECT_EQ(options.unplugAfter, 40);
    EXPECT_EQ(options.replugAfterMs, 500);

    const Options plain = Parse({"--uhid"});
    EXPECT_EQ(plain.device, Device::Uhid);
    EXPECT_EQ(plain.jumper, sim::Jumper::Normal);
    EXPECT_EQ(plain.serial, "KT-0001");
    EXPECT_EQ(plain.unplugAfter, 0);
    // The default is -1 because 0 is a valid delay, meaning to replug at once. For the unplug
    // count 0 can mean never, since reports are counted from 1.
    EXPECT_EQ(plain.replugAfterMs, -1);
}

struct RefusedLine {
    const char* name;
    std::vector<std::string> arguments;
};

class VirtualBoardRefusedOptions : public ::testing::TestWithParam<RefusedLine> {};

// The message has to be a single non-empty line, whichever rule the arguments break.
TEST_P(VirtualBoardRefusedOptions, SaysWhyInOneLine) {
    Options options;
    std::string message;
    EXPECT_EQ(ParseOptions(GetParam().arguments, options, message), Parsed::Refused);
    EXPECT_FALSE(message.empty());
    EXPECT_EQ(message.find('\n'), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, VirtualBoardRefusedOptions,
    ::testing::Values(RefusedLine{"NoDevice", {"--trace"}},
                      RefusedLine{"BothDevices", {"--uhid", "--gadget"}},
                      RefusedLine{"UnknownJumper", {"--uhid", "--jumper=up"}},
                      RefusedLine{"NegativeDelay", {"--uhid", "--reply-delay=-1"}},
                      RefusedLine{"ExtraReplyAtZero", {"--uhid", "--extra-reply-after=0"}},
                      RefusedLine{"CountWithoutValue", {"--uhid", "--unplug-after"}},
                      RefusedLine{"ReplugWithoutUnplug", {"--uhid", "--replug-after=100"}},
                      RefusedLine{"FlagWithValue", {"--uhid=1"}},
                      RefusedLine{"EmptyMemoryFile", {"--uhid", "--simulate="}},
                      RefusedLine{"Stranger", {"--uhid", "--fast"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(VirtualBoardOptions, HelpNamesEveryOption) {
    Options options;
    std::string help;
    // Help wins even though the rest of the line is valid, and its text comes back through the
    // parameter that otherwise carries the refusal.
    ASSERT_EQ(ParseOptions({"--uhid", "--help"}, options, help), Parsed::Help);
    for (const char* option :
         {"--uhid", "--gadget", "--simulate=", "--jumper=", "--serial=", "--trace", "--silent",
          "--reply-delay=", "--extra-reply-after=", "--short-replies",
          "--unplug-after=", "--replug-after=", "--short-descriptor", "ready"}) {
        EXPECT_NE(help.find(option), std::string::npos) << option;
    }
}

TEST(VirtualBoardCore, AnswersAsTheSimulatedBoardWithoutTheReportId) {
    Core core(Parse({"--uhid"}));
    const Step status = core.Receive(kStatus.data(), kStatus.size());
    ASSERT_EQ(status.replies.size(), 1u);
    // The request has 65 bytes with the report ID, but the reply has 64: the leading ID byte is
    // gone, and the payload starts at index 0.
    EXPECT_EQ(status.replies[0].bytes.size(), 64u);
    EXPECT_THAT(
        std::vector<uint8_t>(status.replies[0].bytes.begin(), status.replies[0].bytes.begin() + 8),
        ::testing::ElementsAre(0, 0x05, 0x3C, 0, 0, 0, 0x01, 0));
    EXPECT_EQ(status.replies[0].delayMs, 0);
    EXPECT_FALSE(status.unplug);

    // The motor command gets no reply, so its effect can be seen only in the board's state.
    const std::vector<uint8_t> motors = Request({0, 0x6F, 1});
    EXPECT_TRUE(core.Receive(motors.data(), motors.size()).replies.empty());
    EXPECT_TRUE(core.Board().motorsOn);
}

struct FaultCase {
    const char* name;
    std::vector<std::string> arguments;
    // Reports are counted from 1 and this list from 0, so report n is checked against entry n - 1.
    std::vector<size_t> repliesPerReport;  // replies to four status requests in a row
    size_t replyBytes;
    int delayMs;
    int unplugAt;  // 1-based; 0: never
};

class VirtualBoardFaults : public ::testing::TestWithParam<FaultCase> {};

TEST_P(VirtualBoardFaults, PlayOnCue) {
    const FaultCase& fault = GetParam();
    std::vector<std::string> arguments = {"--uhid"};
    arguments.insert(arguments.end(), fault.arguments.begin(), fault.arguments.end());
    Core core(Parse(arguments));
    for (int n = 1; n <= 4; ++n) {
        const Step step = core.Receive(kStatus.data(), kStatus.size());
        EXPECT_EQ(step.replies.size(), fault.repliesPerReport[n - 1]) << "report " << n;
        for (const Reply& reply : step.replies) {
            EXPECT_EQ(reply.bytes.size(), fault.replyBytes);
            EXPECT_EQ(reply.delayMs, fault.delayMs);
        }
        // The flag is raised on the chosen report alone. In the case that unplugs at 2, that
        // report still gets its reply, and so do 3 and 4, because the core itself does not stop
        // answering.
        EXPECT_EQ(step.unplug, n == fault.unplugAt) << "report " << n;
    }
}

// Where no reply is expected, as in the silent case, the reply size and delay are never compared.
INSTANTIATE_TEST_SUITE_P(
    Faults, VirtualBoardFaults,
    ::testing::Values(
        FaultCase{"Healthy", {}, {1, 1, 1, 1}, 64, 0, 0},
        FaultCase{"Silent", {"--silent"}, {0, 0, 0, 0}, 64, 0, 0},
        FaultCase{"LateReplies", {"--reply-delay=900"}, {1, 1, 1, 1}, 64, 900, 0},
        FaultCase{"ExtraReplyToTheThird", {"--extra-reply-after=3"}, {1, 1, 2, 1}, 64, 0, 0},
        FaultCase{"ShortReplies", {"--short-replies"}, {1, 1, 1, 1}, 8, 0, 0},
        FaultCase{"UnplugAfterTwo", {"--unplug-after=2"}, {1, 1, 1, 1}, 64, 0, 2},
        FaultCase{"ShortDescriptor", {"--short-descriptor"}, {1, 1, 1, 1}, 3, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(VirtualBoardCore, ReplugMovesTheJumperAndKeepsThePic) {
    // The erase is the first report and the program header the second, so the unplug falls just
    // when a data report is due.
    Core core(Parse({"--uhid", "--jumper=programming", "--unplug-after=2", "--replug-after=0"}));
    const std::vector<uint8_t> erase = Request({0, 0x77});
    core.Receive(erase.data(), erase.size());
    // A program header left half-done before the unplug is forgotten by the reset.
    const std::vector<uint8_t> header = Request({0, 0x52, 2, 0});
    EXPECT_TRUE(core.Receive(header.data(), header.size()).unplug);

    core.Replugged();
    // The jumper started at programming, so this shows that the replug moved it. The status
    // request below is answered only by the normal firmware, not by the boot loader.
    EXPECT_EQ(core.Board().jumper, sim::Jumper::Normal);
    EXPECT_FALSE(core.Board().InTransfer());
    EXPECT_EQ(core.Board().memory.Read(0), sim::kErasedWord);
    EXPECT_EQ(core.Board().erases, 1u);
    EXPECT_EQ(core.Receive(kStatus.data(), kStatus.size()).replies.size(), 1u);
    // More reports than the original limit of two go by, to show that the unplug happens once and
    // does not start counting afresh.
    for (int n = 0; n < 4; ++n) {
        EXPECT_FALSE(core.Receive(kStatus.data(), kStatus.size()).unplug) << "unplugged again";
    }
}

TEST(VirtualBoardCore, MemoryFileIsWrittenBackOnlyWhenThePicChanged) {
    const std::string path = test::TempPath("virtual_board_pic.hex");
    // The file must be absent at the start, or the check that a read-only run wrote nothing would
    // fail on a leftover.
    std::filesystem::remove(path);
    std::string error;
    {
        // Reading PIC memory is a boot loader command, so even this run needs the programming
        // jumper.
        Core reader(Parse({"--uhid", "--jumper=programming", "--simulate=" + path}));
        ASSERT_TRUE(reader.LoadMemory(error)) << error;
        const std::vector<uint8_t> read = Request({0, 0x72, 0, 0});
        EXPECT_EQ(reader.Receive(read.data(), read.size()).replies.size(), 1u);
        ASSERT_TRUE(reader.SaveMemoryIfChanged(error)) << error;
        EXPECT_FALSE(std::filesystem::exists(path)) << "a read-only run wrote the file";
    }
    {
        Core writer(Parse({"--uhid", "--jumper=programming", "--simulate=" + path}));
        ASSERT_TRUE(writer.LoadMemory(error)) << error;
        // The count of 2 covers the address word and one data word: the next report carries
        // address 0x0010 and 0x1234, both low byte first.
        const std::vector<uint8_t> header = Request({0, 0x52, 2, 0});
        const std::vector<uint8_t> data = Request({0, 0x10, 0x00, 0x34, 0x12});
        writer.Receive(header.data(), header.size());
        writer.Receive(data.data(), data.size());
        ASSERT_TRUE(writer.SaveMemoryIfChanged(error)) << error;
    }
    // No programming jumper is needed here, because the memory is inspected directly and not
    // through a report.
    Core later(Parse({"--uhid", "--simulate=" + path}));
    ASSERT_TRUE(later.LoadMemory(error)) << error;
    EXPECT_EQ(later.Board().memory.Read(0x10), 0x1234);
}

TEST(VirtualBoardTrace, LinesUpWithTheCommandLinesTrace) {
    const uint8_t bytes[] = {0x00, 0x73, 0xAB};
    // The time is right-aligned in ten columns, here six spaces and four digits, and bytes are two
    // lower-case hex digits each.
    EXPECT_EQ(TraceLine(1234, '>', bytes, 3), "      1234 > 00 73 ab\n");
}

}  // namespace
}  // namespace tavlo::vboard
