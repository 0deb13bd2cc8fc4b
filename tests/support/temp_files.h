#pragma once
// Paths for what a test makes in gtest's temporary directory. Each is removed
// (a folder with what it holds) when the test program ends, so a run of the
// tests leaves nothing behind; the process id keeps programs that run side by
// side (ctest -j) off each other's files.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace tavlo::test {

class TempFiles {
public:
    TempFiles() = default;
    TempFiles(const TempFiles&) = delete;
    TempFiles& operator=(const TempFiles&) = delete;
    ~TempFiles() {
        for (const std::string& path : m_paths) {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    }
    const std::string& Add(std::string path) {
        for (const std::string& known : m_paths) {
            if (known == path) {
                return known;
            }
        }
        return m_paths.emplace_back(std::move(path));
    }

private:
    std::vector<std::string> m_paths;
};

inline TempFiles& TempFilesOfThisRun() {
    static TempFiles files;
    return files;
}

// "<temporary directory>tavlo_<pid>_<name>", removed when the program ends.
inline std::string TempPath(const std::string& name) {
    return TempFilesOfThisRun().Add(::testing::TempDir() + "tavlo_" + std::to_string(::getpid()) +
                                    "_" + name);
}

// An empty folder of its own, removed when the test program ends.
inline std::string FreshFolder() {
    static int made = 0;
    const std::string folder = TempPath("folder" + std::to_string(++made));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

}  // namespace tavlo::test
