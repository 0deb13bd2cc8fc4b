// `tavlo --simulate=FILE`: the demo board's PIC survives from one run to the next,
// a run that changed nothing leaves the file alone, and a file that cannot be
// taken stops the run before anything could overwrite it.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

#include <cerrno>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/start/command_line.h"
#include "app/start/simulation.h"
#include "sim/pic_image_file.h"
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
    }
    EXPECT_FALSE(std::ifstream(path).good()) << "an idle run left a file";
    {
        auto platform = MakeDemoPlatform();
        SimulatedPicStore store(*platform, path);
        ASSERT_TRUE(store.Load(error)) << error;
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

// A file name outside ASCII, from the command line (UTF-8, as main takes its
// arguments on every system) to the file on disk and back in the next run.
TEST(SimulatedPicStore, NameOutsideAsciiIsTheFileWritten) {
    const std::string path = test::FreshFolder() + "/d\xC3\xA9mo.hex";
    const CommandLine line =
        ParseCommandLine({QStringLiteral("tavlo"), QString::fromStdString("--simulate=" + path)});
    ASSERT_TRUE(line.simulate);
    std::string error;
    {
        auto platform = MakeDemoPlatform();
        SimulatedPicStore store(*platform, line.simulateFile.toStdString());
        ASSERT_TRUE(store.Load(error)) << error;
        DemoBoard(*platform).memory.Write(0x0010, 0x2A5C);
        ++DemoBoard(*platform).erases;
        ASSERT_TRUE(store.SaveIfChanged(error)) << error;
    }
    const std::filesystem::path onDisk(reinterpret_cast<const char8_t*>(path.c_str()));
    EXPECT_TRUE(std::filesystem::is_regular_file(onDisk)) << path;
    {
        auto platform = MakeDemoPlatform();
        SimulatedPicStore store(*platform, line.simulateFile.toStdString());
        ASSERT_TRUE(store.Load(error)) << error;
        EXPECT_EQ(DemoBoard(*platform).memory.Read(0x0010), 0x2A5C);
    }
    std::filesystem::remove(onDisk);
}

TEST(SimulatedPicStore, UnreadableFileIsRefusedAndKept) {
    const std::string path = TempPath("notes.hex");
    std::ofstream(path, std::ios::binary) << "shopping list\n";  // the same bytes on Windows
    auto platform = MakeDemoPlatform();
    SimulatedPicStore store(*platform, path);
    std::string error;
    EXPECT_FALSE(store.Load(error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(Contents(path), "shopping list\n");
    std::remove(path.c_str());
}

#ifndef _WIN32  // flock is POSIX's
// Another program holds the file: the window's board is refused as a board held
// elsewhere is, and taken, with the file's words, once the file is free.
TEST(SimulatedPicStore, AFileHeldElsewhereKeepsTheBoardUntilItIsFree) {
    const std::string path = TempPath("held.hex");
    sim::PicMemory words;
    words.Write(0x0010, 0x2A5C);
    std::string error;
    ASSERT_TRUE(sim::SaveSimulatedPic(path, words, error)) << error;
    const int other = ::open(path.c_str(), O_RDONLY);
    ASSERT_EQ(::flock(other, LOCK_EX), 0);

    auto platform = MakeDemoPlatform();
    SimulatedPicStore store(*platform, path);
    ASSERT_TRUE(store.Load(error)) << error;
    EXPECT_FALSE(store.Held());
    EXPECT_EQ(platform->Open(sim::kDemoBoardPath, hid::Access::Write), hid::kNoHandle);
    EXPECT_EQ(platform->LastError(), EWOULDBLOCK);

    ::close(other);
    EXPECT_NE(platform->Open(sim::kDemoBoardPath, hid::Access::Write), hid::kNoHandle);
    EXPECT_TRUE(store.Held());
    EXPECT_EQ(DemoBoard(*platform).memory.Read(0x0010), 0x2A5C);
    std::remove(path.c_str());
}
#endif

}  // namespace
}  // namespace tavlo
