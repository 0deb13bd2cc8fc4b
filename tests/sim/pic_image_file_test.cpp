/*
 * Checks that simulated PIC memory survives a trip through a hex file, and that a run keeps that
 * file locked for itself. The first group calls the plain load and save functions, including a
 * missing file, a damaged one and a folder that does not exist. The second group uses the object
 * that takes the lock and loads in one call, then may save, and gives up the file when it is
 * destroyed. The block scopes in those tests therefore mark where a run ends.
 */
#include "sim/pic_image_file.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

#include <cstdio>
#include <fstream>
#include <sstream>

#include "pic/hex_test_files.h"
#include "support/temp_files.h"
#ifdef _WIN32
#include "base/win32_text.h"
#endif

namespace {

using tavlo::test::TempPath;

// Binary mode keeps line endings as they are on disk, so a comparison shows any changed byte. A
// file that cannot be opened yields an empty string.
std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(SimulatedPicFile, SavedMemoryLoadsBackWordForWord) {
    tavlo::sim::PicMemory written;
    written.Write(0x0000, 0x2800);
    written.Write(0x1FFF, 0x0123);
    written.Write(0x2003, 0x0007);
    written.Write(0x2007, 0x3F72);
    const std::string path = TempPath("roundtrip.hex");
    std::string error;
    ASSERT_TRUE(tavlo::sim::SaveSimulatedPic(path, written, error)) << error;

    tavlo::sim::PicMemory read;
    read.Write(0x0100, 0x0000);  // overwritten by the file's erased word
    ASSERT_TRUE(tavlo::sim::LoadSimulatedPic(path, read, error)) << error;
    // The walk covers the whole range up to the last configuration word, not just the four words
    // written. It thereby catches stray writes, and a load that leaves 0x0100 at 0x0000 instead of
    // erasing it.
    for (uint32_t address = 0; address < tavlo::sim::kConfigBase + tavlo::sim::kConfigWords;
         ++address) {
        ASSERT_EQ(read.Read(address), written.Read(address)) << std::hex << address;
    }
    std::remove(path.c_str());
}

// A first run has no file yet, so a missing one counts as success and not as an error.
TEST(SimulatedPicFile, MissingFileIsAnErasedPic) {
    tavlo::sim::PicMemory memory;
    std::string error;
    EXPECT_TRUE(tavlo::sim::LoadSimulatedPic(TempPath("absent.hex"), memory, error));
    EXPECT_EQ(memory.Read(0x0010), tavlo::sim::kErasedWord);
}

TEST(SimulatedPicFile, RefusedFileLeavesMemoryAndFileAlone) {
    // The bytes 02 + 00 + 00 + 00 + 01 + FF add up to 0x102, so the right checksum is 0xFE and the
    // 0xFD here is off by one.
    const std::string text = ":0200000001FFFD\n:00000001FF\n";  // bad checksum on line 1
    const std::string path = tavlo::test::WriteHexTestFile("sim_refused", text);
    tavlo::sim::PicMemory memory;
    std::string error;
    EXPECT_FALSE(tavlo::sim::LoadSimulatedPic(path, memory, error));
    EXPECT_NE(error.find("line 1: wrong checksum"), std::string::npos) << error;
    EXPECT_EQ(memory.Read(0), tavlo::sim::kErasedWord);
    EXPECT_EQ(Contents(path), text);
}

TEST(SimulatedPicFile, SaveIntoMissingFolderFailsWithReason) {
    tavlo::sim::PicMemory memory;
    std::string error;
    EXPECT_FALSE(tavlo::sim::SaveSimulatedPic(TempPath("no-such-dir/pic.hex"), memory, error));
#ifdef _WIN32
    EXPECT_NE(error.find(tavlo::SystemErrorText(ERROR_PATH_NOT_FOUND)), std::string::npos) << error;
#else
    EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;
#endif
}

}  // namespace

namespace lock {

// The file is held from load to the end of the run, against other runs and
// against flock(1) alike; a file made only for the lock does not stay behind.
TEST(SimulatedPicFileLock, OneRunHoldsTheFileAtATime) {
    const std::string path = TempPath("held.hex");
    // A file left by an earlier run would not count as made for the lock, and the check after the
    // block would then fail.
    std::remove(path.c_str());
    std::string error;
    tavlo::sim::PicMemory memory;
    {
        tavlo::sim::SimulatedPicFile first(path);
        ASSERT_EQ(first.TakeAndLoad(memory, error), tavlo::sim::SimulatedPicFile::Take::Taken)
            << error;
        tavlo::sim::SimulatedPicFile second(path);
        EXPECT_EQ(second.TakeAndLoad(memory, error), tavlo::sim::SimulatedPicFile::Take::InUse);
        EXPECT_FALSE(second.Held());
    }
    EXPECT_FALSE(std::ifstream(path).good()) << "a run that saved nothing left the file it made";

#ifndef _WIN32
    // Another program's flock on a saved file.
    ASSERT_TRUE(tavlo::sim::SaveSimulatedPic(path, memory, error)) << error;
    // flock belongs to the open file description, so this separate open conflicts with the one
    // under test even inside one process.
    const int other = ::open(path.c_str(), O_RDONLY);
    ASSERT_EQ(::flock(other, LOCK_EX), 0);
    tavlo::sim::SimulatedPicFile waiting(path);
    EXPECT_EQ(waiting.TakeAndLoad(memory, error), tavlo::sim::SimulatedPicFile::Take::InUse);
    ::close(other);
    // Closing the descriptor dropped the other lock. The same object can try again after an InUse
    // answer.
    EXPECT_EQ(waiting.TakeAndLoad(memory, error), tavlo::sim::SimulatedPicFile::Take::Taken)
        << error;
#endif
    std::remove(path.c_str());
}

// A save renames a new file into place; the next run locks that one, not the
// old inode an earlier open found.
TEST(SimulatedPicFileLock, SavedFileIsTheOneTheNextRunLocks) {
    const std::string path = TempPath("saved.hex");
    std::remove(path.c_str());
    std::string error;
    tavlo::sim::PicMemory memory;
    memory.Write(0x0004, 0x1234);
    {
        tavlo::sim::SimulatedPicFile run(path);
        ASSERT_EQ(run.TakeAndLoad(memory, error), tavlo::sim::SimulatedPicFile::Take::Taken)
            << error;
        ASSERT_TRUE(run.Save(memory, error)) << error;
        tavlo::sim::SimulatedPicFile meanwhile(path);
        tavlo::sim::PicMemory other;
        EXPECT_EQ(meanwhile.TakeAndLoad(other, error), tavlo::sim::SimulatedPicFile::Take::InUse)
            << "the file saved while the run goes on is still held";
    }
    // 0x2000-0x2003 and 0x2007 apart: 0x2004-0x2006 cannot be programmed.
    EXPECT_NE(Contents(path).find(":08400000"), std::string::npos);
    // Hex records use byte addresses, twice the word address: 0x2007 * 2 = 0x400E, with two bytes
    // for one word. The record checked before it holds 8 bytes from 0x4000, the four words 0x2000
    // to 0x2003.
    EXPECT_NE(Contents(path).find(":02400E00"), std::string::npos);
    // The first run ended with its block, so its lock is free, while the file it saved has to
    // stay.
    tavlo::sim::SimulatedPicFile next(path);
    tavlo::sim::PicMemory loaded;
    ASSERT_EQ(next.TakeAndLoad(loaded, error), tavlo::sim::SimulatedPicFile::Take::Taken) << error;
    EXPECT_EQ(loaded.Read(0x0004), 0x1234);
    tavlo::sim::SimulatedPicFile third(path);
    EXPECT_EQ(third.TakeAndLoad(loaded, error), tavlo::sim::SimulatedPicFile::Take::InUse);
    std::remove(path.c_str());
}

}  // namespace lock
