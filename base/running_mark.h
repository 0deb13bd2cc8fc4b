#pragma once
// While tavlo.exe or tavlo-cli.exe runs, it holds a named mutex that any session
// can open: the installer and the uninstaller look for it, and ask for the
// programs to be closed before they replace or remove any of their files.
// Nothing on other systems.

namespace tavlo {

// The mutex's name, as the installer opens it too.
inline constexpr wchar_t kRunningMarkName[] = L"Global\\tavlo-KOTAR-Utility-running";

#ifdef _WIN32
// Takes the mark for the rest of the process (the system drops it at the end,
// however the process ends). Calling it again does nothing more.
void HoldRunningMark();
#else
inline void HoldRunningMark() {}
#endif

}  // namespace tavlo
