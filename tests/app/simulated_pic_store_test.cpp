// `tavlo --simulate=FILE`: the demo board's PIC survives from one run to the next,
// a run that changed nothing leaves the file alone, and a file that cannot be
// taken stops the run before anything could overwrite it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "app/simulation.h"
#include "support/temp_files.h"

namespace tavlo {
namespace {

std::string TempPath(const std::string& name) {
    return test::TempPath("store_" + name);
}

std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

sim::Board& DemoBoard(sim::SimulatedPlatform& platform) {
    return *platform.Find(sim::kDemoBoardPath)->board;
}

TEST(SimulatedPicStore, ProgrammedWordsReachTheNextRunAndIdleRunsWriteNothing) {
    const std::string path = TempPath("pic.hex");
    std::remove(path.c_str());
    std::string error;
    {
        auto platform = MakeDemoPlatform();
        SimulatedPicStore store(*platform, path);
        ASSERT_TRUE(store.Load(error)) << error;  // no file yet: an erased PIC
        ASSERT_TRUE(store.SaveIfChanged(error)) << error;
        EXPECT_FALSE(std::ifstream(path).good()) << "an idle run created the file";

        DemoBoard(*platform).memory.Write(0x0010, 0x2A5C);
        ++DemoBoard(*platform).erases;  // what the boot loader counts
        ASSERT_TRUE(store.SaveIfChanged(error)) << error;
    }
    const std::string saved = Contents(path);
    {
        auto platform = MakeDemoPlatform();
        SimulatedPicStore store(*platform, path);
        ASSERT_TRUE(store.Load(error)) << error;
        EXPECT_EQ(DemoBoard(*platform).memory.Read(0x0010), 0x2A5C);
        DemoBoard(*platform).memory.Write(0x0010, 0x0000);  // not through the boot loader
        ASSERT_TRUE(store.SaveIfChanged(error)) << error;
    }
    EXPECT_EQ(Contents(path), saved);
    std::remove(path.c_str());
}

TEST(SimulatedPicStore, UnreadableFileIsRefusedAndKept) {
    const std::string path = TempPath("notes.hex");
    std::ofstream(path) << "shopping list\n";
    auto platform = MakeDemoPlatform();
    SimulatedPicStore store(*platform, path);
    std::string error;
    EXPECT_FALSE(store.Load(error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(Contents(path), "shopping list\n");
    std::remove(path.c_str());
}

}  // namespace
}  // namespace tavlo
