// Read PIC, Erase PIC and Write PIC through the real dialog over the simulated
// board, compared with a stored transcript: every report written (or refused)
// and every read (its bytes, or how it ended), byte for byte, with the boxes, the
// log lines, the wait cursor and the address field in the order they happened.
// Any change in what goes on the wire shows up as a changed line.
//
// TAVLO_UPDATE_WIRE_REFERENCE=1 rewrites the transcripts from the current code.
#include <QCheckBox>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <ostream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "pic/hex_record.h"
#include "pic/hex_test_files.h"
#include "pic/hex_writer.h"
#include "resources/control_ids.h"
#include "support/dialog_fixture.h"
#include "transport/forwarding_platform.h"

namespace tavlo::test {
namespace {

// Runs scripted sequences of dialog clicks and checks the event list they produce, line by line,
// against a text file named after the case. A platform wrapper sits between the dialog and the
// simulated board and reports each write, read and pause to the fixture, which keeps one list of
// lines for wire traffic, boxes, log, cursor and clicks. Log and cursor entries are only polled,
// so they are pulled in before each wire call, before each box and after each click; that polling
// is what keeps the list in true order. A case sets its faults, calls Open, which empties the
// list, and then clicks.
constexpr int kReadPic = res::kIdReadPic;
constexpr int kWritePic = res::kIdWritePic;
constexpr int kErasePic = res::kIdErasePic;
constexpr int kAddress = res::kIdAddressEdit;
constexpr int kTypeA = res::kIdTypeA;
constexpr const char* kBoardPath = "/dev/hidraw-board";

// Two lower-case digits per byte, separated by spaces: 0x01, 0xAB gives "01 ab". The four chars of
// the buffer hold the longest piece, a space, two digits and the terminating null. A length of 0
// gives an empty string.
std::string HexBytes(const uint8_t* bytes, size_t length) {
    std::string text;
    char byte[4];
    for (size_t i = 0; i < length; ++i) {
        std::snprintf(byte, sizeof byte, i ? " %02x" : "%02x", bytes[i]);
        text += byte;
    }
    return text;
}

// Keeps a box text on one transcript line, since the comparison splits at line feeds: a blank line
// in a box becomes \r\n\r\n spelled out. Other characters pass unchanged.
std::string Escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\r') {
            out += "\\r";
        } else if (c == '\n') {
            out += "\\n";
        } else {
            out += c;
        }
    }
    return out;
}

// Passes every call on to the simulated platform and notes each report written
// and each read with how it ended; `before` runs first, so that what the dialog
// did since the last report lands in the transcript ahead of it.
class TranscribingPlatform : public hid::ForwardingPlatform {
public:
    TranscribingPlatform(hid::Platform& inner, std::function<void(const std::string&)> note,
                         std::function<void()> before)
        : ForwardingPlatform(inner), m_note(std::move(note)), m_before(std::move(before)) {}

    bool Write(hid::Handle handle, const uint8_t* report, size_t length) override {
        // Must come before the call to the inner platform: a log line the dialog added since the
        // last report would otherwise appear after this one.
        m_before();
        const bool ok = m_inner.Write(handle, report, length);
        // A refused report is noted with its bytes too, so the transcript shows what the dialog
        // tried to send.
        m_note(std::string(ok ? "> " : "> refused ") + HexBytes(report, length));
        return ok;
    }
    hid::WaitResult Read(hid::Handle handle, uint8_t* report, size_t length,
                         int timeoutMs) override {
        m_before();
        const hid::WaitResult result = m_inner.Read(handle, report, length, timeoutMs);
        // Only a received report has bytes worth noting. For a time-out the line gives the limit
        // the caller asked for, not a measured time, so it is the same on every run.
        switch (result) {
            case hid::WaitResult::Report:
                m_note("< " + HexBytes(report, length));
                break;
            case hid::WaitResult::Timeout:
                m_note("< time-out after " + std::to_string(timeoutMs) + " ms");
                break;
            case hid::WaitResult::Failed:
                m_note("< failed");
                break;
            case hid::WaitResult::Stopped:
                m_note("< stopped");
                break;
        }
        return result;
    }
    // The wait of a receive on a board already closed: no read, the same time-out.
    void Pause(int millis) override {
        m_before();
        m_inner.Pause(millis);
        // Worded exactly like a read's time-out, so a closed board and a silent one give the same
        // line here; the field line after the click tells them apart.
        m_note("< time-out after " + std::to_string(millis) + " ms");
    }

private:
    std::function<void(const std::string&)> m_note;
    std::function<void()> m_before;
};

// Owns the transcript and the scripted actions. The using-declarations make the fixture's members
// public because the cases are lambdas outside the class and reach the board, the faults and the
// queued answers through a reference.
class PicWireReferenceTest : public DialogFixture {
public:
    using DialogFixture::board;
    using DialogFixture::dialog;
    using DialogFixture::sim;
    using DialogFixture::ui;

    void SetUp() override {
        DialogFixture::SetUp();
        // Has to precede Open, so that the dialog's calls pass through the transcribing wrapper
        // from its creation on.
        InstallPlatform(&m_transcribing);
        ui.clock.step = 250;  // every logged duration reads 250
        ui.onBox = [this](const BoxRequest& box) {
            Catch();
            // The answer is read from the front of the queue without removing it; with nothing
            // queued the box counts as answered with OK.
            const char* answer =
                ui.answers.empty() || ui.answers.front() == BoxAnswer::Ok ? "ok" : "cancel";
            Note("box [" + box.caption + "] " +
                 (box.icon == BoxIcon::Exclamation ? "exclamation " : "") +
                 (box.buttons == BoxButtons::OkCancel ? "ok+cancel" : "ok") + " \"" +
                 Escaped(box.text) + "\" -> " + answer);
            // Runs after the box was noted, so a fault switched on here affects only what follows
            // the box in the transcript.
            if (onBox) {
                onBox(box);
            }
        };
        // Words that differ from each other and from the erased value, so that a
        // read from the wrong address shows.
        for (uint32_t address = 0; address < 0x2000; ++address) {
            // The odd multiplier gives every address below 0x2000 its own 14-bit value: address 1
            // holds 0x0178, address 0x0100 holds 0x2355.
            board->memory.Write(address,
                                static_cast<uint16_t>((address * 0x0123u + 0x55u) & 0x3FFF));
        }
        for (uint32_t address : {0x2000u, 0x2001u, 0x2002u, 0x2003u, 0x2007u}) {
            // The low digit repeats the address: 0x2007 holds 0x1007. Addresses 0x2004 to 0x2006
            // are left out.
            board->memory.Write(address, static_cast<uint16_t>(0x1000 + address - 0x2000));
        }
        board->jumper = sim::Jumper::Programming;
    }

    void Note(const std::string& line) { m_lines.push_back(line); }
    // Brings the log and the cursor up to date in the transcript.
    void Catch() {
        // Platform calls can arrive while there is no dialog to ask for its log. The counters stay
        // where they are, so nothing is skipped later.
        if (!dialog) {
            return;
        }
        // The counters remember how much was already noted, so calling this repeatedly adds only
        // new entries. Within one call the log lines come before the cursor events.
        const std::vector<std::string> log = Log();
        for (; m_logSeen < log.size(); ++m_logSeen) {
            // A temporary file's name carries the process id: the transcript keeps it out.
            Note("log " +
                 std::regex_replace(log[m_logSeen], std::regex("tavlo_[0-9]+_"), "tavlo_PID_"));
        }
        for (; m_cursorSeen < ui.cursorEvents.size(); ++m_cursorSeen) {
            Note("cursor " + ui.cursorEvents[m_cursorSeen]);
        }
    }

    void Open() {
        OpenDialog();
        // Moves the counters past the start-up entries before the list is emptied; without it they
        // would turn up at the first click.
        Catch();
        m_lines.clear();  // start-up is not what is compared here
    }
    void ClickNamed(int id, const std::string& name) {
        Note("click " + name);
        Click(id);
        // Picks up what the dialog logged after its last report or box, so that it stands before
        // the field line closing the click.
        Catch();
        Note("field " + Field(kAddress).toStdString() + (deviceAttached ? "" : " (board closed)"));
    }
    // Without an argument the address field is left as the previous action left it, so a run of
    // plain reads shows how the dialog moves the address on.
    void ReadPic(const char* typed = nullptr) {
        if (typed != nullptr) {
            SetField(kAddress, typed);
            Note(std::string("type ") + typed);
        }
        ClickNamed(kReadPic, "Read PIC");
    }
    void WritePic(const std::string& path) {
        // Queued before the click, because the dialog asks for the file while the click is being
        // handled.
        ui.files.push_back(path);
        ClickNamed(kWritePic, "Write PIC");
    }

    std::string Transcript() const {
        std::string text;
        for (const std::string& line : m_lines) {
            text += line + "\n";
        }
        return text;
    }

    // Called inside a box, after it was noted (fault cues).
    std::function<void(const BoxRequest&)> onBox;

private:
    std::vector<std::string> m_lines;
    // Number of log lines already in the transcript; m_cursorSeen does the same for cursor events.
    size_t m_logSeen = 0;
    size_t m_cursorSeen = 0;
    TranscribingPlatform m_transcribing{sim, [this](const std::string& line) { Note(line); },
                                        [this] { Catch(); }};
};

// The address is in bytes, twice the word address, and each word goes low byte first. Each word
// adds 0x0101 to the one before, so both of its bytes change: 0x0A01, 0x0B02 become 01 0A 02 0B.
std::string DataRecord(uint16_t byteAddress, uint16_t firstWord, size_t count) {
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i < count; ++i) {
        const uint16_t word = static_cast<uint16_t>(firstWord + 0x0101 * i);
        bytes.push_back(static_cast<uint8_t>(word));
        bytes.push_back(static_cast<uint8_t>(word >> 8));
    }
    return FormatHexRecord(kHexData, byteAddress, bytes.data(), bytes.size());
}
const std::string kEnd = ":00000001FF\n";

// Two records of 8 and 2 words (word addresses 0x0100 and 0x0110).
std::string TwoRecordFile() {
    // The records leave a gap: words 0x0100 to 0x0107, then 0x0110 and 0x0111. The fault cases
    // count on exactly two records.
    return WriteHexTestFile("wire_two",
                            DataRecord(0x0200, 0x0A01, 8) + DataRecord(0x0220, 0x0B02, 2) + kEnd);
}
// A 32-word record: more than the 31 words a 65-byte data report carries.
std::string LongRecordFile() {
    // 64 data bytes at word 0x0200, one word over the limit, then two words at 0x0240.
    return WriteHexTestFile("wire_long",
                            DataRecord(0x0400, 0x0C03, 32) + DataRecord(0x0480, 0x0D04, 2) + kEnd);
}

struct WireCase {
    // Serves both as the googletest suffix and as the transcript's file name, so it must be
    // unique, made of letters and digits, and renamed together with its file.
    const char* name;
    std::function<void(PicWireReferenceTest&)> run;
};
// Found by googletest when it prints the parameter, which would otherwise appear as raw bytes.
void PrintTo(const WireCase& wire, std::ostream* os) {
    *os << wire.name;
}

class PicWireReference : public PicWireReferenceTest,
                         public ::testing::WithParamInterface<WireCase> {};

// A final line feed adds no empty line. A carriage return stays in its line, so a transcript
// stored with CRLF endings would not match.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

TEST_P(PicWireReference, MatchesStoredTranscript) {
    GetParam().run(*this);
    const std::string live = Transcript();
    const std::string path = std::string(TAVLO_WIRE_REFERENCE_DIR) + "/" + GetParam().name + ".txt";

    const char* update = std::getenv("TAVLO_UPDATE_WIRE_REFERENCE");
    // Only the value "1" records. The test then returns without comparing, so a pass in this mode
    // says nothing about the behaviour.
    if (update != nullptr && std::string(update) == "1") {
        std::ofstream out(path, std::ios::binary);
        out << live;
        ASSERT_TRUE(out.good()) << path;
        return;
    }
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in.good()) << "no transcript at " << path
                           << " (TAVLO_UPDATE_WIRE_REFERENCE=1 records it)";
    std::stringstream stored;
    stored << in.rdbuf();
    const std::vector<std::string> want = Lines(stored.str());
    const std::vector<std::string> got = Lines(live);
    // Runs to the end of the longer list, so missing or extra lines at the end fail against the
    // marker text. It stops at the first difference, as later lines would mostly be shifted.
    for (size_t i = 0; i < want.size() || i < got.size(); ++i) {
        const std::string w = i < want.size() ? want[i] : "(end of transcript)";
        const std::string g = i < got.size() ? got[i] : "(end of transcript)";
        ASSERT_EQ(g, w) << "first difference at line " << i + 1 << " of " << path;
    }
}

void SetTypeA(PicWireReferenceTest& t, bool on) {
    static_cast<QCheckBox*>(t.dialog->Control(kTypeA))->setChecked(on);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PicWireReference,
    ::testing::Values(
        WireCase{"ReadFromZeroThenThreeMore",
                 [](PicWireReferenceTest& t) {
                     t.Open();
                     t.ReadPic("0");
                     t.ReadPic();
                     t.ReadPic();
                     t.ReadPic();
                 }},
        WireCase{"ReadWrapsAt1FFC",
                 [](PicWireReferenceTest& t) {
                     t.Open();
                     t.ReadPic();
                     // A read covers four words, so this one ends at 0x1FFF, the last word of
                     // program memory. The plain read after it shows which address comes next.
                     t.ReadPic("0x1FFC");
                     t.ReadPic();
                 }},
        WireCase{"ReadConfigAreaThenBackWithReset",
                 [](PicWireReferenceTest& t) {
                     t.Open();
                     t.ReadPic();
                     t.ReadPic("0x2000");
                     t.ReadPic();
                     // Going back to program memory after the configuration area brings the RESET
                     // prompt; the plain read that follows shows whether it is asked again.
                     t.ReadPic("0x0100");
                     t.ReadPic();
                 }},
        WireCase{"EraseConfirmed",
                 [](PicWireReferenceTest& t) {
                     t.Open();
                     t.ReadPic("0x0104");
                     t.ClickNamed(kErasePic, "Erase PIC");
                 }},
        WireCase{"EraseCancelled",
                 [](PicWireReferenceTest& t) {
                     t.Open();
                     // Answers are used in order: the first box is accepted, the second cancelled.
                     t.ui.answers = {BoxAnswer::Ok, BoxAnswer::Cancel};
                     t.ClickNamed(kErasePic, "Erase PIC");
                 }},
        WireCase{"WriteDemoThenRead",
                 [](PicWireReferenceTest& t) {
                     t.Open();
                     t.WritePic(std::string(TAVLO_SOURCE_DIR) + "/samples/demo.hex");
                     t.ReadPic();
                 }},
        WireCase{"WriteLongRecordTypeAOff",
                 [](PicWireReferenceTest& t) {
                     t.Open();
                     SetTypeA(t, false);
                     t.WritePic(LongRecordFile());
                 }},
        WireCase{"WriteLongRecordTypeAOn",
                 [](PicWireReferenceTest& t) {
                     t.Open();
                     SetTypeA(t, true);
                     t.WritePic(LongRecordFile());
                 }},
        WireCase{"WriteRecordRefused",
                 [](PicWireReferenceTest& t) {
                     // Covers exactly the second record's two words, so the first record is
                     // programmed before the refusal.
                     t.board->memory.Protect(0x0110, 0x0111);
                     t.Open();
                     t.WritePic(TwoRecordFile());
                 }},
        WireCase{"ReadSilentBoard",
                 [](PicWireReferenceTest& t) {
                     t.sim.Find(kBoardPath)->faults.silent = true;
                     t.Open();
                     t.ReadPic();
                     // The second click records how the dialog starts over after a failed read.
                     t.ReadPic();
                 }},
        WireCase{"EraseWriteRefused",
                 [](PicWireReferenceTest& t) {
                     t.sim.Find(kBoardPath)->faults.failWriteAt = 3;  // after the preamble
                     t.Open();
                     t.ClickNamed(kErasePic, "Erase PIC");
                 }},
        WireCase{"WriteBoardSilentAfterReset",
                 [](PicWireReferenceTest& t) {
                     t.onBox = [&t](const BoxRequest& box) {
                         // Silences the board only once this box is up, so the exchanges before it
                         // succeed.
                         if (box.caption == "Programmation du PIC") {
                             t.sim.Find(kBoardPath)->faults.silent = true;
                         }
                     };
                     t.Open();
                     t.WritePic(TwoRecordFile());
                 }},
        // Writes 0-2 are the preamble; then header 3, data 4, header 5, data 6,
        // end header 7.
        WireCase{"WriteDataReportRefused",
                 [](PicWireReferenceTest& t) {
                     // Set before Open, so the count would shift if start-up ever wrote a report.
                     // Here the first record's header is accepted and its data refused.
                     t.sim.Find(kBoardPath)->faults.failWriteAt = 4;
                     t.Open();
                     t.WritePic(TwoRecordFile());
                 }},
        WireCase{"WriteHeaderRefused",
                 [](PicWireReferenceTest& t) {
                     // The second record's header: the first record has already gone through.
                     t.sim.Find(kBoardPath)->faults.failWriteAt = 5;
                     t.Open();
                     t.WritePic(TwoRecordFile());
                 }},
        WireCase{"WriteEndHeaderRefused",
                 [](PicWireReferenceTest& t) {
                     t.sim.Find(kBoardPath)->faults.failWriteAt = 7;
                     t.Open();
                     t.WritePic(TwoRecordFile());
                 }},
        // Reports 0-5 are the preamble's writes and reads; the end header is report 12.
        WireCase{"WriteBoardGoneAtEndHeader",
                 [](PicWireReferenceTest& t) {
                     // Between the preamble and report 12 lie six reports: for each of the two
                     // records a header, its data and one read.
                     t.sim.Find(kBoardPath)->faults.vanishAtReport = 12;
                     t.Open();
                     t.WritePic(TwoRecordFile());
                 }}),
    [](const ::testing::TestParamInfo<WireCase>& info) { return info.param.name; });

}  // namespace
}  // namespace tavlo::test
