// Read PIC, Erase PIC and Write PIC on the real dialog over a simulated board:
// the order of prompts and reports on the wire, the log lines, the boxes, and a
// full erase / program / read-back round trip.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QCheckBox>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "pic/hex_record.h"
#include "pic/hex_writer.h"
#include "resources/control_ids.h"
#include "support/dialog_fixture.h"
#include "support/temp_files.h"

namespace tavlo::test {
namespace {

constexpr int kReadPic = res::kIdReadPic;
constexpr int kWritePic = res::kIdWritePic;
constexpr int kErasePic = res::kIdErasePic;
constexpr int kAddress = res::kIdAddressEdit;

// Every stopwatch reading moves the fake counter on by this many microseconds,
// so every logged duration is this number.
constexpr int64_t kTick = 250;

constexpr const char* kJumperBox = "box Jump QL3080";
constexpr const char* kReadResetBox = "box Lecture du PIC";
constexpr const char* kWriteResetBox = "box Programmation du PIC";
constexpr const char* kEraseBox = "box Effacement du PIC";
constexpr const char* kResultBox = "box PIC";

constexpr const char* kResetText = "Appuyer maintenant sur le bouton RESET";
constexpr const char* kSuccessText = "Programmation terminée avec succès";
constexpr const char* kCannotOpenText =
    "Fichier HEX refusé.\r\n\r\nLe fichier ne peut pas être ouvert.";
constexpr const char* kFailureText =
    "Echec de la programmation.\r\n\r\nAppuyez sur RESET et réessayez";

std::string Hex4(unsigned value) {
    char text[8];
    std::snprintf(text, sizeof text, "%04X", value & 0xFFFFu);
    return text;
}

// One Intel HEX data record holding `words` at a byte address, low byte first.
std::string DataRecord(uint16_t byteAddress, const std::vector<uint16_t>& words) {
    std::vector<uint8_t> bytes;
    for (uint16_t word : words) {
        bytes.push_back(static_cast<uint8_t>(word));
        bytes.push_back(static_cast<uint8_t>(word >> 8));
    }
    return FormatHexRecord(kHexData, byteAddress, bytes.data(), bytes.size());
}
const std::string kEndRecord = ":00000001FF\n";

std::string WriteHexFile(const std::string& text) {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(test->test_suite_name()) + "_" + test->name();
    for (char& c : name) {
        if (c == '/') {
            c = '_';
        }
    }
    const std::string path = test::TempPath(name + ".hex");
    std::FILE* file = std::fopen(path.c_str(), "wb");
    EXPECT_NE(file, nullptr) << path;
    if (file != nullptr) {
        std::fwrite(text.data(), 1, text.size(), file);
        std::fclose(file);
    }
    return path;
}

// The bytes a data report starts with: id, word address, then the words.
std::vector<uint8_t> DataReport(uint16_t wordAddress, const std::vector<uint16_t>& words) {
    std::vector<uint8_t> bytes = {0, static_cast<uint8_t>(wordAddress),
                                  static_cast<uint8_t>(wordAddress >> 8)};
    for (uint16_t word : words) {
        bytes.push_back(static_cast<uint8_t>(word));
        bytes.push_back(static_cast<uint8_t>(word >> 8));
    }
    return bytes;
}

std::vector<uint8_t> Prefix(const std::vector<uint8_t>& bytes, size_t n) {
    return {bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(std::min(n, bytes.size()))};
}

class PicCommandsTest : public DialogFixture {
protected:
    // The log without Write PIC's opening line (its file) and closing line (its result).
    std::vector<std::string> RecordLines() const {
        std::vector<std::string> lines;
        for (const std::string& line : Log()) {
            if (line.rfind("Programmation ", 0) != 0 &&
                line.rfind("Échec de la programmation", 0) != 0) {
                lines.push_back(line);
            }
        }
        return lines;
    }
    void SetUp() override {
        DialogFixture::SetUp();
        ui.clock.step = kTick;
        ui.onBox = [this](const BoxRequest& box) {
            boxMarks.emplace_back(sim.trace.size(), box.caption);
            waitDepthAtBox.push_back(ui.waitDepth);
        };
        board->jumper = sim::Jumper::Programming;
        OpenDialog();
    }

    // Forgets what was sent and shown so far.
    void Mark() {
        sim.ClearTrace();
        boxMarks.clear();
        waitDepthAtBox.clear();
        ui.boxes.clear();
    }

    // Boxes and output reports since the last Mark, in the order they happened:
    // "box <caption>", "read <address>", "erase", "header <byte 2>", "data <address>".
    std::vector<std::string> Timeline() const {
        std::vector<std::string> events;
        size_t box = 0;
        bool dataNext = false;
        for (size_t i = 0; i <= sim.trace.size(); ++i) {
            while (box < boxMarks.size() && boxMarks[box].first == i) {
                events.push_back("box " + boxMarks[box++].second);
            }
            if (i == sim.trace.size() || sim.trace[i].direction != sim::WireEvent::Out) {
                continue;
            }
            const std::vector<uint8_t>& r = sim.trace[i].bytes;
            if (dataNext) {
                events.push_back("data " + Hex4(r[1] | r[2] << 8));
                dataNext = false;
            } else if (r[1] == 0x72) {
                events.push_back("read " + Hex4(r[2] | r[3] << 8));
            } else if (r[1] == 0x77) {
                events.push_back("erase");
            } else if (r[1] == 0x52) {
                events.push_back("header " + std::to_string(r[2]));
                dataNext = r[2] != 0;
            } else {
                events.push_back("other");
            }
        }
        return events;
    }

    void ReadAt(const QString& address) {
        SetField(kAddress, address);
        Click(kReadPic);
    }

    // Write PIC with `text` as the chosen file.
    void WritePic(const std::string& text) {
        ui.files.push_back(WriteHexFile(text));
        Click(kWritePic);
    }

    std::vector<std::pair<size_t, std::string>> boxMarks;  // trace position, caption
    std::vector<int> waitDepthAtBox;
};

std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}
const std::vector<std::string> kPreamble = {"read 0000", "read 0000", "read 0000"};

// The RESET prompt taken below 0x2000: preamble, box, then the read itself.
std::vector<std::string> PromptedBelow(const std::string& address) {
    return Join({kPreamble, {kReadResetBox, "read " + address}});
}
// The RESET prompt taken after reads at 0x2000 or above: box, one read at 0, the read.
std::vector<std::string> PromptedAbove(const std::string& address) {
    return {kReadResetBox, "read 0000", "read " + address};
}

// ---------------------------------------------------------------------------
// Read PIC: which clicks run the RESET prompt, and how.

struct ReadStep {
    std::optional<QString> typed;  // none: the field as the previous click left it
    std::vector<std::string> expected;
    QString fieldAfter;
};
struct ReadScenario {
    const char* name;
    std::vector<ReadStep> steps;
};
void PrintTo(const ReadScenario& scenario, std::ostream* os) {
    *os << scenario.name;
}

const ReadStep kFirstRead = {std::nullopt, Join({{kJumperBox}, PromptedBelow("0000")}), "0x0004"};

class ReadPicPromptTest : public PicCommandsTest,
                          public ::testing::WithParamInterface<ReadScenario> {};

TEST_P(ReadPicPromptTest, PromptsAndReadsInOrder) {
    const ReadScenario& scenario = GetParam();
    for (size_t i = 0; i < scenario.steps.size(); ++i) {
        const ReadStep& step = scenario.steps[i];
        SCOPED_TRACE("click " + std::to_string(i + 1));
        Mark();
        if (step.typed) {
            ReadAt(*step.typed);
        } else {
            Click(kReadPic);
        }
        EXPECT_EQ(Timeline(), step.expected);
        EXPECT_EQ(Field(kAddress), step.fieldAfter);
    }
    EXPECT_TRUE(deviceAttached);
}

INSTANTIATE_TEST_SUITE_P(
    Scenarios, ReadPicPromptTest,
    ::testing::Values(
        // The jumper prompt puts the field back to 0 whatever was typed.
        ReadScenario{"FirstReadThenWalk",
                     {{"0x0100", Join({{kJumperBox}, PromptedBelow("0000")}), "0x0004"},
                      {std::nullopt, {"read 0004"}, "0x0008"}}},
        ReadScenario{"ZeroTypedAgain", {kFirstRead, {"0x0000", PromptedBelow("0000"), "0x0004"}}},
        ReadScenario{"EmptyFieldReadsZero", {kFirstRead, {"", PromptedBelow("0000"), "0x0004"}}},
        ReadScenario{"UnreadableFieldReadsZero",
                     {kFirstRead, {"0x", PromptedBelow("0000"), "0x0004"}}},
        ReadScenario{"WrapFrom1FFC",
                     {kFirstRead,
                      {"0x1FFC", {"read 1FFC"}, "0x0000"},
                      {std::nullopt, PromptedBelow("0000"), "0x0004"}}},
        ReadScenario{"WrapFrom1FFE", {kFirstRead, {"0x1ffe", {"read 1FFE"}, "0x0000"}}},
        // Decimal typing, and the configuration area walked without prompts.
        ReadScenario{"ConfigAreaWithoutPrompt",
                     {kFirstRead,
                      {"8192", {"read 2000"}, "0x2004"},
                      {std::nullopt, {"read 2004"}, "0x2008"}}},
        ReadScenario{"AddressKeptTo16Bits", {kFirstRead, {"0x12000", {"read 2000"}, "0x2004"}}},
        ReadScenario{"BackBelowConfigArea",
                     {kFirstRead,
                      {"0x2000", {"read 2000"}, "0x2004"},
                      {"0x0100", PromptedAbove("0100"), "0x0104"},
                      {std::nullopt, {"read 0104"}, "0x0108"}}},
        ReadScenario{"ZeroAfterConfigArea",
                     {kFirstRead,
                      {"0x2000", {"read 2000"}, "0x2004"},
                      {"0x0000", PromptedAbove("0000"), "0x0004"}}},
        // No wrap above 0x2000 until the end of the 16-bit range; the next
        // click starts from 0 again, with the preamble since P is 0.
        ReadScenario{"EndOf16BitRange",
                     {kFirstRead,
                      {"0xFFF8", {"read FFF8"}, "0xfffc"},
                      {std::nullopt, {"read FFFC"}, "0x0000"},
                      {std::nullopt, PromptedBelow("0000"), "0x0004"}}}),
    [](const ::testing::TestParamInfo<ReadScenario>& info) { return info.param.name; });

TEST_F(PicCommandsTest, ReadPicResetBoxAndLogLines) {
    const uint16_t words[] = {0x0123, 0x3ABC, 0x0001, 0x2000};
    for (uint32_t i = 0; i < 4; ++i) {
        board->memory.Write(i, words[i]);
        board->memory.Write(0x1FFC + i, static_cast<uint16_t>(0x0FED + i));
    }

    Click(kReadPic);
    ASSERT_EQ(ui.boxes.size(), 2u);
    EXPECT_EQ(ui.boxes[1].text, kResetText);
    EXPECT_EQ(ui.boxes[1].caption, "Lecture du PIC");
    EXPECT_EQ(ui.boxes[1].icon, BoxIcon::None);
    EXPECT_EQ(ui.boxes[1].buttons, BoxButtons::Ok);

    ReadAt("0x1ffc");
    // The preamble leaves nothing in the log: one line of words and one duration per click.
    EXPECT_EQ(Log(), (std::vector<std::string>{"0000 : 0123 3ABC 0001 2000", "250",
                                               "1FFC : 0FED 0FEE 0FEF 0FF0", "250"}));
    EXPECT_EQ(board->reads, 5u);
}

TEST_F(PicCommandsTest, ReadPicWithoutBootLoaderGoesOnWithoutExchanges) {
    board->jumper = sim::Jumper::Normal;  // the firmware does not answer reads

    Click(kReadPic);

    // The first preamble read times out and closes the board; nothing more is sent.
    EXPECT_EQ(Timeline(), (std::vector<std::string>{kJumperBox, "read 0000", kReadResetBox}));
    EXPECT_FALSE(deviceAttached);
    EXPECT_EQ(Log(), (std::vector<std::string>{"0000 : 0000 0000 0000 0000", "250"}));
    EXPECT_EQ(Field(kAddress), "0x0004");
}

// ---------------------------------------------------------------------------
// Erase PIC

TEST_F(PicCommandsTest, EraseConfirmedSendsEraseAndLogsItsDuration) {
    board->memory.Write(0x0005, 0x1234);
    board->memory.Write(0x1FFF, 0x0000);
    board->memory.Write(0x2007, 0x0ABC);
    Click(kReadPic);
    ReadAt("0x0104");  // leaves 04 01 in the address bytes of the output buffer
    const size_t logBefore = Log().size();
    Mark();

    Click(kErasePic);

    EXPECT_EQ(Timeline(), Join({kPreamble, {kEraseBox, "erase"}}));
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text,
              "ATTENTION, le PIC va être effacé\r\n\r\nVous confirmez l'effacement ?");
    EXPECT_EQ(ui.boxes[0].icon, BoxIcon::Exclamation);
    EXPECT_EQ(ui.boxes[0].buttons, BoxButtons::OkCancel);
    const auto written = Written();
    ASSERT_EQ(written.size(), 4u);
    EXPECT_EQ(Prefix(written[3], 4), (std::vector<uint8_t>{0x00, 0x77, 0x00, 0x00}));

    EXPECT_EQ(board->erases, 1u);
    for (uint32_t address = 0; address < 0x2008; ++address) {
        ASSERT_EQ(board->memory.Read(address), sim::kErasedWord) << Hex4(address);
    }
    const auto log = Log();
    ASSERT_EQ(log.size(), logBefore + 1);
    EXPECT_EQ(log.back(), "250");
    EXPECT_EQ(Field(kAddress), "0x0108");  // the erase leaves the field alone
}

TEST_F(PicCommandsTest, EraseCancelledSendsOnlyThePreamble) {
    board->memory.Write(0x0005, 0x1234);
    ui.answers = {BoxAnswer::Ok, BoxAnswer::Cancel};  // jumper prompt, then the confirmation

    Click(kErasePic);

    EXPECT_EQ(Timeline(), Join({{kJumperBox}, kPreamble, {kEraseBox}}));
    EXPECT_EQ(board->erases, 0u);
    EXPECT_EQ(board->memory.Read(0x0005), 0x1234);
    EXPECT_TRUE(Log().empty());
}

// ---------------------------------------------------------------------------
// Write PIC

const std::vector<uint16_t> kWords1 = {0x0100, 0x0201, 0x0302, 0x0403,
                                       0x0504, 0x0605, 0x0706, 0x3807};
const std::vector<uint16_t> kWords2 = {0x1234, 0x2ABC};
const std::vector<uint16_t> kWords3 = {0x0FED};
// Word addresses 0x0000, 0x0010 and 0x0020.
const std::string kThreeRecords = DataRecord(0x0000, kWords1) + DataRecord(0x0020, kWords2) +
                                  DataRecord(0x0040, kWords3) + kEndRecord;

TEST_F(PicCommandsTest, WritePicSendsEveryRecordThenTheEndHeader) {
    WritePic(kThreeRecords);

    ASSERT_EQ(ui.fileRequests.size(), 1u);
    EXPECT_EQ(ui.fileRequests[0].filterName, "Fichier hex");
    EXPECT_EQ(ui.fileRequests[0].pattern, "*.hex");
    EXPECT_EQ(ui.fileRequests[0].title, "");  // the toolkit's own "Open" title
    EXPECT_EQ(Timeline(), Join({{kJumperBox},
                                kPreamble,
                                {kWriteResetBox, "header 9", "data 0000", "header 3", "data 0010",
                                 "header 2", "data 0020", "header 0", kResultBox}}));

    const auto written = Written();
    ASSERT_EQ(written.size(), 10u);
    for (size_t header : {3u, 5u, 7u, 9u}) {
        EXPECT_EQ(written[header][1], 0x52);
        EXPECT_EQ(written[header][3], 0) << "type A unchecked";
    }
    EXPECT_EQ(Prefix(written[4], 19), DataReport(0x0000, kWords1));
    EXPECT_EQ(Prefix(written[6], 7), DataReport(0x0010, kWords2));
    EXPECT_EQ(Prefix(written[8], 5), DataReport(0x0020, kWords3));

    // Duration, word address, the second and third reply words, word count.
    EXPECT_EQ(RecordLines(),
              (std::vector<std::string>{"250 0000 0000 0008 0008", "250 0010 0010 0002 0002",
                                        "250 0020 0020 0001 0001"}));
    // Around them, the file's name as the run starts and the result as it ends.
    EXPECT_EQ(Log().front().rfind("Programmation du PIC avec tavlo_", 0), 0u) << Log().front();
    EXPECT_EQ(Log().back().rfind("Programmation terminée avec succès : tavlo_", 0), 0u)
        << Log().back();
    ASSERT_EQ(ui.boxes.size(), 3u);
    EXPECT_EQ(ui.boxes[1].text, kResetText);
    EXPECT_EQ(ui.boxes[1].icon, BoxIcon::None);
    EXPECT_EQ(ui.boxes[2].text, kSuccessText);
    EXPECT_EQ(ui.boxes[2].caption, "PIC");
    EXPECT_EQ(ui.boxes[2].icon, BoxIcon::None);
    EXPECT_EQ(ui.boxes[2].buttons, BoxButtons::Ok);
    // The wait cursor comes after the RESET box and is gone before the result.
    EXPECT_EQ(ui.cursorEvents, (std::vector<std::string>{"wait+", "wait-"}));
    EXPECT_EQ(waitDepthAtBox, (std::vector<int>{0, 0, 0}));

    EXPECT_EQ(board->endHeaders, 1u);
    ASSERT_EQ(board->programmed.size(), 3u);
    EXPECT_EQ(board->memory.Read(0x0007), 0x3807);
    EXPECT_EQ(board->memory.Read(0x0011), 0x2ABC);
    EXPECT_EQ(board->memory.Read(0x0020), 0x0FED);
    EXPECT_TRUE(deviceAttached);
}

TEST_F(PicCommandsTest, WritePicTypeAGoesInEveryHeader) {
    static_cast<QCheckBox*>(dialog->Control(res::kIdTypeA))->setChecked(true);

    WritePic(kThreeRecords);

    const auto written = Written();
    ASSERT_EQ(written.size(), 10u);
    for (size_t header : {3u, 5u, 7u, 9u}) {
        EXPECT_EQ(written[header][3], 1) << header;
    }
    ASSERT_EQ(board->programmed.size(), 3u);
    EXPECT_TRUE(board->programmed[2].typeA);
    EXPECT_EQ(ui.boxes.back().text, kSuccessText);
}

// With the board gone before the run, only the end of the data can end well:
// the first record's header fails and its status stays the handler's marker.
struct GoneBoardCase {
    const char* name;
    std::string file;
    const char* result;
    size_t logLines;
};
void PrintTo(const GoneBoardCase& gone, std::ostream* os) {
    *os << gone.name;
}

class WritePicBoardGoneTest : public PicCommandsTest,
                              public ::testing::WithParamInterface<GoneBoardCase> {};

TEST_P(WritePicBoardGoneTest, EndsWithoutSendingAnything) {
    sim.Find("/dev/hidraw-board")->faults.vanishAtReport = 0;

    WritePic(GetParam().file);

    EXPECT_FALSE(deviceAttached);
    EXPECT_TRUE(sim.trace.empty());
    EXPECT_EQ(board->endHeaders, 0u);
    EXPECT_EQ(RecordLines().size(), GetParam().logLines);
    ASSERT_FALSE(ui.boxes.empty());
    EXPECT_EQ(ui.boxes.back().text, GetParam().result);
    EXPECT_EQ(ui.boxes.back().caption, "PIC");
}

INSTANTIATE_TEST_SUITE_P(
    Files, WritePicBoardGoneTest,
    // Even with one record to program, a header that never reached the board
    // is not a success.
    ::testing::Values(GoneBoardCase{"OneRecord", DataRecord(0x0000, kWords1) + kEndRecord,
                                    kFailureText, 1},
                      GoneBoardCase{"ThreeRecords", kThreeRecords, kFailureText, 1}),
    [](const ::testing::TestParamInfo<GoneBoardCase>& info) { return info.param.name; });

TEST_F(PicCommandsTest, WritePicStopsAtTheFirstRefusedRecord) {
    board->memory.Protect(0x0011, 0x0011);  // the second word of the second record
    board->refusalStatus = 0x0100;          // nonzero only in its high byte

    WritePic(kThreeRecords);

    EXPECT_EQ(
        Timeline(),
        Join({{kJumperBox},
              kPreamble,
              {kWriteResetBox, "header 9", "data 0000", "header 3", "data 0010", kResultBox}}));
    // The log names the refused piece's word address and the file line of its record.
    EXPECT_EQ(RecordLines(),
              (std::vector<std::string>{
                  "250 0000 0000 0008 0008", "250 0010 0010 0002 0002",
                  "Enregistrement refusé par le chargeur : mot 0x0010, ligne 2, état 0x0100"}));
    EXPECT_EQ(Log().back().rfind("Échec de la programmation : tavlo_", 0), 0u) << Log().back();
    EXPECT_EQ(ui.boxes.back().text, kFailureText);
    EXPECT_EQ(ui.boxes.back().caption, "PIC");
    EXPECT_EQ(waitDepthAtBox.back(), 0);
    EXPECT_EQ(board->endHeaders, 0u);
    EXPECT_EQ(board->memory.Read(0x0020), sim::kErasedWord);
    EXPECT_TRUE(deviceAttached);
}

// Every record accepted, but the end header lost: the run did not end, and the
// operator must not be told it did.
struct EndHeaderLost {
    const char* name;
    void (*fault)(sim::Faults&);
    const char* errorBox;
};
void PrintTo(const EndHeaderLost& lost, std::ostream* os) {
    *os << lost.name;
}

class WritePicEndHeaderLostTest : public PicCommandsTest,
                                  public ::testing::WithParamInterface<EndHeaderLost> {};

TEST_P(WritePicEndHeaderLostTest, EndsWithTheFailureBox) {
    GetParam().fault(sim.Find("/dev/hidraw-board")->faults);

    WritePic(kThreeRecords);

    ASSERT_EQ(board->programmed.size(), 3u);
    EXPECT_EQ(board->endHeaders, 0u);
    EXPECT_FALSE(deviceAttached);
    EXPECT_EQ(RecordLines().size(), 3u);
    const std::vector<std::string> texts = ui.BoxTexts();
    ASSERT_EQ(texts.size(), 4u);  // jumper, RESET, the write error, the result
    EXPECT_EQ(texts[2], GetParam().errorBox);
    EXPECT_EQ(texts[3], kFailureText);
    EXPECT_EQ(ui.boxes[3].caption, "PIC");
}

// Writes 0-2 are the preamble's, then three headers and data reports: the end
// header is write 9, and report 15 counting the replies.
INSTANTIATE_TEST_SUITE_P(
    Faults, WritePicEndHeaderLostTest,
    ::testing::Values(EndHeaderLost{"WriteRefused", [](sim::Faults& f) { f.failWriteAt = 9; },
                                    "WriteFile: Input/output error"},
                      EndHeaderLost{"BoardGone", [](sim::Faults& f) { f.vanishAtReport = 15; },
                                    "WriteFile: No such device"}),
    [](const ::testing::TestParamInfo<EndHeaderLost>& info) { return info.param.name; });

TEST_F(PicCommandsTest, WritePicTimeOutIsAFailure) {
    // Words 0..3 read 0, so the preamble replies leave a zero status in the
    // input buffer: only the handler's own marker can make the lost reply fail.
    for (uint32_t i = 0; i < 4; ++i) {
        board->memory.Write(i, 0);
    }
    ui.onBox = [this](const BoxRequest& box) {
        boxMarks.emplace_back(sim.trace.size(), box.caption);
        if (box.text == kResetText) {
            sim.Find("/dev/hidraw-board")->faults.silent = true;
        }
    };

    WritePic(DataRecord(0x0100, kWords1) + kThreeRecords);

    EXPECT_EQ(
        Timeline(),
        Join({{kJumperBox}, kPreamble, {kWriteResetBox, "header 9", "data 0080", kResultBox}}));
    EXPECT_FALSE(deviceAttached);
    ASSERT_EQ(RecordLines().size(), 1u);
    EXPECT_EQ(RecordLines()[0].rfind("250 0080 ", 0), 0u) << RecordLines()[0];
    EXPECT_EQ(ui.boxes.back().text, kFailureText);
    EXPECT_EQ(board->endHeaders, 0u);
}

struct MalformedFile {
    const char* name;
    std::string text;
    std::string message;
};
void PrintTo(const MalformedFile& file, std::ostream* os) {
    *os << file.name;
}

class WritePicMalformedTest : public PicCommandsTest,
                              public ::testing::WithParamInterface<MalformedFile> {};

TEST_P(WritePicMalformedTest, RefusedBeforeAnythingIsSent) {
    const uint16_t before = board->memory.Read(0);

    WritePic(GetParam().text);

    EXPECT_EQ(Timeline(), (std::vector<std::string>{kJumperBox, kWriteResetBox}));
    ASSERT_EQ(ui.boxes.size(), 2u);
    EXPECT_EQ(ui.boxes[1].text, GetParam().message);
    EXPECT_EQ(ui.boxes[1].icon, BoxIcon::Exclamation);
    EXPECT_EQ(ui.boxes[1].buttons, BoxButtons::Ok);
    EXPECT_TRUE(sim.trace.empty());
    EXPECT_TRUE(board->programmed.empty());
    EXPECT_EQ(board->memory.Read(0), before);
    // One line: the refused file's name and the reason.
    ASSERT_EQ(Log().size(), 1u);
    EXPECT_EQ(Log()[0].rfind("Fichier HEX refusé : ", 0), 0u) << Log()[0];
    EXPECT_TRUE(ui.cursorEvents.empty());
}

std::string WithBadChecksum(std::string record) {
    record[record.size() - 2] = record[record.size() - 2] == '0' ? '1' : '0';
    return record;
}

INSTANTIATE_TEST_SUITE_P(
    Files, WritePicMalformedTest,
    ::testing::Values(
        // Good records before the damage must not reach the PIC either.
        MalformedFile{"BadChecksumOnLine3",
                      DataRecord(0x0000, kWords1) + DataRecord(0x0020, kWords2) +
                          WithBadChecksum(DataRecord(0x0040, kWords3)) + kEndRecord,
                      "Fichier HEX refusé.\r\n\r\nLigne 3 : somme de contrôle incorrecte."},
        MalformedFile{"BadDigit", ":02000000G0013D\n" + kEndRecord,
                      "Fichier HEX refusé.\r\n\r\nLigne 1 : chiffre hexadécimal invalide."},
        MalformedFile{"CutShort", DataRecord(0x0000, kWords1) + DataRecord(0x0020, kWords2),
                      "Fichier HEX refusé.\r\n\r\nEnregistrement de fin de fichier absent."},
        MalformedFile{"NonzeroExtendedAddress",
                      DataRecord(0x0000, kWords1) + ":020000040001F9\n" +
                          DataRecord(0x0000, kWords2) + kEndRecord,
                      "Fichier HEX refusé.\r\n\r\nLigne 2 : adresse étendue hors de portée."},
        // Nothing to program: an erase-free write would still say it succeeded.
        MalformedFile{"EndRecordOnly", kEndRecord,
                      "Fichier HEX refusé.\r\n\r\nLe fichier ne contient aucun mot pour le PIC."},
        MalformedFile{
            "RecordThatLostItsColon",
            DataRecord(0x0000, kWords1) + " " + DataRecord(0x0020, kWords2).substr(1) + kEndRecord,
            "Fichier HEX refusé.\r\n\r\nLigne 2 : enregistrement sans le « : » qui doit "
            "le commencer."},
        MalformedFile{"RecordAfterTheEnd",
                      DataRecord(0x0000, kWords1) + kEndRecord + DataRecord(0x0020, kWords2),
                      "Fichier HEX refusé.\r\n\r\nLigne 3 : enregistrement après "
                      "l'enregistrement de fin de fichier."}),
    [](const ::testing::TestParamInfo<MalformedFile>& info) { return info.param.name; });

// Address and start records that change nothing for 16-bit word addresses are
// passed over; the data around them go out as usual.
TEST_F(PicCommandsTest, WritePicPassesOverAddressAndStartRecords) {
    WritePic(":020000040000FA\n" + DataRecord(0x0000, kWords2) + ":020000020000FC\n" +
             ":0400000300001234B3\n:0400000500000100F6\n" + DataRecord(0x0020, kWords3) +
             kEndRecord);

    EXPECT_EQ(Timeline(), Join({{kJumperBox},
                                kPreamble,
                                {kWriteResetBox, "header 3", "data 0000", "header 2", "data 0010",
                                 "header 0", kResultBox}}));
    EXPECT_EQ(ui.boxes.back().text, kSuccessText);
}

// A file that cannot be opened (a dangling path here: a file the program may not
// read fails the same way, but root reads any file) is told in the box the
// verify shows for it; nothing is logged and nothing sent.
TEST_F(PicCommandsTest, WritePicCancelledOrUnopenableSendsNothingButReadPromptsAgain) {
    Click(kReadPic);
    Click(kReadPic);  // the field now holds 0x0008 and no prompt is due
#ifdef _WIN32
    // A symbolic link takes a privilege on Windows: a name in a missing folder stands in.
    const std::string dangling = test::TempPath("no-such-folder/dangling.hex");
#else
    const std::string dangling = test::TempPath("dangling.hex");
    std::remove(dangling.c_str());
    ASSERT_EQ(symlink("/nonexistent/tavlo.hex", dangling.c_str()), 0);
#endif
    const struct {
        std::optional<std::string> choice;
        std::vector<std::string> boxes;
        const char* next;  // the address the following Read PIC reads
    } cases[] = {
        {std::nullopt, {}, "0008"},
        {"/nonexistent/tavlo.hex", {kCannotOpenText}, "000C"},
        {dangling, {kCannotOpenText}, "0010"},
    };

    for (const auto& c : cases) {
        SCOPED_TRACE(c.choice.value_or("cancelled"));
        Mark();
        const size_t logLines = Log().size();
        ui.files.push_back(c.choice);
        Click(kWritePic);
        EXPECT_TRUE(sim.trace.empty());
        EXPECT_EQ(ui.BoxTexts(), c.boxes);
        for (const BoxRequest& box : ui.boxes) {
            EXPECT_EQ(box.caption, "Programmation du PIC");
            EXPECT_EQ(box.icon, BoxIcon::Exclamation);
        }
        // A file that cannot be opened leaves its line; a cancelled chooser none.
        EXPECT_EQ(Log().size(), logLines + (c.choice ? 1u : 0u));

        Mark();
        Click(kReadPic);
        EXPECT_EQ(Timeline(), PromptedBelow(c.next));
    }
    EXPECT_EQ(ui.fileRequests.size(), 3u);
    std::remove(dangling.c_str());
}

#ifndef _WIN32  // FIFOs are POSIX's
// A FIFO without a writer would block the open, and one with a writer could be
// read once only: the click must return, and never end in success over a PIC
// that got nothing.
TEST_F(PicCommandsTest, WritePicRefusesAFifo) {
    const std::string path = test::TempPath("pipe.hex");
    std::remove(path.c_str());
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0) << path;
    ui.files.push_back(path);

    Click(kWritePic);
    std::remove(path.c_str());

    for (const BoxRequest& box : ui.boxes) {
        EXPECT_NE(box.text, "Programmation terminée avec succès");
    }
    EXPECT_EQ(board->endHeaders, 0u);
    EXPECT_TRUE(board->programmed.empty());
    ASSERT_EQ(ui.boxes.size(), 2u);  // the jumper prompt, then the refusal
    EXPECT_NE(ui.boxes[1].text.find("n'est pas un fichier ordinaire"), std::string::npos)
        << ui.boxes[1].text;
    EXPECT_EQ(ui.boxes[1].caption, "Programmation du PIC");
}

// A pipe cannot be checked and then sent as it was checked: nothing goes to the
// board, and above all no success box over an untouched PIC.
TEST_F(PicCommandsTest, WritePicSendsNothingFromAPipe) {
    const std::string path = test::TempPath("pipe.hex");
    std::remove(path.c_str());
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0) << path;
    // Held open for reading, so that the writer neither waits nor finds the pipe closed.
    const int keep = open(path.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(keep, 0);
    if (std::FILE* out = std::fopen(path.c_str(), "w")) {
        std::fputs(kThreeRecords.c_str(), out);  // fits in the pipe's buffer
        std::fclose(out);
    }
    ui.files.push_back(path);

    Click(kWritePic);

    close(keep);
    std::remove(path.c_str());
    EXPECT_TRUE(sim.trace.empty());
    EXPECT_TRUE(board->programmed.empty());
    EXPECT_EQ(board->endHeaders, 0u);
    for (const BoxRequest& box : ui.boxes) {
        EXPECT_NE(box.caption, "PIC") << box.text;
    }
}
#endif

// What goes out is the file as it was checked, even when it is rewritten while
// the RESET box waits for the operator.
TEST_F(PicCommandsTest, WritePicSendsTheFileAsItWasChecked) {
    const std::string path = WriteHexFile(kThreeRecords);
    ui.onBox = [this, &path](const BoxRequest& box) {
        boxMarks.emplace_back(sim.trace.size(), box.caption);
        if (box.caption == "Programmation du PIC") {
            // Another record, a line no check would pass, and no end record.
            const std::string damaged =
                DataRecord(0x0000, {0x0BAD, 0x0BAD}) + ":10zz not a record\n";
            if (std::FILE* out = std::fopen(path.c_str(), "wb")) {
                std::fputs(damaged.c_str(), out);
                std::fclose(out);
            }
        }
    };
    ui.files.push_back(path);

    Click(kWritePic);

    EXPECT_EQ(Timeline(), Join({{kJumperBox},
                                kPreamble,
                                {kWriteResetBox, "header 9", "data 0000", "header 3", "data 0010",
                                 "header 2", "data 0020", "header 0", kResultBox}}));
    const auto written = Written();
    ASSERT_EQ(written.size(), 10u);
    EXPECT_EQ(Prefix(written[4], 19), DataReport(0x0000, kWords1));
    EXPECT_EQ(board->memory.Read(0x0000), kWords1[0]);
    EXPECT_EQ(ui.boxes.back().text, kSuccessText);
}

TEST_F(PicCommandsTest, ReadAfterCompletedWritePrompts) {
    Click(kReadPic);
    ReadAt("0x2000");
    WritePic(DataRecord(0x0000, kWords1) + kEndRecord);
    Mark();

    ReadAt("0x2004");

    // Still above 0x2000 on both sides, yet the write asks for a fresh RESET.
    EXPECT_EQ(Timeline(), PromptedAbove("2004"));
}

// How records are cut to the report's capacity is the operation's (pinned in the
// operations' tests for every report size); the window's part is where the
// pieces stand between its boxes, and their lines in its log.
class WritePicSplitTest : public PicCommandsTest {
protected:
    WritePicSplitTest() { outputLength = 21; }  // (21 - 3) / 2 = 9 words a report
};

TEST_F(WritePicSplitTest, LongRecordGoesInPiecesBetweenTheBoxes) {
    std::vector<uint16_t> words;
    for (uint16_t i = 0; i < 16; ++i) {
        words.push_back(static_cast<uint16_t>(0x1000 + i));
    }

    WritePic(DataRecord(0x0040, words) + kEndRecord);

    EXPECT_EQ(Timeline(), Join({{kJumperBox},
                                kPreamble,
                                {kWriteResetBox, "header 10", "data 0020", "header 8", "data 0029",
                                 "header 0", kResultBox}}));
    EXPECT_EQ(RecordLines(),
              (std::vector<std::string>{"250 0020 0020 0009 0009", "250 0029 0029 0007 0007"}));
    EXPECT_EQ(ui.boxes.back().text, kSuccessText);
}

// A board whose output report cannot carry the address and one word.
class WritePicShortReportTest : public PicCommandsTest {
protected:
    WritePicShortReportTest() { outputLength = 4; }
};

TEST_F(WritePicShortReportTest, RefusedBeforeAnythingIsSent) {
    WritePic(kThreeRecords);

    EXPECT_EQ(Timeline(), (std::vector<std::string>{kJumperBox, kWriteResetBox}));
    ASSERT_EQ(ui.boxes.size(), 2u);
    EXPECT_EQ(ui.boxes[1].text,
              "Les rapports de l'interface sont trop courts pour programmer le PIC.");
    EXPECT_EQ(ui.boxes[1].icon, BoxIcon::Exclamation);
    EXPECT_TRUE(board->programmed.empty());
}

// ---------------------------------------------------------------------------
// Erase, program a whole 8K-word image, read it all back through the log.

TEST_F(PicCommandsTest, RoundTripEraseWriteReadBack) {
    constexpr uint32_t kWords = 0x2000;
    std::vector<uint16_t> image(kWords);
    uint32_t state = 12345;
    for (uint16_t& word : image) {
        state = state * 1103515245u + 12345u;
        word = static_cast<uint16_t>((state >> 8) % 0x3FFF);  // never the erased value
    }
    std::string text;
    for (uint32_t first = 0; first < kWords; first += 8) {
        text += DataRecord(static_cast<uint16_t>(2 * first),
                           std::vector<uint16_t>(image.begin() + first, image.begin() + first + 8));
    }
    text += kEndRecord;
    Click(kErasePic);
    ASSERT_EQ(board->erases, 1u);
    WritePic(text);
    ASSERT_EQ(ui.boxes.back().text, kSuccessText);
    ASSERT_EQ(board->programmed.size(), kWords / 8);
    const size_t logBefore = Log().size();

    for (uint32_t click = 0; click < kWords / 4; ++click) {
        Click(kReadPic);
    }

    EXPECT_EQ(Field(kAddress), "0x0000");
    const auto log = Log();
    ASSERT_EQ(log.size(), logBefore + kWords / 2);
    EXPECT_EQ(log[logBefore], "0000 : 1F65 06C3 2875 2ACC");
    size_t mismatches = 0;
    for (uint32_t i = 0; i < kWords / 4; ++i) {
        const uint32_t a = 4 * i;
        const std::string expected = Hex4(a) + " : " + Hex4(image[a]) + " " + Hex4(image[a + 1]) +
                                     " " + Hex4(image[a + 2]) + " " + Hex4(image[a + 3]);
        const std::string& line = log[logBefore + 2 * i];
        if (line != expected && ++mismatches <= 5) {
            ADD_FAILURE() << "read " << line << ", file " << expected;
        }
    }
    EXPECT_EQ(mismatches, 0u);
}

// ---------------------------------------------------------------------------
// Before the board was ever found the three buttons do nothing at all.

class PicCommandsWithoutBoardTest : public DialogFixture {
protected:
    PicCommandsWithoutBoardTest() { addBoard = false; }
};

TEST_F(PicCommandsWithoutBoardTest, ClicksAreIgnored) {
    OpenDialog();
    SetField(kAddress, "0x0100");
    ui.files.push_back(WriteHexFile(kThreeRecords));

    Click(kReadPic);
    Click(kErasePic);
    Click(kWritePic);

    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_TRUE(ui.fileRequests.empty());
    EXPECT_TRUE(sim.trace.empty());
    EXPECT_TRUE(Log().empty());
    EXPECT_EQ(Field(kAddress), "0x0100");
    EXPECT_FALSE(dialog->m_programmingMode);
}

}  // namespace
}  // namespace tavlo::test
