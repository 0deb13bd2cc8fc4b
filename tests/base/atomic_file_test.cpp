/*
 * Checks that writing a file either puts the whole text where the path leads or fails with a
 * reason. One parameterised test runs the shared write targets through the plain writer and
 * compares the folder before and after. The locked tests take a lock, hand it to the locked
 * writer, which may change the handle inside it, and release it at the end. They use flock and
 * inode numbers to see the lock as another program would.
 */
#include "base/atomic_file.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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
    // Taken after the target is made, so its own entries count as already there and a leftover
    // from the write would stand out.
    const std::set<std::string> before = test::FolderEntries(folder);
    const std::string text = ":0000000000\n:00000001FF\n";

    // Opening a FIFO for writing normally waits for a reader, so one must be there before the
    // write starts.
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
    // These are the system's own words, compared exactly, so they depend on English messages. For
    // the empty path below only the failure counts.
    EXPECT_EQ(error, "Is a directory");
    EXPECT_FALSE(WriteFileAtomically(folder + "/missing/out.hex", "x", error));
    EXPECT_EQ(error, "No such file or directory");
    EXPECT_FALSE(WriteFileAtomically("", "x", error));
}

TEST(Writer, AFullDeviceIsAnError) {
    std::string error;
    // On Linux this device opens normally and refuses the data itself, so the error comes from the
    // writing, not the opening.
    EXPECT_FALSE(WriteFileAtomically("/dev/full", "x", error));
    EXPECT_EQ(error, "No space left on device");
}

// The file put in place is locked before it takes the path: a program that
// opens the path at any moment finds it held, and the old file's lock is let go.
TEST(LockedWriter, TheNewFileIsHeldWhenItTakesThePath) {
    const std::string path = FreshFolder() + "/pic.hex";
    FileLock lock;
    std::string error;
    ASSERT_EQ(LockFile(path, lock, error), LockTake::Taken) << error;
    // Kept because the save may put another descriptor in the lock.
    const int old = static_cast<int>(lock.handle);

    ASSERT_TRUE(WriteLockedFileAtomically(path, ":00000001FF\n", lock, error)) << error;

    struct stat held {};
    struct stat named {};
    ASSERT_EQ(::fstat(static_cast<int>(lock.handle), &held), 0);
    ASSERT_EQ(::stat(path.c_str(), &named), 0);
    EXPECT_EQ(held.st_ino, named.st_ino) << "the lock is on the file now at the path";
    // An flock belongs to the opening, not to the process, so a second open here conflicts just as
    // another program's would. LOCK_NB makes it fail at once instead of waiting.
    const int other = ::open(path.c_str(), O_RDONLY);
    EXPECT_EQ(::flock(other, LOCK_EX | LOCK_NB), -1);
    EXPECT_EQ(errno, EWOULDBLOCK);
    ::close(other);
    // If the new file got the old number, fcntl would be asking about the new file, so the check
    // is skipped.
    if (static_cast<int>(lock.handle) != old) {
        EXPECT_EQ(::fcntl(old, F_GETFD), -1) << "the old file's lock is let go";
    }
    UnlockFile(lock, path, false);
}

TEST(LockedWriter, AFailedSaveKeepsTheLock) {
    const std::string folder = FreshFolder();
    FileLock lock;
    std::string error;
    // The folder is fresh, so the lock is taken on a path where no file stood before.
    ASSERT_EQ(LockFile(folder + "/pic.hex", lock, error), LockTake::Taken) << error;
    const intptr_t before = lock.handle;
    // The missing folder makes the save fail, and the caller must still hold the very same handle.
    EXPECT_FALSE(WriteLockedFileAtomically(folder + "/missing/pic.hex", "x", lock, error));
    EXPECT_EQ(lock.handle, before);
    UnlockFile(lock, folder + "/pic.hex", true);
}

}  // namespace
}  // namespace tavlo
