#pragma once
// The paths a user may name for a file the program writes, each made afresh in
// an empty folder, and what must become of it. One table for every writer: the
// file writer itself, tavlo-cli read -o and the window's save. Every name ends
// in .hex, which the window's save would otherwise add.

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <thread>

namespace tavlo::test {

enum class TargetFate {
    Replaced,     // the text is the content of the regular file `landsIn`
    WrittenInto,  // a FIFO or a device: the text went through it, and it is what it was
    Refused,      // nothing written, the target as it was
};

struct WriteTarget {
    const char* name;
    // Makes the target in `folder` and gives the path to name.
    std::function<std::string(const std::string& folder)> make;
    TargetFate fate;
    const char* landsIn = "";  // Replaced: the regular file, relative to the folder
    mode_t mode = 0;           // Replaced: the mode it must have (0: a new file's)
    bool keepsOwner = false;   // Replaced: the owner set by `make` is kept
};

inline void PrintTo(const WriteTarget& target, std::ostream* os) {
    *os << target.name;
}

inline std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void PutFile(const std::string& path, const std::string& text, mode_t mode) {
    std::ofstream(path, std::ios::binary) << text;
    ::chmod(path.c_str(), mode);
}

inline const std::string kOldText = "old backup\n";

// A file another user owns (only root can make one; otherwise it stays ours).
constexpr uid_t kOtherUser = 4321;

inline const WriteTarget kWriteTargets[] = {
    {"NewFile", [](const std::string& f) { return f + "/new.hex"; }, TargetFate::Replaced,
     "new.hex"},
    {"PrivateFileKeepsItsMode",
     [](const std::string& f) {
         PutFile(f + "/backup.hex", kOldText, 0600);
         return f + "/backup.hex";
     },
     TargetFate::Replaced, "backup.hex", 0600},
    {"OtherUsersFileKeepsItsOwner",
     [](const std::string& f) {
         PutFile(f + "/theirs.hex", kOldText, 0664);
         if (::geteuid() == 0) {
             EXPECT_EQ(::chown((f + "/theirs.hex").c_str(), kOtherUser, kOtherUser), 0);
         }
         return f + "/theirs.hex";
     },
     TargetFate::Replaced, "theirs.hex", 0664, true},
    {"SymlinkKeptTargetReplaced",
     [](const std::string& f) {
         PutFile(f + "/real.hex", kOldText, 0640);
         EXPECT_EQ(::symlink("real.hex", (f + "/link.hex").c_str()), 0);
         return f + "/link.hex";
     },
     TargetFate::Replaced, "real.hex", 0640},
    {"SymlinkChainIntoAnotherFolder",
     [](const std::string& f) {
         ::mkdir((f + "/sub").c_str(), 0755);
         PutFile(f + "/sub/real.hex", kOldText, 0644);
         EXPECT_EQ(::symlink("real.hex", (f + "/sub/near.hex").c_str()), 0);
         EXPECT_EQ(::symlink("sub/near.hex", (f + "/far.hex").c_str()), 0);
         return f + "/far.hex";
     },
     TargetFate::Replaced, "sub/real.hex", 0644},
    {"DanglingSymlinkCreatesItsTarget",
     [](const std::string& f) {
         EXPECT_EQ(::symlink("later.hex", (f + "/link.hex").c_str()), 0);
         return f + "/link.hex";
     },
     TargetFate::Replaced, "later.hex"},
    // 250 bytes is a legal name: the temporary name beside it must not make it
    // too long.
    {"NameOf250Bytes",
     [](const std::string& f) { return f + "/" + std::string(246, 'n') + ".hex"; },
     TargetFate::Replaced,
     "nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn"
     "nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn"
     "nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn.hex"},
    {"FifoWrittenInto",
     [](const std::string& f) {
         EXPECT_EQ(::mkfifo((f + "/pipe.hex").c_str(), 0600), 0);
         return f + "/pipe.hex";
     },
     TargetFate::WrittenInto},
    // Root may make a node of its own in the folder; a user has /dev/null.
    {"CharacterDeviceWrittenInto",
     [](const std::string& f) -> std::string {
         if (::geteuid() != 0) {
             return "/dev/null";
         }
         EXPECT_EQ(::mknod((f + "/null.hex").c_str(), S_IFCHR | 0666, ::makedev(1, 3)), 0);
         return f + "/null.hex";
     },
     TargetFate::WrittenInto},
    {"DirectoryRefused",
     [](const std::string& f) {
         ::mkdir((f + "/folder.hex").c_str(), 0755);
         return f + "/folder.hex";
     },
     TargetFate::Refused},
    // As root the shell writes into a read-only file too; a user is refused.
    {"ReadOnlyFile",
     [](const std::string& f) {
         PutFile(f + "/locked.hex", kOldText, 0444);
         return f + "/locked.hex";
     },
     ::geteuid() == 0 ? TargetFate::Replaced : TargetFate::Refused, "locked.hex", 0444},
};

// Names in `folder` and below, for telling that nothing was left behind.
inline std::set<std::string> FolderEntries(const std::string& folder,
                                           const std::string& prefix = "") {
    std::set<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name == "." || name == "..") {
                continue;
            }
            names.insert(prefix + name);
            if (entry->d_type == DT_DIR) {
                for (const std::string& inner : FolderEntries(folder + "/" + name, name + "/")) {
                    names.insert(prefix + inner);
                }
            }
        }
        ::closedir(dir);
    }
    return names;
}

// Drains a FIFO on a thread while a writer writes into it.
class FifoReader {
public:
    explicit FifoReader(const std::string& path)
        : m_path(path), m_thread([this] {
              std::ifstream in(m_path, std::ios::binary);
              std::stringstream text;
              text << in.rdbuf();
              m_text = text.str();
          }) {}
    // What came through, once the writer is done. A writer that never opened
    // the FIFO would leave the reader waiting: an empty writer releases it.
    std::string Finish() {
        const int fd = ::open(m_path.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) {
            ::close(fd);
        }
        m_thread.join();
        return m_text;
    }

private:
    std::string m_path;
    std::string m_text;
    std::thread m_thread;
};

inline bool IsFifo(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISFIFO(info.st_mode);
}

// Checks what became of `target` made in `folder` after a writer was asked to
// write `text` to `path`; `ok` is what the writer said.
inline void CheckTargetFate(const WriteTarget& target, const std::string& folder,
                            const std::string& path, const std::set<std::string>& before, bool ok,
                            const std::string& text, const std::string& fifoText) {
    struct stat info {};
    switch (target.fate) {
        case TargetFate::Replaced: {
            EXPECT_TRUE(ok);
            const std::string landed = folder + "/" + target.landsIn;
            EXPECT_EQ(Slurp(landed), text);
            ASSERT_EQ(::lstat(landed.c_str(), &info), 0);
            EXPECT_TRUE(S_ISREG(info.st_mode));
            if (target.mode != 0) {
                EXPECT_EQ(info.st_mode & 07777, target.mode);
            }
            if (target.keepsOwner && ::geteuid() == 0) {
                EXPECT_EQ(info.st_uid, kOtherUser);
            }
            // A link named is a link still.
            if (path != landed) {
                ASSERT_EQ(::lstat(path.c_str(), &info), 0);
                EXPECT_TRUE(S_ISLNK(info.st_mode));
            }
            std::set<std::string> expected = before;
            expected.insert(target.landsIn);
            EXPECT_EQ(FolderEntries(folder), expected) << "a temporary file was left behind";
            break;
        }
        case TargetFate::WrittenInto:
            EXPECT_TRUE(ok);
            ASSERT_EQ(::lstat(path.c_str(), &info), 0);
            EXPECT_TRUE(S_ISFIFO(info.st_mode) || S_ISCHR(info.st_mode));
            if (S_ISFIFO(info.st_mode)) {
                EXPECT_EQ(fifoText, text);
            }
            EXPECT_EQ(FolderEntries(folder), before);
            break;
        case TargetFate::Refused:
            EXPECT_FALSE(ok);
            EXPECT_EQ(FolderEntries(folder), before);
            break;
    }
}

}  // namespace tavlo::test
