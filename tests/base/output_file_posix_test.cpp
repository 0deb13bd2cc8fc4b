#include "base/output_file.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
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
    const std::set<std::string> before = test::FolderEntries(folder);
    const std::string text = ":0000000000\n:00000001FF\n";

    std::unique_ptr<test::FifoReader> reader;
    if (test::IsFifo(path)) {
        reader = std::make_unique<test::FifoReader>(path);
    }
    std::string error;
    const bool ok = WriteOutputFile(path, text, error);
    const std::string fifoText = reader ? reader->Finish() : "";
    test::CheckTargetFate(target, folder, path, before, ok, text, fifoText);
    EXPECT_EQ(ok, error.empty()) << error;
    EXPECT_EQ(PendingTemporaryFile(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Targets, WriterTarget, testing::ValuesIn(kWriteTargets),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Writer, RefusalsSayWhyBeforeAndWhenWriting) {
    const std::string folder = FreshFolder();
    struct Case {
        const char* name;
        std::string path;
        const char* why;
    };
    for (const Case& c :
         {Case{"Folder", folder, "Is a directory"},
          Case{"MissingFolder", folder + "/missing/out.hex", "No such file or directory"},
          Case{"Empty", "", "No such file or directory"}}) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_FALSE(CheckWriteTarget(c.path, error));
        EXPECT_EQ(error, c.why);
        error.clear();
        EXPECT_FALSE(WriteOutputFile(c.path, "x", error));
        EXPECT_EQ(error, c.why);
    }
}

// /dev/fd/N and /dev/stdout lead to a pipe through a link whose text is no path.
TEST(Writer, APipeNamedThroughDevFdIsWrittenInto) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    std::string error;
    EXPECT_TRUE(WriteOutputFile("/dev/fd/" + std::to_string(fds[1]), "through\n", error)) << error;
    ::close(fds[1]);
    char read[16] = {};
    EXPECT_EQ(::read(fds[0], read, sizeof read), 8);
    EXPECT_STREQ(read, "through\n");
    ::close(fds[0]);
}

// Nobody reads the FIFO yet: the writer says it waits, then waits for the
// reader (here the one that comes when told).
TEST(Writer, AFifoNobodyReadsYetIsToldBeforeTheWait) {
    const std::string fifo = FreshFolder() + "/pipe.hex";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string error;
    EXPECT_TRUE(CheckWriteTarget(fifo, error)) << error;
    int reader = -1;
    EXPECT_TRUE(WriteOutputFile(fifo, "late\n", error, [&] {
        reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    })) << error;
    ASSERT_GE(reader, 0) << "the writer did not say it waits";
    char read[16] = {};
    EXPECT_EQ(::read(reader, read, sizeof read), 5);
    EXPECT_STREQ(read, "late\n");
    ::close(reader);
}

// A folder that takes no new file: immutable as root (whom no mode stops), read-only otherwise.
class FolderTakingNoFile {
public:
    explicit FolderTakingNoFile(const std::string& folder) : m_folder(folder) { Set(true); }
    ~FolderTakingNoFile() { Set(false); }
    bool ok = false;

private:
    void Set(bool closed) {
        if (::geteuid() != 0) {
            ok = ::chmod(m_folder.c_str(), closed ? 0555 : 0755) == 0;
            return;
        }
        const int fd = ::open(m_folder.c_str(), O_RDONLY | O_DIRECTORY);
        int flags = 0;
        ok = fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        flags = closed ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        ok = ok && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        if (fd >= 0) {
            ::close(fd);
        }
    }
    std::string m_folder;
};

// As the shell's ">": the file is written into where it is, not replaced; a new
// file there stays refused, before and when writing.
TEST(Writer, AFileInAFolderThatTakesNoFileIsWrittenInPlace) {
    const std::string folder = FreshFolder();
    test::PutFile(folder + "/kept.hex", test::kOldText, 0644);
    struct stat before {};
    ASSERT_EQ(::stat((folder + "/kept.hex").c_str(), &before), 0);
    {
        FolderTakingNoFile closed(folder);
        if (!closed.ok) {
            GTEST_SKIP() << "this file system cannot make a folder immutable";
        }
        std::string error;
        EXPECT_TRUE(WriteOutputFile(folder + "/kept.hex", "new\n", error)) << error;
        EXPECT_FALSE(CheckWriteTarget(folder + "/new.hex", error));
        EXPECT_FALSE(WriteOutputFile(folder + "/new.hex", "new\n", error));
    }
    struct stat after {};
    ASSERT_EQ(::stat((folder + "/kept.hex").c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(test::Slurp(folder + "/kept.hex"), "new\n");
    EXPECT_EQ(test::FolderEntries(folder), (std::set<std::string>{"kept.hex"}));
}

TEST(Writer, AFullDeviceIsAnError) {
    std::string error;
    EXPECT_FALSE(WriteOutputFile("/dev/full", "x", error));
    EXPECT_EQ(error, "No space left on device");
}

// The file put in place is locked before it takes the path: a program that
// opens the path at any moment finds it held, and the old file's lock is let go.
TEST(LockedWriter, TheNewFileIsHeldWhenItTakesThePath) {
    const std::string path = FreshFolder() + "/pic.hex";
    FileLock lock;
    std::string error;
    ASSERT_EQ(LockFile(path, lock, error), LockTake::Taken) << error;
    const int old = static_cast<int>(lock.handle);

    ASSERT_TRUE(WriteLockedOutputFile(path, ":00000001FF\n", lock, error)) << error;

    struct stat held {};
    struct stat named {};
    ASSERT_EQ(::fstat(static_cast<int>(lock.handle), &held), 0);
    ASSERT_EQ(::stat(path.c_str(), &named), 0);
    EXPECT_EQ(held.st_ino, named.st_ino) << "the lock is on the file now at the path";
    const int other = ::open(path.c_str(), O_RDONLY);
    EXPECT_EQ(::flock(other, LOCK_EX | LOCK_NB), -1);
    EXPECT_EQ(errno, EWOULDBLOCK);
    ::close(other);
    if (static_cast<int>(lock.handle) != old) {
        EXPECT_EQ(::fcntl(old, F_GETFD), -1) << "the old file's lock is let go";
    }
    UnlockFile(lock, path, false);
}

TEST(LockedWriter, AFailedSaveKeepsTheLock) {
    const std::string folder = FreshFolder();
    FileLock lock;
    std::string error;
    ASSERT_EQ(LockFile(folder + "/pic.hex", lock, error), LockTake::Taken) << error;
    const intptr_t before = lock.handle;
    EXPECT_FALSE(WriteLockedOutputFile(folder + "/missing/pic.hex", "x", lock, error));
    EXPECT_EQ(lock.handle, before);
    UnlockFile(lock, folder + "/pic.hex", true);
}

// A symbolic link to nothing is said to be one: not followed to make its
// target, and not taken for a file that keeps being replaced.
TEST(LockedWriter, ALinkToNothingIsNamedAndNothingIsMade) {
    const std::string folder = FreshFolder();
    const std::string link = folder + "/pic.hex";
    ASSERT_EQ(::symlink("gone.hex", link.c_str()), 0);
    FileLock lock;
    std::string error;
    EXPECT_EQ(LockFile(link, lock, error), LockTake::Failed);
    EXPECT_EQ(error, "a symbolic link to gone.hex, which does not exist");
    EXPECT_EQ(test::FolderEntries(folder), (std::set<std::string>{"pic.hex"}));
}

}  // namespace
}  // namespace tavlo
