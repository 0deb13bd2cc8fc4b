#include <windows.h>

#include <QCoreApplication>
#include <QSettings>
#include <cstdlib>

#include "app/start/startup.h"
#include "base/running_mark.h"
#include "base/utf16.h"

namespace tavlo {

const char kNoDisplayMessage[] = "tavlo: the window needs a desktop to show itself on";

DisplayEnvironment DisplayEnvironmentOfProcess() {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    return {platform ? platform : "", "", "", ""};
}

bool DisplayUsable(const DisplayEnvironment&) {
    // The desktop of the user's session is always there to open a window on.
    return true;
}

namespace {

// The window holds the mark from its start, before main(): the installer waits
// for it to be closed.
const bool kHoldsRunningMark = (HoldRunningMark(), true);

std::wstring Wide(const std::string& text) {
    const std::u16string wide = Utf8ToUtf16(text);
    return std::wstring(wide.begin(), wide.end());
}

// Whole text to a console (as UTF-16: the console's code page does not matter).
void WriteConsoleText(HANDLE console, const std::wstring& text) {
    const wchar_t* next = text.data();
    size_t left = text.size();
    while (left > 0) {
        DWORD written = 0;
        if (!::WriteConsoleW(console, next, static_cast<DWORD>(left), &written, nullptr) ||
            written == 0) {
            return;
        }
        next += written;
        left -= written;
    }
}

// Whole text to a file or a pipe, as UTF-8.
void WriteFileText(HANDLE file, const std::string& text) {
    const char* next = text.data();
    size_t left = text.size();
    while (left > 0) {
        DWORD written = 0;
        if (!::WriteFile(file, next, static_cast<DWORD>(left), &written, nullptr) || written == 0) {
            return;
        }
        next += written;
        left -= written;
    }
}

}  // namespace

void WriteOutsideWindow(OutputStream stream, const std::string& text) {
    const DWORD which = stream == OutputStream::Out ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE;
    // A GUI program has a standard handle when it was given one: redirected to
    // a file or a pipe, or inherited by a console.
    const HANDLE given = ::GetStdHandle(which);
    if (given != nullptr && given != INVALID_HANDLE_VALUE) {
        DWORD mode = 0;
        if (::GetConsoleMode(given, &mode)) {
            WriteConsoleText(given, Wide(text));
        } else {
            WriteFileText(given, text);
        }
        return;
    }
    // Started from a console window: that one.
    if (::AttachConsole(ATTACH_PARENT_PROCESS)) {
        const HANDLE console =
            ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                          FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
        if (console != INVALID_HANDLE_VALUE) {
            WriteConsoleText(console, Wide(text));
            ::CloseHandle(console);
            ::FreeConsole();
            return;
        }
        ::FreeConsole();
    }
    // Started from the desktop: a box.
    ::MessageBoxW(nullptr, Wide(text).c_str(), L"tavlo",
                  MB_OK | (stream == OutputStream::Out ? MB_ICONINFORMATION : MB_ICONERROR));
}

QString DeviceOptionText() {
    return QStringLiteral(
        "Use only the board at this device path, as tavlo-cli list\n"
        "                      shows it (e.g. \\\\?\\hid#vid_03eb&pid_201d#...).\n");
}

QStringList QtTranslationFolders() {
    // A Windows installation keeps them beside the program.
    return {QCoreApplication::applicationDirPath() + QStringLiteral("/translations")};
}

}  // namespace tavlo
