// What a technician's script relies on, run end to end: one JSON document per
// run (parsed back here), the offline check with its checksum, blank-check, the
// wire trace, HEX from standard input, the labelled cut, the per-command help.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli/cli_run.h"
#include "sim/demo_platform.h"

namespace tavlo::test {
namespace {

using nlohmann::json;

// Words 1 to 8 at 0x0000-0x0007 in two records. Checksum: the 8185 other words
// of program memory and the configuration word blank, 0x1FFF - 8 * 0x3FFF + 36.
constexpr int kSampleChecksum = 0x202B;
constexpr const char* kSample =
    ":080000000100020003000400EE\n:080008000500060007000800D6\n:00000001FF\n";

class CliScript : public testing::Test {
protected:
    void SetUp() override {
        m_sample = Keep(TempName("script_sample.hex"));
        std::FILE* file = std::fopen(m_sample.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fputs(kSample, file);
        std::fclose(file);
    }
    void TearDown() override {
        for (const std::string& path : m_files) {
            std::remove(path.c_str());
        }
    }
    std::string Keep(const std::string& path) {
        m_files.push_back(path);
        return path;
    }
    std::string Simulate() { return "--simulate=" + m_pic; }
    // Runs with --json and parses stdout, which must be exactly one document.
    json Json(std::vector<std::string> args, int code, const std::string& input = "/dev/null") {
        args.insert(args.begin(), "--json");
        const CliRun run = RunCli(args, {}, input);
        EXPECT_EQ(run.code, code) << run.err;
        json document;
        try {
            document = json::parse(run.out);
        } catch (const json::exception& e) {
            ADD_FAILURE() << e.what() << "\n" << run.out;
        }
        return document;
    }

    std::vector<std::string> m_files;  // first: the members below are kept in it
    std::string m_pic = Keep(TempName("script_pic.hex"));
    std::string m_sample;
};

TEST_F(CliScript, JsonForEachCommandWithItsFields) {
    const json list = Json({"--simulate", "list"}, 0);
    ASSERT_TRUE(list.is_array());
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]["path"], sim::kDemoBoardPath);
    EXPECT_EQ(list[0]["serial"], "KT-0001");
    EXPECT_EQ(list[0]["product"], "KOTAR interface");
    EXPECT_EQ(list[0]["input_length"], 65);
    EXPECT_EQ(list[0]["output_length"], 65);

    const json status = Json({"--simulate", "status"}, 0);
    EXPECT_EQ(status["status"], 0);
    EXPECT_EQ(status["ready"], true);
    EXPECT_EQ(status["bytes"], json({0, 5, 0x3C, 0, 0, 0, 1, 0}));

    EXPECT_EQ(Json({"--simulate", "version"}, 0)["version"], "KOTAR QL3080 firmware 2.4");

    const json write = Json({Simulate(), "write", m_sample}, 0);
    EXPECT_EQ(write["words"], 8);
    EXPECT_EQ(write["records"], 2);
    EXPECT_EQ(write["checksum"], kSampleChecksum);
    EXPECT_EQ(write["verified"], true);
    EXPECT_EQ(write["erased"], true);  // write erases first unless --no-erase
    EXPECT_EQ(Json({Simulate(), "write", "--no-erase", m_sample}, 0)["erased"], false);

    const json read = Json({Simulate(), "read", "--from", "0x0002", "--words", "3"}, 0);
    EXPECT_EQ(read["address"], 2);
    EXPECT_EQ(read["words"], json({3, 4, 5}));

    const std::string backup = Keep(TempName("script_backup.hex"));
    const json saved = Json({Simulate(), "read", "-o", backup, "--verify"}, 0);
    EXPECT_EQ(saved["file"], backup);
    EXPECT_EQ(saved["words"], 0x2000 + 5);
    // The PIC after write: the file's own checksum.
    EXPECT_EQ(saved["checksum"], kSampleChecksum);
    EXPECT_EQ(saved["verified"], true);

    ASSERT_EQ(Json({Simulate(), "erase"}, 0)["erased"], true);
    // Sent and not answered: whether the PIC is erased, nobody knows.
    EXPECT_TRUE(Json({Simulate(), "--simulate-fault=unplug", "erase"}, 3)["erased"].is_null());
    // Every difference, not the first ten.
    const json verify = Json({Simulate(), "verify", m_sample}, 4);
    EXPECT_EQ(verify["error"]["code"], 4);
    ASSERT_EQ(verify["differences"].size(), 8u);
    EXPECT_EQ(verify["differences"][7], json({{"address", 7}, {"file", 8}, {"pic", 0x3FFF}}));
}

TEST_F(CliScript, JsonErrorsKeepTheExitCode) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        int code;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"NoBoard", {"--simulate", "--simulate-fault=no-board", "status"}, 2, "no board"},
        {"UnknownCommand", {"bogus"}, 1, "unknown command 'bogus'"},
        {"NumberOutOfRange", {"--simulate", "cut", "forward", "--steps", "0"}, 1, "--steps"},
        {"NoReply",
         {"--simulate", "--simulate-fault=silent", "--timeout", "50", "version"},
         3,
         "no reply"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const json document = Json(c.args, c.code);
        EXPECT_EQ(document["error"]["code"], c.code);
        EXPECT_NE(document["error"]["message"].get<std::string>().find(c.message),
                  std::string::npos)
            << document;
    }

    // The refused record and the refused line are named for the script too.
    const json refused = Json({Simulate(), "--simulate-fault=refuse-record", "write", m_sample}, 6);
    EXPECT_EQ(refused["error"]["address"], 4);
    EXPECT_EQ(refused["error"]["line"], 2);
    const std::string bad = Keep(TempName("script_bad.hex"));
    std::FILE* file = std::fopen(bad.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fputs(":020000000100FD\n:0200000002\n:00000001FF\n", file);
    std::fclose(file);
    EXPECT_EQ(Json({"check", bad}, 5)["error"]["line"], 2);
}

TEST_F(CliScript, CheckNeedsNoBoard) {
    const CliRun text = RunCli({"check", m_sample});
    ASSERT_EQ(text.code, 0) << text.err;
    EXPECT_EQ(text.out,
              "words: 8\nrecords: 2\nranges: 0x0000-0x0007\nchecksum: 0x202B\npassed over: none\n");

    const json document = Json({"check", "-"}, 0, m_sample);
    EXPECT_EQ(document["file"], "-");
    EXPECT_EQ(document["ranges"], json::parse(R"([{"first":0,"last":7}])"));
    EXPECT_EQ(document["checksum"], kSampleChecksum);
    EXPECT_EQ(document["passed_over"], json::array());
}

// The lines that are not records are passed over, and check names them.
TEST_F(CliScript, CheckNamesTheLinesPassedOver) {
    const std::string commented = Keep(TempName("script_commented.hex"));
    std::FILE* file = std::fopen(commented.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fputs("; v1\n# v2\n\n:080000000100020003000400EE\n; a\n; b\n; c\n; d\n:00000001FF\n",
               file);
    std::fclose(file);
    const CliRun text = RunCli({"check", commented});
    ASSERT_EQ(text.code, 0) << text.err;
    EXPECT_NE(text.out.find("\npassed over: 6 lines not a record (lines 1, 2, 5, 6, 7, ...)\n"),
              std::string::npos)
        << text.out;
    EXPECT_EQ(Json({"check", commented}, 0)["passed_over"], json::parse("[1,2,5,6,7,8]"));
}

// A pipe has no size: standard input is read up to the cap and no further.
TEST_F(CliScript, StandardInputAboveTheCapIsRefused) {
    const std::string big = Keep(TempName("script_big.hex"));
    std::fclose(std::fopen(big.c_str(), "wb"));
    std::filesystem::resize_file(big, (16u << 20) + 1);
    const CliRun run = RunCli({"check", "-"}, {}, big);
    EXPECT_EQ(run.code, 5);
    EXPECT_NE(run.err.find("standard input: HEX file refused: file too large (16 MiB at most)"),
              std::string::npos)
        << run.err;
}

TEST_F(CliScript, BlankCheckAfterEraseAndAfterWrite) {
    ASSERT_EQ(RunCli({Simulate(), "erase"}).code, 0);
    const json blank = Json({Simulate(), "blank-check"}, 0);
    EXPECT_EQ(blank["blank"], true);
    EXPECT_EQ(blank["words"], 0x2000 + 5);

    // Written from standard input.
    const CliRun write = RunCli({Simulate(), "write", "-"}, {}, m_sample);
    ASSERT_EQ(write.code, 0) << write.err;
    const CliRun text = RunCli({Simulate(), "blank-check"});
    EXPECT_EQ(text.code, 4);
    EXPECT_NE(text.err.find("8 of 8197 words are not blank"), std::string::npos) << text.err;
    EXPECT_NE(text.err.find("  0x0000: 0x0001\n"), std::string::npos) << text.err;
    EXPECT_EQ(Json({Simulate(), "blank-check"}, 4)["non_blank_count"], 8);
}

TEST_F(CliScript, TraceShowsTheReportsOnTheWire) {
    const CliRun run = RunCli({"--simulate", "--trace", "version"});
    ASSERT_EQ(run.code, 0) << run.err;
    // The version request as the wire reference has it: report id 0, 'v', then zeros.
    std::string request = " > 00 76";
    for (int i = 2; i < 65; ++i) {
        request += " 00";
    }
    EXPECT_NE(run.err.find(request + "\n"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(" < 00 4b 4f 54 41 52 20 51 4c 33 30 38 30"), std::string::npos)
        << run.err;
    // The stdout is the result alone.
    EXPECT_EQ(run.out, "KOTAR QL3080 firmware 2.4\n");
}

TEST_F(CliScript, CutSpeaksLabelledEnglish) {
    const CliRun cut = RunCli({"--simulate", "cut", "back", "--steps", "8", "--repeat", "2"});
    ASSERT_EQ(cut.code, 0) << cut.err;
    EXPECT_EQ(cut.err.rfind("repetition 1 of 2\nstatus: 0 (ready)\nrepetition 2 of 2\n"
                            "status: 3 (busy)\n",
                            0),
              0u)
        << cut.err;
    EXPECT_NE(cut.err.find("status: 0 (ready)\nduration: "), std::string::npos) << cut.err;
    EXPECT_NE(cut.err.find(" us (cut command and step data, last repetition)\n"),
              std::string::npos);
}

TEST_F(CliScript, CommandHelpListsTheGlobalOptionsOnce) {
    const CliRun help = RunCli({"read", "--help"});
    ASSERT_EQ(help.code, 0);
    const size_t first = help.out.find("--json");
    ASSERT_NE(first, std::string::npos) << help.out;
    EXPECT_EQ(help.out.find("--json", first + 1), std::string::npos) << help.out;
    EXPECT_EQ(help.out.find("Exit codes:"), std::string::npos) << help.out;
    EXPECT_NE(RunCli({"--help"}).out.find("Exit codes:"), std::string::npos);

    // And they are taken after the command.
    EXPECT_EQ(RunCli({"read", "--words", "4", "--simulate", "--yes", "-q"}).code, 0);
}

}  // namespace
}  // namespace tavlo::test
