#include "base/atomic_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "support/temp_files.h"
#include "support/write_targets.h"

namespace tavlo {
namespace {

using test::FreshFolder;
using test::kWriteTargets;
using test::WriteTarget;

class WriterTarget : public testing::TestWithParam<WriteTarget> {};

TEST_P(WriterTarget, KeepsWhatThePathNames) {
    const WriteTarget& target = GetParam();
    const std::string folder = FreshFolder();
    const std::string path = target.make(folder);
    const std::set<std::string> before = test::FolderEntries(folder);
    const std::string text = ":0000000000\n:00000001FF\n";

    std::unique_ptr<test::FifoReader> reader;
    if (test::IsFifo(path)) {
        reader = std::make_unique<test::FifoReader>(path);
    }
    std::string error;
    const bool ok = WriteFileAtomically(path, text, error);
    const std::string fifoText = reader ? reader->Finish() : "";
    test::CheckTargetFate(target, folder, path, before, ok, text, fifoText);
    EXPECT_EQ(ok, error.empty()) << error;
    EXPECT_EQ(PendingTemporaryFile(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Targets, WriterTarget, testing::ValuesIn(kWriteTargets),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Writer, RefusalsSayWhy) {
    const std::string folder = FreshFolder();
    std::string error;
    EXPECT_FALSE(WriteFileAtomically(folder, "x", error));
    EXPECT_EQ(error, "Is a directory");
    EXPECT_FALSE(WriteFileAtomically(folder + "/missing/out.hex", "x", error));
    EXPECT_EQ(error, "No such file or directory");
    EXPECT_FALSE(WriteFileAtomically("", "x", error));
}

TEST(Writer, AFullDeviceIsAnError) {
    std::string error;
    EXPECT_FALSE(WriteFileAtomically("/dev/full", "x", error));
    EXPECT_EQ(error, "No space left on device");
}

}  // namespace
}  // namespace tavlo
