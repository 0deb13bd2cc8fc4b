/*
 * Captures a child's output through two temporary files: RunCli has them opened as the child's
 * stdout and stderr, blocks until it ends, then reads them with ReadWhole and deletes them. With
 * files instead of pipes the child cannot stall on a full pipe while the parent only waits. _WIN32
 * picks one of two RunCli with the same signature, built on CreateProcessW or posix_spawn. A child
 * that cannot be started fails the test through EXPECT, and the CliRun returned keeps code -1.
 */
#pragma once
// Runs the built tavlo-cli as a script would: arguments, extra environment, no
// terminal on stdin (/dev/null, or the file given); gives back its exit code, stdout and stderr.

#include <gtest/gtest.h>
#include <unistd.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
extern char** environ;
#endif

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_files.h"

namespace tavlo::test {

struct CliRun {
    int code = -1;
    std::string out;
    std::string err;
};

inline std::string TempName(const std::string& name) {
    return TempPath("cli_" + name);
}

// Binary mode keeps line ends as the program wrote them. A file that cannot be opened reads as an
// empty string, with no error.
inline std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The error_code overload does not throw when the path cannot be examined; the answer is then
// false.
inline bool Exists(const std::string& path) {
    std::error_code error;
    return std::filesystem::exists(path, error);
}

#ifdef _WIN32

// Converts UTF-8 in two passes: the first call only counts the UTF-16 units, the second fills the
// string. The length is passed explicitly, so no terminating null is counted.
inline std::wstring Widen(const std::string& text) {
    const int size =
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
    return wide;
}

// One argument as the C runtime's command-line parser will give it back.
inline std::wstring QuoteArgument(const std::wstring& argument) {
    // An empty argument must be quoted, or it would vanish between the spaces of the command line.
    if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos) {
        return argument;
    }
    std::wstring quoted = L"\"";
    size_t backslashes = 0;
    for (wchar_t c : argument) {
        // Backslashes are held back, because how they are written depends on the character that
        // follows the run.
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Before a quote each backslash is doubled and one more escapes the quote: one backslash
        // and a quote become three and a quote. Before other characters the run stays as it was.
        quoted.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    // The closing quote comes next, so a trailing run is doubled; a single backslash there would
    // escape that quote.
    quoted.append(2 * backslashes, L'\\');
    return quoted + L"\"";
}

inline HANDLE InheritableFile(const std::string& path, DWORD access, DWORD disposition) {
    // TRUE makes the handle inheritable; without it the child could not use the handle as a
    // standard stream.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    return CreateFileW(Widen(path).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                       disposition, 0, nullptr);
}

inline CliRun RunCli(const std::vector<std::string>& args,
                     const std::vector<std::string>& extraEnv = {},
                     const std::string& input = "/dev/null") {
    const std::string outPath = TempName("stdout");
    const std::string errPath = TempName("stderr");
    // CreateProcessW gets no separate program name below, so it takes the program from this first,
    // quoted word.
    std::wstring commandLine = QuoteArgument(Widen(TAVLO_CLI_PATH));
    for (const std::string& arg : args) {
        commandLine += L" " + QuoteArgument(Widen(arg));
    }
    std::wstring environment;
    if (wchar_t* block = GetEnvironmentStringsW()) {
        // The block is a row of null-terminated strings ended by an empty one, which stops the
        // loop; the copy is built in the same form.
        for (const wchar_t* entry = block; *entry; entry += wcslen(entry) + 1) {
            environment.append(entry).push_back(L'\0');
        }
        FreeEnvironmentStringsW(block);
    }
    for (const std::string& entry : extraEnv) {
        environment.append(Widen(entry)).push_back(L'\0');
    }
    environment.push_back(L'\0');

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput =
        InheritableFile(input == "/dev/null" ? "NUL" : input, GENERIC_READ, OPEN_EXISTING);
    startup.hStdOutput = InheritableFile(outPath, GENERIC_WRITE, CREATE_ALWAYS);
    startup.hStdError = InheritableFile(errPath, GENERIC_WRITE, CREATE_ALWAYS);
    PROCESS_INFORMATION process{};
    const BOOL started =
        CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE,
                       CREATE_UNICODE_ENVIRONMENT, environment.data(), nullptr, &startup, &process);
    CloseHandle(startup.hStdInput);
    CloseHandle(startup.hStdOutput);
    CloseHandle(startup.hStdError);
    CliRun run;
    EXPECT_TRUE(started) << TAVLO_CLI_PATH << ": error " << GetLastError();
    if (started) {
        // The output files are read only after the child has ended, so they hold everything it
        // wrote.
        WaitForSingleObject(process.hProcess, INFINITE);
        DWORD code = 0;
        GetExitCodeProcess(process.hProcess, &code);
        run.code = static_cast<int>(code);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    run.out = ReadWhole(outPath);
    run.err = ReadWhole(errPath);
    DeleteFileW(Widen(outPath).c_str());
    DeleteFileW(Widen(errPath).c_str());
    return run;
}

#else

inline CliRun RunCli(const std::vector<std::string>& args,
                     const std::vector<std::string>& extraEnv = {},
                     const std::string& input = "/dev/null") {
    const std::string outPath = TempName("stdout");
    const std::string errPath = TempName("stderr");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    std::vector<std::string> argStore{TAVLO_CLI_PATH};
    argStore.insert(argStore.end(), args.begin(), args.end());
    // These pointers lead into the strings of argStore, which must be complete by now and stay
    // unchanged until posix_spawn returns; envp depends on envStore likewise.
    std::vector<char*> argv;
    for (std::string& arg : argStore) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    std::vector<std::string> envStore;
    for (char** e = environ; *e; ++e) {
        envStore.emplace_back(*e);
    }
    envStore.insert(envStore.end(), extraEnv.begin(), extraEnv.end());
    std::vector<char*> envp;
    for (std::string& entry : envStore) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);

    CliRun run;
    pid_t pid = 0;
    const int spawned =
        posix_spawn(&pid, TAVLO_CLI_PATH, &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_EQ(spawned, 0) << TAVLO_CLI_PATH;
    // EXPECT_EQ does not leave the function, and without a child there is nothing to wait for.
    if (spawned != 0) {
        return run;
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child ended by a signal gives 128 plus its number, as in a shell: SIGTERM, 15, gives 143.
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.out = ReadWhole(outPath);
    run.err = ReadWhole(errPath);
    ::unlink(outPath.c_str());
    ::unlink(errPath.c_str());
    return run;
}

#endif

}  // namespace tavlo::test
