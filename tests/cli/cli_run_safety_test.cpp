// tavlo-cli as real processes where a run meets the world: paths that are links,
// FIFOs, devices or read-only files; a board or simulated PIC another run holds.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "cli/cli_run.h"
#include "support/write_targets.h"

namespace tavlo::test {
namespace {

std::string FreshFolder() {
    std::string pattern = ::testing::TempDir() + "tavlo_cli_XXXXXX";
    EXPECT_NE(::mkdtemp(pattern.data()), nullptr);
    return pattern;
}

// read -o keeps what the path names, by the same rule as the window's save; and
// "-" is standard output.
class CliReadTarget : public testing::TestWithParam<WriteTarget> {};

TEST_P(CliReadTarget, KeepsWhatThePathNames) {
    const WriteTarget& target = GetParam();
    const CliRun reference = RunCli({"--simulate", "read", "-o", "-"});
    ASSERT_EQ(reference.code, 0) << reference.err;
    ASSERT_EQ(reference.out.rfind(":10000000", 0), 0u) << "stdout holds no HEX file";

    const std::string folder = FreshFolder();
    const std::string path = target.make(folder);
    const std::set<std::string> before = FolderEntries(folder);
    std::unique_ptr<FifoReader> reader;
    if (IsFifo(path)) {
        reader = std::make_unique<FifoReader>(path);
    }
    const CliRun run = RunCli({"--simulate", "read", "-o", path});
    const std::string fifoText = reader ? reader->Finish() : "";
    CheckTargetFate(target, folder, path, before, run.code == 0, reference.out, fifoText);
    if (run.code != 0) {
        EXPECT_EQ(run.code, 5) << run.err;
        EXPECT_NE(run.err.find(path), std::string::npos) << run.err;
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, CliReadTarget, testing::ValuesIn(kWriteTargets),
                         [](const auto& info) { return std::string(info.param.name); });

// A simulated PIC held by another program (flock(1), another run): refused at
// once with exit 2, the file untouched; once free, the run goes through.
TEST(CliLock, ASimulatedPicHeldElsewhereIsRefusedAtOnce) {
    const std::string folder = FreshFolder();
    const std::string pic = folder + "/pic.hex";
    ASSERT_EQ(RunCli({"--simulate=" + pic, "erase"}).code, 0);
    const std::string saved = Slurp(pic);

    const int holder = ::open(pic.c_str(), O_RDONLY);
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);
    for (const std::vector<std::string>& command :
         {std::vector<std::string>{"erase"}, {"read", "--words", "4"}, {"status"}}) {
        std::vector<std::string> args{"--simulate=" + pic};
        args.insert(args.end(), command.begin(), command.end());
        const CliRun run = RunCli(args);
        EXPECT_EQ(run.code, 2) << command[0];
        EXPECT_NE(run.err.find("the simulated board " + pic + " is in use by another program"),
                  std::string::npos)
            << run.err;
        EXPECT_TRUE(run.out.empty());
    }
    EXPECT_EQ(Slurp(pic), saved);
    ::close(holder);
    EXPECT_EQ(RunCli({"--simulate=" + pic, "read", "--words", "4"}).code, 0);
}

}  // namespace
}  // namespace tavlo::test
