// The output rule of output_file.h with the Windows calls: a file replaced whole
// through a temporary file beside it and MoveFileExW, which, unlike rename(),
// replaces an existing file and can be asked to reach the disk before it returns.

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "base/output_file.h"
#include "base/win32_text.h"

namespace tavlo {

namespace {

// Every byte of `text` into `handle`; ERROR_SUCCESS or the code of the failure.
DWORD WriteAll(HANDLE handle, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(text.size() - done, 1u << 30));
        DWORD wrote = 0;
        if (!WriteFile(handle, text.data() + done, chunk, &wrote, nullptr)) {
            return GetLastError();
        }
        done += wrote;
    }
    return ERROR_SUCCESS;
}

// NUL, the console or a pipe: the text goes where the name leads.
DWORD WriteIntoDevice(const std::wstring& path, const std::string& text) {
    const HANDLE handle =
        CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                    OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return GetLastError();
    }
    const DWORD failure = WriteAll(handle, text);
    CloseHandle(handle);
    return failure;
}

DWORD ReplaceFile(const std::wstring& path, const std::string& text) {
    std::wstring temp;
    HANDLE handle = INVALID_HANDLE_VALUE;
    // A short name of our own beside the target (the process id and a counter),
    // so that a name legal as it stands does not become too long.
    const size_t slash = path.find_last_of(L"\\/");
    const std::wstring folder = slash == std::wstring::npos ? L"" : path.substr(0, slash + 1);
    for (unsigned attempt = 0; attempt < 1000 && handle == INVALID_HANDLE_VALUE; ++attempt) {
        temp = folder + L".tavlo-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
               std::to_wstring(attempt) + L".tmp";
        handle = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) {
            return GetLastError();
        }
    }
    if (handle == INVALID_HANDLE_VALUE) {
        return ERROR_FILE_EXISTS;
    }
    DWORD failure = WriteAll(handle, text);
    if (failure == ERROR_SUCCESS && !FlushFileBuffers(handle)) {
        failure = GetLastError();
    }
    CloseHandle(handle);
    if (failure == ERROR_SUCCESS &&
        !MoveFileExW(temp.c_str(), path.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        failure = GetLastError();
    }
    if (failure != ERROR_SUCCESS) {
        DeleteFileW(temp.c_str());
    }
    return failure;
}

}  // namespace

bool WriteOutputFile(const std::string& path, const std::string& text, std::string& error,
                     const std::function<void()>&) {
    if (path == "-") {
        // Standard output, where the shell sent it (a console, a pipe, a file).
        if (!WriteText(stdout, text) || std::fflush(stdout) != 0) {
            error = "cannot write to standard output";
            return false;
        }
        return true;
    }
    const std::wstring wide = WidePath(path);
    DWORD failure = ERROR_SUCCESS;
    // What is there now, looked at without any access right to it.
    const HANDLE existing =
        CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (existing == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        failure = code == ERROR_FILE_NOT_FOUND ? ReplaceFile(wide, text) : code;
    } else {
        const DWORD type = GetFileType(existing);
        BY_HANDLE_FILE_INFORMATION info{};
        const bool known = GetFileInformationByHandle(existing, &info) != 0;
        CloseHandle(existing);
        if (type == FILE_TYPE_CHAR || type == FILE_TYPE_PIPE) {
            failure = WriteIntoDevice(wide, text);
        } else if (!known) {
            failure = GetLastError();
        } else if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            error = "is a folder";
            return false;
        } else if (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) {
            // A read-only file stays so, as the shell's ">" would leave it.
            failure = ERROR_ACCESS_DENIED;
        } else {
            failure = ReplaceFile(wide, text);
        }
    }
    if (failure != ERROR_SUCCESS) {
        error = SystemErrorText(failure);
        return false;
    }
    return true;
}

bool CheckWriteTarget(const std::string& path, std::string& error) {
    if (path == "-") {
        return true;
    }
    const DWORD attributes = GetFileAttributesW(WidePath(path).c_str());
    DWORD failure = ERROR_SUCCESS;
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        failure = GetLastError() == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : GetLastError();
    } else if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        error = "is a folder";
        return false;
    } else if (attributes & FILE_ATTRIBUTE_READONLY) {
        failure = ERROR_ACCESS_DENIED;
    }
    if (failure != ERROR_SUCCESS) {
        error = SystemErrorText(failure);
        return false;
    }
    return true;
}

bool NamesStandardOutput(const std::string& path) {
    return path == "-";
}

// The lock is PATH.lock beside the file: it holds the path through the rename.
bool WriteLockedOutputFile(const std::string& path, const std::string& text, FileLock& /*lock*/,
                           std::string& error) {
    return WriteOutputFile(path, text, error);
}

// Not kept here: the command line's second stop signal ends the process on
// this system without a handler that could remove it.
void NoteInheritedDescriptors() {}

const char* PendingTemporaryFile() {
    return nullptr;
}

}  // namespace tavlo
