#!/usr/bin/env bash
# The installed Windows folder holds what its programs load, and nothing more:
#   check_imports.sh FOLDER
# - every DLL imported by an .exe or .dll of the folder (objdump's import table)
#   is in the folder itself or is one of Windows' own DLLs (the list below);
# - every DLL of the folder is imported by something in it, apart from the
#   plugins Qt loads by path (platforms/, styles/);
# - every .exe and .dll is stripped (no .debug_ sections).
# Names compare case-insensitively, as Windows does.
set -euo pipefail
folder=$1
objdump=${OBJDUMP:-x86_64-w64-mingw32-objdump}

# Windows' own DLLs that these programs, Qt and the compiler runtime import.
# A name missing here shows up as a failure to be judged, not as a pass.
system_dlls="advapi32 authz bcrypt cfgmgr32 comctl32 comdlg32 crypt32 d3d9 d3d11 dwmapi dwrite dxgi
gdi32 hid imm32 kernel32 mpr msvcrt netapi32 ntdll ole32 oleaut32 opengl32 setupapi shcore shell32
shlwapi user32 userenv uxtheme version winmm ws2_32 wtsapi32"
# Directories whose DLLs Qt loads by path rather than by import.
plugin_dirs="platforms styles"

failures=0
fail() {
  echo "check_imports: $*" >&2
  failures=$((failures + 1))
}

cd "$folder"
mapfile -t binaries < <(find . -type f \( -iname '*.exe' -o -iname '*.dll' \) | sed 's|^\./||' | sort)
if [ "${#binaries[@]}" -eq 0 ]; then
  fail "no .exe or .dll in $folder"
  exit 1
fi
# The DLLs a program finds beside it: those at the top of the folder.
present=" $(find . -maxdepth 1 -type f -iname '*.dll' -printf '%f\n' | tr '[:upper:]\n' '[:lower:] ') "

system=" $(echo $system_dlls) "
imported=" "
for bin in "${binaries[@]}"; do
  if ! dlls=$("$objdump" -p "$bin" 2>/dev/null | sed -n 's/^[[:space:]]*DLL Name: //p'); then
    fail "$bin: not a Windows binary objdump can read"
    continue
  fi
  for dll in $dlls; do
    name=${dll,,}
    imported+="$name "
    case "$present" in *" $name "*) continue ;; esac
    case "$system" in *" ${name%.dll} "*) continue ;; esac
    # Windows' API sets (api-ms-win-*), which the loader maps to its own DLLs.
    case "$name" in api-ms-win-*) continue ;; esac
    fail "$bin imports $dll, which is neither in the folder nor a Windows DLL"
  done
  # Stripped: no debugging sections left (they would be most of the size).
  # (The headers are read whole first: grep -q leaving early would end objdump
  # with SIGPIPE, which pipefail turns into "stripped".)
  sections=$("$objdump" -h "$bin")
  if grep -q ' \.debug_' <<<"$sections"; then
    fail "$bin is not stripped (it has .debug_ sections)"
  fi
done

for bin in "${binaries[@]}"; do
  case "$bin" in *.exe | *.EXE) continue ;; esac
  dir=$(dirname "$bin")
  if [ "$dir" != . ]; then
    case " $plugin_dirs " in *" $dir "*) continue ;; esac
    fail "$bin: a DLL in a folder no one loads from"
    continue
  fi
  name=$(basename "$bin")
  name=${name,,}
  case "$imported" in *" $name "*) ;; *) fail "$bin is in the folder but nothing imports it" ;; esac
done

if [ "$failures" -ne 0 ]; then
  echo "check_imports: $failures problem(s) in $folder" >&2
  exit 1
fi
echo "check_imports: ${#binaries[@]} programs and DLLs in $folder, every import resolved, nothing unused"
