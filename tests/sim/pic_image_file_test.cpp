#include "sim/pic_image_file.h"

#include <gtest/gtest.h>

#include <unistd.h>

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

std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(SimulatedPicFile, SavedMemoryLoadsBackWordForWord) {
    sim::PicMemory written;
    written.Write(0x0000, 0x2800);
    written.Write(0x1FFF, 0x0123);
    written.Write(0x2003, 0x0007);
    written.Write(0x2007, 0x3F72);
    const std::string path = TempPath("roundtrip.hex");
    std::string error;
    ASSERT_TRUE(sim::SaveSimulatedPic(path, written, error)) << error;

    sim::PicMemory read;
    read.Write(0x0100, 0x0000);  // overwritten by the file's erased word
    ASSERT_TRUE(sim::LoadSimulatedPic(path, read, error)) << error;
    for (uint32_t address = 0; address < sim::kConfigBase + sim::kConfigWords; ++address) {
        ASSERT_EQ(read.Read(address), written.Read(address)) << std::hex << address;
    }
    std::remove(path.c_str());
}

TEST(SimulatedPicFile, MissingFileIsAnErasedPic) {
    sim::PicMemory memory;
    std::string error;
    EXPECT_TRUE(sim::LoadSimulatedPic(TempPath("absent.hex"), memory, error));
    EXPECT_EQ(memory.Read(0x0010), sim::kErasedWord);
}

TEST(SimulatedPicFile, RefusedFileLeavesMemoryAndFileAlone) {
    const std::string text = ":0200000001FFFD\n:00000001FF\n";  // bad checksum on line 1
    const std::string path = tavlo::test::WriteHexTestFile("sim_refused", text);
    sim::PicMemory memory;
    std::string error;
    EXPECT_FALSE(sim::LoadSimulatedPic(path, memory, error));
    EXPECT_NE(error.find("line 1: wrong checksum"), std::string::npos) << error;
    EXPECT_EQ(memory.Read(0), sim::kErasedWord);
    EXPECT_EQ(Contents(path), text);
}

TEST(SimulatedPicFile, SaveIntoMissingFolderFailsWithReason) {
    sim::PicMemory memory;
    std::string error;
    EXPECT_FALSE(sim::SaveSimulatedPic(TempPath("no-such-dir/pic.hex"), memory, error));
#ifdef _WIN32
    EXPECT_NE(error.find(tavlo::SystemErrorText(ERROR_PATH_NOT_FOUND)), std::string::npos) << error;
#else
    EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;
#endif
}

}  // namespace
