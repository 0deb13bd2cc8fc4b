// The writer's rule on Windows, where the targets are NUL, a folder, a
// read-only file and plain files: what is written into, what is replaced whole
// and what is refused with the old content left as it was.

#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "base/output_file.h"
#include "base/win32_text.h"
#include "support/temp_files.h"

namespace tavlo {
namespace {

enum class Target { Missing, PlainFile, ReadOnlyFile, Folder, NulDevice };

struct WriteCase {
    const char* name;
    Target target;
    bool written;        // the call succeeds
    // Empty where no wording is demanded: find() of an empty string gives 0 for whatever text, so
    // the check on the message then passes.
    const char* reason;  // part of the refusal's text
};

void PrintTo(const WriteCase& c, std::ostream* os) {
    *os << c.name;
}

// Binary mode hands over the bytes as they are on disk, so a line end written as CR LF would show
// as a difference. A file that cannot be opened gives an empty string.
std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class WindowsWriterTest : public testing::TestWithParam<WriteCase> {};

TEST_P(WindowsWriterTest, WritesReplacesOrRefuses) {
    const WriteCase& c = GetParam();
    const std::string folder = test::TempPath(std::string("writer_") + c.name);
    // The entry count at the end covers the whole folder, so anything left from an earlier run has
    // to go first.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directory(folder);
    std::string path = folder + "\\target.hex";
    switch (c.target) {
        case Target::Missing:
            break;
        case Target::PlainFile:
            // The unnamed stream is destroyed at the end of the statement, which closes the file
            // before the writer has to replace it.
            std::ofstream(path, std::ios::binary) << "old";
            break;
        case Target::ReadOnlyFile:
            std::ofstream(path, std::ios::binary) << "old";
            SetFileAttributesW(WidePath(path).c_str(), FILE_ATTRIBUTE_READONLY);
            break;
        case Target::Folder:
            std::filesystem::create_directory(path);
            break;
        case Target::NulDevice:
            // A bare device name, outside the test folder: the folder must still be empty
            // afterwards.
            path = "NUL";
            break;
    }

    std::string error;
    EXPECT_EQ(WriteOutputFile(path, "new text\n", error), c.written) << error;
    if (!c.written) {
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
    if (c.target == Target::Missing || c.target == Target::PlainFile) {
        EXPECT_EQ(Contents(path), "new text\n");
    }
    if (c.target == Target::ReadOnlyFile) {
        EXPECT_EQ(Contents(path), "old") << "a refused write leaves the file as it was";
        // Only after the content check is the attribute taken off, so no write-protected file
        // stays behind in the temporary folder.
        SetFileAttributesW(WidePath(path).c_str(), FILE_ATTRIBUTE_NORMAL);
    }
    size_t entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        (void)entry;
        ++entries;
    }
    const bool targetInFolder = c.target != Target::NulDevice;
    // One entry is the target itself, be it file or folder. NUL gives 0, and so would a missing
    // file that was not written; a second entry would be a leftover of the writer.
    EXPECT_EQ(entries, targetInFolder && (c.target != Target::Missing || c.written) ? 1u : 0u)
        << "no temporary file stays beside the target";
}

INSTANTIATE_TEST_SUITE_P(
    Targets, WindowsWriterTest,
    testing::Values(WriteCase{"NewFile", Target::Missing, true, ""},
                    WriteCase{"ExistingFileReplaced", Target::PlainFile, true, ""},
                    WriteCase{"ReadOnlyFileRefused", Target::ReadOnlyFile, false, ""},
                    WriteCase{"FolderRefused", Target::Folder, false, "folder"},
                    WriteCase{"NulWrittenInto", Target::NulDevice, true, ""}),
    [](const testing::TestParamInfo<WriteCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tavlo
