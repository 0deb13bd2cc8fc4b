// tavlo-cli run as a script runs it, over the simulated board and a simulated
// PIC kept in a file between runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/version.h"
#include "cli/cli_run.h"
#include "pic/hex_image.h"
#include "sim/demo_platform.h"

namespace tavlo::test {
namespace {

// A 14-bit image in two pieces, with an ID word and the configuration word.
std::vector<HexWord> SampleWords() {
    // The list comes to 64 + 16 + 2 = 82 words in ascending address order. The tests rely on both:
    // the count appears in the expected verify message, and index 5 is taken to be address 0x0005.
    std::vector<HexWord> words;
    for (uint32_t a = 0x0000; a < 0x0040; ++a) {
        // The values differ from word to word, so a shifted or swapped word shows up. Address
        // 0x0005 gives 0x05AF + 0x0456 = 0x0A05. The mask matters near the end: 0x003F gives
        // 0x4BF3, which is cut to 0x0BF3 to fit 14 bits.
        words.push_back({a, static_cast<uint16_t>((a * 0x0123 + 0x0456) & 0x3FFF)});
    }
    for (uint32_t a = 0x1FF0; a < 0x2000; ++a) {
        // Each of these words holds its own address, 0x1FFC at 0x1FFC for instance, which makes
        // the text form of a read easy to predict.
        words.push_back({a, static_cast<uint16_t>(a & 0x3FFF)});
    }
    // 0x2000 is left out on purpose of the check that reads across this border: it must come back
    // erased, 3FFF, just before the 0042 written here.
    words.push_back({0x2001, 0x0042});
    words.push_back({0x2007, 0x3F72});
    return words;
}

// Writes the text byte for byte, binary mode keeping the line ends, and returns the path even if
// the file could not be made. The caller has to remove the file: the fixture's tests do it through
// Keep(), the exit-code tests through RemoveCaseFiles().
std::string WriteFile(const std::string& name, const std::string& text) {
    const std::string path = TempName(name);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    EXPECT_NE(file, nullptr) << path;
    // EXPECT_NE records the failure but lets the function go on, so the null pointer has to be
    // kept away from fwrite and fclose.
    if (file) {
        std::fwrite(text.data(), 1, text.size(), file);
        std::fclose(file);
    }
    return path;
}

// Reads a file back through the HEX loader rather than comparing text, so the tests see addresses
// and values whatever the record layout. A refused file fails the test with its line number, and
// the words loaded so far, if any, are still returned.
std::vector<HexWord> LoadWords(const std::string& path) {
    HexImage image;
    const HexCheckResult check = LoadHexImage(path, image);
    EXPECT_TRUE(check.Ok()) << path << " line " << check.line;
    return HexImageWords(image);
}

// Gives each test a simulated PIC of its own, kept in one file. Separate RunCli() calls that pass
// Simulate() therefore act on the same PIC: what one run writes, the next one reads. Paths handed
// to Keep() are removed at the end, including when a test stops at a failed ASSERT.
class CliEndToEnd : public testing::Test {
protected:
    void TearDown() override {
        for (const std::string& path : m_files) {
            // The result is ignored because a kept path need not exist: a refused run, for
            // example, is expected to create no file.
            std::remove(path.c_str());
        }
    }
    // Hands the path straight back, so a call can be wrapped around the expression that makes the
    // file or only names it.
    std::string Keep(const std::string& path) {
        m_files.push_back(path);
        return path;
    }
    std::string Simulate() { return "--simulate=" + m_pic; }

    std::vector<std::string> m_files;  // before m_pic, which Keep() adds to it
    std::string m_pic = Keep(TempName("pic.hex"));
};

TEST_F(CliEndToEnd, WriteThenReadBackGivesTheFileWords) {
    const std::string image = Keep(WriteFile("image.hex", FormatHexWords(SampleWords())));
    const CliRun write = RunCli({Simulate(), "write", image});
    ASSERT_EQ(write.code, 0) << write.err;
    EXPECT_NE(write.err.find("verified: 82 words match"), std::string::npos) << write.err;

    const std::string back = Keep(TempName("back.hex"));
    const CliRun read = RunCli({Simulate(), "read", "-o", back});
    ASSERT_EQ(read.code, 0) << read.err;
    std::vector<HexWord> all = LoadWords(back);
    // The address range 0x0000 to 0x2007 is 8200 words; without the three that do not exist, 8197
    // remain, which is 0x2000 + 5.
    ASSERT_EQ(all.size(), 0x2000u + 5);  // 0x2004-0x2006 do not exist
    for (const HexWord& word : SampleWords()) {
        const auto found = std::find_if(
            all.begin(), all.end(), [&](const HexWord& w) { return w.address == word.address; });
        ASSERT_NE(found, all.end()) << std::hex << word.address;
        EXPECT_EQ(found->value, word.value) << std::hex << word.address;
    }
    // Untouched words read erased.
    EXPECT_EQ(all[0x0100].value, 0x3FFF);

    // The text form: the window's lines.
    const CliRun text = RunCli({Simulate(), "read", "--from", "0x1FFC", "--words", "6"});
    ASSERT_EQ(text.code, 0) << text.err;
    // Six words from 0x1FFC reach 0x2001, across the border between program memory and the ID
    // words.
    EXPECT_EQ(text.out, "1FFC : 1FFC 1FFD 1FFE 1FFF\n2000 : 3FFF 0042\n");
}

TEST_F(CliEndToEnd, VerifyAfterAChangedWordGives4) {
    std::vector<HexWord> words = SampleWords();
    const std::string image = Keep(WriteFile("image.hex", FormatHexWords(words)));
    // The verification that belongs to the write is switched off, and the separate verify must
    // then succeed. This shows that the 4 further down comes from the changed word and not from a
    // faulty write.
    ASSERT_EQ(RunCli({Simulate(), "write", "--no-verify", image}).code, 0);
    ASSERT_EQ(RunCli({Simulate(), "verify", image}).code, 0);

    // One bit of the word at address 0x0005 is turned over, 0x0A05 becoming 0x0A04. Only the new
    // file has the change; the PIC keeps the old value.
    words[5].value ^= 0x0001;
    const std::string changed = Keep(WriteFile("changed.hex", FormatHexWords(words)));
    const CliRun verify = RunCli({Simulate(), "verify", changed});
    EXPECT_EQ(verify.code, 4);
    char line[64];
    // The expected line gives the file's value first and the PIC's second: "0x0005: 0x0A04,
    // 0x0A05". Turning the same bit over again yields the value the PIC still holds.
    std::snprintf(line, sizeof line, "  0x0005: 0x%04X, 0x%04X\n", words[5].value,
                  words[5].value ^ 1);
    EXPECT_NE(verify.err.find("verify: 1 word differs"), std::string::npos) << verify.err;
    EXPECT_NE(verify.err.find(line), std::string::npos) << verify.err;
}

TEST_F(CliEndToEnd, RefusedFileGives5AndLeavesTheSimulatedPicAlone) {
    const std::string image = Keep(WriteFile("image.hex", FormatHexWords(SampleWords())));
    ASSERT_EQ(RunCli({Simulate(), "write", image}).code, 0);
    // The PIC's file is kept as raw bytes, so that even a change the program would not report,
    // such as an erase before the refusal, is noticed.
    const std::string before = ReadWhole(m_pic);

    // The second record is cut short: the first is good, but nothing may be sent.
    const std::string bad =
        Keep(WriteFile("bad.hex", ":020000000100FD\n:0200000002\n:00000001FF\n"));
    const CliRun write = RunCli({Simulate(), "write", bad});
    EXPECT_EQ(write.code, 5);
    EXPECT_NE(write.err.find("HEX file refused: line 2: "), std::string::npos) << write.err;
    EXPECT_EQ(ReadWhole(m_pic), before);

    // Not a regular file: refused without reading it, no simulated PIC created.
    const std::string fresh = "--simulate=" + Keep(TempName("fresh.hex"));
    // The temporary folder itself is given as the HEX file. The PIC file named in this run does
    // not exist yet, so its absence afterwards proves that the refusal came before the simulation
    // stored anything.
    const CliRun folder = RunCli({fresh, "write", ::testing::TempDir()});
    EXPECT_EQ(folder.code, 5);
    EXPECT_NE(folder.err.find("not a regular file"), std::string::npos) << folder.err;
    EXPECT_FALSE(Exists(TempName("fresh.hex")));
}

TEST_F(CliEndToEnd, ReadIntoFileThenWriteRoundTripsTheWholeMemory) {
    const std::string image = Keep(WriteFile("image.hex", FormatHexWords(SampleWords())));
    ASSERT_EQ(RunCli({Simulate(), "write", image}).code, 0);
    const std::string backup = Keep(TempName("backup.hex"));
    ASSERT_EQ(RunCli({Simulate(), "read", "-o", backup}).code, 0);

    ASSERT_EQ(RunCli({Simulate(), "erase"}).code, 0);
    // Shows that the erase took effect. Without this step the final comparison would also succeed
    // if the restoring write had done nothing.
    const CliRun erased = RunCli({Simulate(), "read", "--words", "4"});
    EXPECT_EQ(erased.out, "0000 : 3FFF 3FFF 3FFF 3FFF\n");

    const CliRun restore = RunCli({Simulate(), "write", backup});
    ASSERT_EQ(restore.code, 0) << restore.err;
    const std::string again = Keep(TempName("again.hex"));
    ASSERT_EQ(RunCli({Simulate(), "read", "-o", again}).code, 0);
    // Both files were written by the same command, so equal memory has to give equal bytes. This
    // covers every address a backup holds, not just the 82 words of the sample.
    EXPECT_EQ(ReadWhole(again), ReadWhole(backup));
}

TEST_F(CliEndToEnd, ListAndMachineCommands) {
    // These commands use --simulate without a file name, since none of them depends on what an
    // earlier run left in the PIC.
    const CliRun list = RunCli({"--simulate", "list"});
    EXPECT_EQ(list.code, 0);
    EXPECT_EQ(list.out, std::string(sim::kDemoBoardPath) + "\tKT-0001\tKOTAR interface\t65\t65\n");

    const CliRun status = RunCli({"--simulate", "status"});
    EXPECT_EQ(status.code, 0) << status.err;
    EXPECT_EQ(status.out, "0 5 3c 0 0 0 1 0\n");

    const CliRun version = RunCli({"--simulate", "version"});
    EXPECT_EQ(version.code, 0) << version.err;
    EXPECT_EQ(version.out, "KOTAR QL3080 firmware 2.4\n");

    const CliRun cut = RunCli({"--simulate", "cut", "back", "--steps", "8", "--repeat", "2"});
    EXPECT_EQ(cut.code, 0) << cut.err;
    // A cut reports nothing on standard output, so a script that captures it gets an empty string.
    EXPECT_EQ(cut.out, "");
}

// read -o ... --verify compares the PIC with the words written, wherever they
// went: standard input is never read back for it. The count said is the
// file's: the three addresses the PIC lacks are not in it.
TEST_F(CliEndToEnd, ReadVerifyComparesTheWordsWritten) {
    // The same expectations hold for standard output and for a named file. The brace list builds
    // both strings before the loop starts, so the second path is registered for removal at once.
    for (const std::string& output : {std::string("-"), Keep(TempName("backup.hex"))}) {
        SCOPED_TRACE(output);
        // The other image offered to the run holds a single word. If the comparison took its words
        // from there, the message would count 1 word and not 8197.
        const CliRun run = RunCli({Simulate(), "read", "-o", output, "--verify"}, {},
                                  WriteFile("other.hex", ":020000000100FD\n:00000001FF\n"));
        EXPECT_EQ(run.code, 0) << run.err;
        EXPECT_NE(run.err.find("8197 words read into "), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("verified: 8197 words match"), std::string::npos) << run.err;
        if (output == "-") {
            // The image itself on standard output, and no file of that name.
            EXPECT_NE(run.out.find(":00000001FF"), std::string::npos) << run.out;
            // A dash taken literally as a name would leave a file called "-" in the working
            // directory.
            EXPECT_FALSE(std::filesystem::exists("-"));
        }
    }
}

// The progress line counts what the result counts: the words a backup keeps
// (8197), not the 8200 addresses read.
TEST_F(CliEndToEnd, ReadProgressCountsTheWordsKept) {
    const CliRun run = RunCli({Simulate(), "--progress", "read", "-o", Keep(TempName("kept.hex"))});
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_NE(run.err.find("8197/8197"), std::string::npos) << run.err;
    // The number of addresses must not appear in any part of the output, neither as the total nor
    // as a last step of the progress.
    EXPECT_EQ(run.err.find("8200"), std::string::npos) << run.err;
}

// One command line with its expected result. Each row goes through two tests, as typed and again
// with --json, so code and stderrHas have to be right for both.
struct ExitCase {
    const char* name;
    // An entry that begins with @ can be a placeholder, which CaseArguments() replaces by the path
    // of a file it makes just before the run.
    std::vector<std::string> args;
    std::vector<std::string> env;
    // In the table 1 stands for a command line that is refused, 2 for no board or no single choice
    // of board, 3 for a board that fails to answer or to carry out a transfer, 4 for a verify that
    // finds a difference, 5 for a file that cannot be used, and 6 for a record the board refuses.
    int code;
    const char* stderrHas;  // a piece of the message, or "" for none
};

// GoogleTest finds this overload by its argument type and prints the name of a failing case
// instead of the bytes of the struct.
void PrintTo(const ExitCase& c, std::ostream* os) {
    *os << c.name;
}

class CliExitCode : public testing::TestWithParam<ExitCase> {};

// The case's arguments with its files made: @word2010, @sample, @bad.
std::vector<std::string> CaseArguments(const ExitCase& c) {
    // Works on a copy because the parameter is constant and shared by both tests. Arguments that
    // match no placeholder are passed on unchanged, so a misspelt one would reach the program as a
    // file name.
    std::vector<std::string> args = c.args;
    for (std::string& arg : args) {
        if (arg == "@word2010") {
            arg = WriteFile("word2010.hex", FormatHexWords({{0x2010, 0x0001}}));
        } else if (arg == "@sample") {
            // Two records of four words: 0x0000-0x0003 and 0x0004-0x0007.
            arg = WriteFile("sample.hex",
                            ":080000000100020003000400EE\n"
                            ":080008000500060007000800D6\n:00000001FF\n");
        } else if (arg == "@bad") {
            arg = WriteFile("bad.hex", ":020000000100FD\n:0200000002\n:00000001FF\n");
        } else if (arg == "@empty") {
            // A comment line and an end record: the file can be read without fault, and the
            // refusal has to come from its having no words.
            arg = WriteFile("empty.hex", "; nothing\n:00000001FF\n");
        } else if (arg == "@one") {
            arg = WriteFile("one.hex", ":020000000100FD\n:00000001FF\n");
        } else if (arg == "@nocolon") {
            // The second line is a data record whose colon is gone. It has to be refused by its
            // line number, not passed over as a remark.
            arg = WriteFile("nocolon.hex", ":020000000100FD\n020002000200FA\n:00000001FF\n");
        } else if (arg == "@missing") {
            // The folder in this path is not created, so opening fails with the system's own
            // reason. As no file is made, RemoveCaseFiles() has nothing to remove for it.
            arg = TempName("no-such-dir/missing.hex");
        }
    }
    return args;
}

// Tries all the names whichever the case used; removing one that is absent just fails. A
// placeholder added to CaseArguments() that makes a file needs its name here as well.
void RemoveCaseFiles() {
    for (const char* name :
         {"word2010.hex", "sample.hex", "bad.hex", "empty.hex", "one.hex", "nocolon.hex"}) {
        std::remove(TempName(name).c_str());
    }
}

TEST_P(CliExitCode, MatchesTheDocumentedCode) {
    const ExitCase& c = GetParam();
    const CliRun run = RunCli(CaseArguments(c), c.env);
    // The files go before the first check, so a failing case leaves nothing behind for the next
    // one, which may use the same names.
    RemoveCaseFiles();
    EXPECT_EQ(run.code, c.code) << run.err;
    // For a row whose text is empty find() returns 0, so the message is then left unchecked.
    EXPECT_NE(run.err.find(c.stderrHas), std::string::npos) << run.err;
    // The rows with this name prefix pass --trace, which would print a sent report with " > ". A
    // new row with the prefix needs --trace too, or the absence of that mark proves nothing.
    if (std::string(c.name).starts_with("ShortReports")) {
        EXPECT_EQ(run.err.find(" > "), std::string::npos) << "a report was sent:\n" << run.err;
    }
}

// Every exit path with --json: exactly one document on stdout, and its error
// code is the exit code (no error object for a run that succeeded).
TEST_P(CliExitCode, WithJsonIsOneDocumentWithTheExitCode) {
    const ExitCase& c = GetParam();
    std::vector<std::string> args = CaseArguments(c);
    // In front of the command and its arguments, where it cannot be taken for the value of another
    // option. JsonAndOutputToStdout thus carries --json twice and must still give its own message.
    args.insert(args.begin(), "--json");
    const CliRun run = RunCli(args, c.env);
    RemoveCaseFiles();
    EXPECT_EQ(run.code, c.code) << run.err;
    // accept() takes the text as a whole and refuses anything after the first document. It has to
    // be an ASSERT, because parse() below would throw on text that is not JSON.
    ASSERT_TRUE(nlohmann::json::accept(run.out)) << "not one JSON document:\n" << run.out;
    const nlohmann::json document = nlohmann::json::parse(run.out);
    if (run.code == 0) {
        EXPECT_FALSE(document.contains("error")) << run.out;
        if (std::find(args.begin(), args.end(), "--help") != args.end()) {
            // value() falls back to an empty string if the key is absent, so a document without
            // help text fails this check rather than throwing.
            EXPECT_NE(document.value("help", "").find("Usage: "), std::string::npos) << run.out;
        }
        if (std::find(args.begin(), args.end(), "--version") != args.end()) {
            EXPECT_EQ(document.value("version", ""), kVersion) << run.out;
        }
    } else {
        // Stops here if the object is missing, since the lines below reach into it by key.
        ASSERT_TRUE(document.contains("error")) << run.out;
        EXPECT_EQ(document["error"]["code"], run.code) << run.out;
        // The message without the program's name, which only stderr carries.
        std::string said = c.stderrHas;
        // rfind() with position 0 looks only at the start of the text. "tavlo-cli: unknown command
        // 'bogus'" is cut to "unknown command 'bogus'"; a row that expects the bare prefix is left
        // with an empty string, which matches whatever the message says.
        if (said.rfind("tavlo-cli: ", 0) == 0) {
            said.erase(0, std::strlen("tavlo-cli: "));
        }
        EXPECT_NE(document["error"]["message"].get<std::string>().find(said), std::string::npos)
            << run.out;
    }
}

const std::string kNoBoard = "--simulate-fault=no-board";
const std::string kTwoBoards = "--simulate-fault=two-boards";
// The path and serial number as the list prints them, separated by a tab. The SeveralBoards row
// keeps only a pointer into this string, so it has to live as long as the tests do; a temporary in
// the table would not.
const std::string kSecondBoardLine = std::string(sim::kSecondBoardPath) + "\tKT-0002";

// Names become part of the test names, so they must be unique and made of letters, digits or
// underscores. Several rows sit right at a limit: --from 0x2008 is one past the last word, and
// from 0x2000 only 8 words remain, so 9 are too many. The huge numbers would become acceptable if
// they wrapped: 4294967297 is 2^32 + 1 and would turn into 1, a valid motor value.
INSTANTIATE_TEST_SUITE_P(
    Cases, CliExitCode,
    testing::Values(
        ExitCase{"Help", {"--help"}, {}, 0, ""}, ExitCase{"Version", {"--version"}, {}, 0, ""},
        ExitCase{"Motor", {"--simulate", "motor", "on"}, {}, 0, ""},
        ExitCase{"NoCommand", {}, {}, 1, ""},
        ExitCase{"UnknownCommand", {"--simulate", "frobnicate"}, {}, 1, ""},
        ExitCase{"UnknownOption", {"--frobnicate", "status"}, {}, 1, ""},
        ExitCase{"GlobalOptionAfterCommand", {"status", "--simulate"}, {}, 0, ""},
        ExitCase{"UnknownCommandNamed", {"bogus"}, {}, 1, "tavlo-cli: unknown command 'bogus'"},
        ExitCase{"ParserMessageNamesTheProgram", {"--frobnicate", "status"}, {}, 1, "tavlo-cli: "},
        ExitCase{"FromRangeInHex",
                 {"--simulate", "read", "--from", "0x2008"},
                 {},
                 1,
                 "out of range 0x0000 to 0x2007"},
        ExitCase{"UnknownFault", {"--simulate", "--simulate-fault=melt", "status"}, {}, 1, "melt"},
        ExitCase{
            "FaultWithoutSimulate", {"--simulate-fault=silent", "status"}, {}, 1, "--simulate"},
        ExitCase{"MissingFile", {"--simulate", "write"}, {}, 1, ""},
        ExitCase{"MotorWithoutState", {"--simulate", "motor"}, {}, 1, ""},
        ExitCase{"CutSideways", {"--simulate", "cut", "sideways"}, {}, 1, ""},
        ExitCase{"StepsAboveRange",
                 {"--simulate", "cut", "forward", "--steps", "129"},
                 {},
                 1,
                 "--steps: 129 is out of range 1 to 128"},
        ExitCase{"TempoZero", {"--simulate", "cut", "back", "--tempo", "0"}, {}, 1, "--tempo"},
        ExitCase{"FromBeyondMemory", {"--simulate", "read", "--from", "0x2008"}, {}, 1, "--from"},
        ExitCase{"WordsPastTheEnd",
                 {"--simulate", "read", "--from", "0x2000", "--words", "9"},
                 {},
                 1,
                 "--words"},
        ExitCase{"TimeoutNotANumber", {"--simulate", "--timeout", "6s", "status"}, {}, 1, ""},
        ExitCase{"NoBoard", {"--simulate", kNoBoard, "status"}, {}, 2, "no board"},
        ExitCase{"NoBoardAfterWait",
                 {"--simulate", kNoBoard, "--wait", "1", "status"},
                 {},
                 2,
                 "no board"},
        ExitCase{"ListNoBoard", {"--simulate", kNoBoard, "list"}, {}, 2, "no board"},
        ExitCase{
            "SeveralBoards", {"--simulate", kTwoBoards, "status"}, {}, 2, kSecondBoardLine.c_str()},
        ExitCase{"SeveralBoardsOneChosenBySerial",
                 {"--simulate", kTwoBoards, "--device", "KT-0002", "status"},
                 {},
                 0,
                 ""},
        ExitCase{"SeveralBoardsOneChosenByPath",
                 {"--simulate", kTwoBoards, "--device", sim::kSecondBoardPath, "status"},
                 {},
                 0,
                 ""},
        ExitCase{"DeviceMatchesNone",
                 {"--simulate", "--device", "/dev/hidraw9", "status"},
                 {},
                 2,
                 "no board matches --device /dev/hidraw9"},
        ExitCase{
            "NoReplyToStatus",
            {"--simulate", "--simulate-fault=silent", "status"},
            {},
            3,
            "no reply from the board within the time-out (6000 ms): is the jumper in the normal "
            "position, or --timeout too short?"},
        ExitCase{"NoReplyToRead",
                 {"--simulate", "--simulate-fault=silent", "read"},
                 {},
                 3,
                 "no reply from the board within the time-out (6000 ms): is the jumper in the "
                 "programming position, or --timeout too short?"},
        ExitCase{"FileMissing", {"--simulate", "verify", "/nonexistent/x.hex"}, {}, 5, "refused"},
        // No word 0x2010 exists: refused before anything is sent, not by the
        // boot loader halfway through.
        ExitCase{"WordThePicLacks",
                 {"--simulate", "write", "@word2010"},
                 {},
                 5,
                 "line 1: word 0x2010 is not in the PIC"},
        // The failures a script rehearses, each with its documented code.
        ExitCase{"FaultSilentOnWrite",
                 {"--simulate", "--simulate-fault=silent", "--timeout", "50", "write", "@sample"},
                 {},
                 3,
                 "no reply from the board"},
        ExitCase{"FaultRefuseRecord",
                 {"--simulate", "--simulate-fault=refuse-record", "write", "@sample"},
                 {},
                 6,
                 "refused the record at word 0x0004 (line 2): status 0x0001"},
        ExitCase{"FaultMismatch",
                 {"--simulate", "--simulate-fault=mismatch", "write", "@sample"},
                 {},
                 4,
                 "verify: 1 word differs"},
        ExitCase{"FaultUnplugOnWrite",
                 {"--simulate", "--simulate-fault=unplug", "write", "@sample"},
                 {},
                 3,
                 "transfer failed: "},
        // Nothing the PIC would hold: no erase, no "verified".
        ExitCase{"WriteOfNoWords",
                 {"--simulate", "write", "@empty"},
                 {},
                 5,
                 "HEX file refused: the file holds no words for the PIC"},
        ExitCase{"VerifyOfNoWords",
                 {"--simulate", "verify", "@empty"},
                 {},
                 5,
                 "HEX file refused: the file holds no words for the PIC"},
        ExitCase{"CheckOfNoWords", {"check", "@empty"}, {}, 5, "the file holds no words"},
        ExitCase{"RecordThatLostItsColon",
                 {"--simulate", "write", "@nocolon"},
                 {},
                 5,
                 "line 2: a record without the ':' it must begin with"},
        ExitCase{"UnopenableFileSaysWhy",
                 {"check", "@missing"},
                 {},
                 5,
                 "the file cannot be opened: No such file or directory"},
        ExitCase{"FaultRefuseRecordOfAOneRecordFile",
                 {"--simulate", "--simulate-fault=refuse-record", "write", "@one"},
                 {},
                 6,
                 "refused the record at word 0x0000 (line 1)"},
        ExitCase{"FaultUnplugOnErase",
                 {"--simulate", "--simulate-fault=unplug", "erase"},
                 {},
                 3,
                 "transfer failed: "},
        ExitCase{"FaultUnplugOnStatus",
                 {"--simulate", "--simulate-fault=unplug", "status"},
                 {},
                 3,
                 "transfer failed: "},
        ExitCase{"FaultBusyCut",
                 {"--simulate", "--simulate-fault=busy", "cut", "forward"},
                 {},
                 3,
                 "busy"},
        // Reports too short for a command: refused, nothing sent, whatever the command.
        ExitCase{"ShortReportsStatus",
                 {"--simulate", "--simulate-fault=short-reports", "--trace", "status"},
                 {},
                 3,
                 "are too short for this command: nothing was sent"},
        ExitCase{"ShortReportsVersion",
                 {"--simulate", "--simulate-fault=short-reports", "--trace", "version"},
                 {},
                 3,
                 "are too short for this command: nothing was sent"},
        ExitCase{"ShortReportsMotor",
                 {"--simulate", "--simulate-fault=short-reports", "--trace", "motor", "on"},
                 {},
                 3,
                 "are too short for this command: nothing was sent"},
        ExitCase{"ShortReportsCut",
                 {"--simulate", "--simulate-fault=short-reports", "--trace", "cut", "back"},
                 {},
                 3,
                 "are too short for this command: nothing was sent"},
        ExitCase{"ShortReportsWrite",
                 {"--simulate", "--simulate-fault=short-reports", "--trace", "write", "@sample"},
                 {},
                 3,
                 "are too short for this command: nothing was sent"},
        ExitCase{"CheckBadFile", {"check", "@bad"}, {}, 5, "HEX file refused: line 2: "},
        // An empty value is refused naming its option, however it is typed.
        ExitCase{"SimulateEqualsEmpty", {"--simulate=", "status"}, {}, 1, "--simulate: an empty"},
        ExitCase{"SimulateEmptyWord", {"--simulate", "", "status"}, {}, 1, "--simulate: an empty"},
        ExitCase{"DeviceEqualsEmpty",
                 {"--simulate", "--device=", "status"},
                 {},
                 1,
                 "--device: an empty"},
        ExitCase{"OutputEqualsEmpty", {"--simulate", "read", "-o="}, {}, 1, "-o: an empty"},
        ExitCase{
            "WordsEqualsEmpty", {"--simulate", "read", "--words="}, {}, 1, "--words: an empty"},
        // The HEX file and the document cannot share stdout.
        ExitCase{"JsonAndOutputToStdout",
                 {"--simulate", "--json", "read", "-o", "-"},
                 {},
                 1,
                 "-o - and --json exclude each other"},
        ExitCase{"WordsZeroIsACountInDecimal",
                 {"--simulate", "read", "--words", "0"},
                 {},
                 1,
                 "--words: 0 is out of range 1 to 8200"},
        ExitCase{"CommandMissing", {"--simulate"}, {}, 1, "a command is required"},
        ExitCase{"TwoCommands",
                 {"--simulate", "status", "version"},
                 {},
                 1,
                 "one command per run: 'version' is a second command"},
        ExitCase{"WordTheCommandDoesNotTake",
                 {"--simulate", "motor", "on", "off"},
                 {},
                 1,
                 "motor does not take this argument: off (tavlo-cli motor --help)"},
        ExitCase{"WordsTheCommandDoesNotTake",
                 {"check", "a.hex", "b.hex", "c.hex"},
                 {},
                 1,
                 "check does not take these arguments: b.hex c.hex"},
        // A write that fails once the PIC is erased says what the PIC holds now.
        ExitCase{"RefusedRecordLeavesThePicErased",
                 {"--simulate", "--simulate-fault=refuse-record", "write", "@sample"},
                 {},
                 6,
                 "the PIC is erased and incomplete"},
        ExitCase{"UnplugOnWriteSaysHowToRestore",
                 {"--simulate", "--simulate-fault=unplug", "write", "@sample"},
                 {},
                 3,
                 "put a backup back (tavlo-cli write BACKUP.hex)"},
        ExitCase{"SimulatedPicOnStandardOutput",
                 {"--simulate=-", "erase"},
                 {},
                 1,
                 "--simulate=-: the simulated PIC needs a file"},
        // The motor byte takes what one byte holds, and no number wraps.
        ExitCase{"CutMotorsAboveAByte",
                 {"--simulate", "cut", "forward", "--motors", "256"},
                 {},
                 1,
                 "--motors: 256 is out of range 0 to 255"},
        ExitCase{"MotorMotorsPastThirtyTwoBits",
                 {"--simulate", "motor", "on", "--motors", "4294967297"},
                 {},
                 1,
                 "--motors: 4294967297 is out of range 0 to 255"},
        ExitCase{"StepsPastSixtyFourBits",
                 {"--simulate", "cut", "forward", "--steps", "18446744073709551616"},
                 {},
                 1,
                 "--steps: 18446744073709551616 is out of range 1 to 128"},
        ExitCase{"OptionGivenTwice",
                 {"--simulate", "--timeout", "5", "--timeout", "6", "status"},
                 {},
                 1,
                 "--timeout given twice"},
        ExitCase{"OutputFolderMissing",
                 {"--simulate", "read", "-o", "/nonexistent/backup.hex"},
                 {},
                 5,
                 "cannot write /nonexistent/backup.hex: "}),
    [](const testing::TestParamInfo<ExitCase>& info) { return std::string(info.param.name); });

// --device names the simulated board by the rule of the system's own backend:
// a hidraw node however its path is spelt; a Windows interface path in any
// letter case, and in no other spelling.
struct DeviceSpelling {
    const char* name;
    // Passed to --device exactly as written; nothing is normalised on the way.
    const char* device;
    int code;  // 0: the board is used; 2: no board matches
};

class CliDeviceSpelling : public testing::TestWithParam<DeviceSpelling> {};

TEST_P(CliDeviceSpelling, NamesTheBoardAsTheSystemDoes) {
    const CliRun run = RunCli({"--simulate", "--device", GetParam().device, "status"});
    // The status command serves as a probe: it gets 0 only if the spelling selected the simulated
    // board, and 2 if it selected none.
    EXPECT_EQ(run.code, GetParam().code) << run.err;
}

// The first row is valid on both systems because it takes the path from the simulation. The others
// are split by platform, as the same change of spelling counts differently: capitals still name
// the board on Windows, but name another node elsewhere.
const DeviceSpelling kDeviceSpellings[] = {
    {"AsListed", sim::kDemoBoardPath, 0},
#ifdef _WIN32
    {"InCapitals",
     "\\\\?\\HID#VID_03EB&PID_201D#7&1A2B3C4D&0&0000#{4D1E55B2-F16F-11CF-88CB-001111000030}", 0},
    {"ForwardSlashesAreAnotherPath",
     "//?/hid#vid_03eb&pid_201d#7&1a2b3c4d&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030}", 2},
    {"LinuxNodeNameIsNoPath", "hidraw2", 2},
#else
    {"DoubledSlash", "/dev//hidraw2", 0},
    {"NodeNameAlone", "hidraw2", 0},
    {"InCapitalsIsAnotherNode", "/DEV/HIDRAW2", 2},
#endif
};

INSTANTIATE_TEST_SUITE_P(Cases, CliDeviceSpelling, testing::ValuesIn(kDeviceSpellings),
                         [](const auto& info) { return std::string(info.param.name); });

// A long --device is cut in the message that quotes it.
TEST(CliDevice, ALongValueIsCutInTheMessage) {
    // The limit of 300 bytes covers the whole error output, so the value must be shortened to a
    // small part of its 5000 characters while the exit code stays that of an unmatched device.
    const CliRun run = RunCli({"--simulate", "--device", std::string(5000, 'x'), "status"});
    EXPECT_EQ(run.code, 2);
    EXPECT_LT(run.err.size(), 300u) << run.err;
}

// A cut on a board that never answers: no status or duration the board did
// not give, only the failure.
TEST(CliCut, ASilentBoardShowsOnlyTheFailure) {
    // The time-out of 50 ms replaces the default of 6000 ms, so the test does not have to sit
    // through the full wait.
    const CliRun run =
        RunCli({"--simulate", "--simulate-fault=silent", "--timeout", "50", "cut", "forward"});
    EXPECT_EQ(run.code, 3);
    // Both labels are looked for, because a reply that never came leaves neither value known, and
    // a printed zero would look like a measurement.
    EXPECT_EQ(run.err.find("status:"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("duration:"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("no reply from the board"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace tavlo::test
