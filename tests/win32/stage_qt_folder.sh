#!/usr/bin/env bash
# Puts Windows programs into a folder with what a Qt program needs beside it on
# Windows: the Qt DLLs and runtime DLLs they and their plugins import (found by
# walking the imports), platforms/qwindows.dll, styles/qwindowsvistastyle.dll
# and translations/qtbase_fr.qm. For running them under Wine from a build
# folder; the shipped folder is made by the install rules.
# Usage: stage_qt_folder.sh DEST QT-PREFIX PROGRAM.EXE...
set -euo pipefail
dest=$1
qt=$2
shift 2
triplet=x86_64-w64-mingw32
mkdir -p "$dest/platforms" "$dest/styles" "$dest/translations"
cp "$@" "$dest/"
cp "$qt/plugins/platforms/qwindows.dll" "$dest/platforms/"
cp "$qt/plugins/styles/qwindowsvistastyle.dll" "$dest/styles/"
cp /usr/share/qt6/translations/qtbase_fr.qm "$dest/translations/"
runtime_dirs=("$qt/bin" "/usr/lib/gcc/$triplet/12-posix" "/usr/$triplet/lib")
queue=("$dest"/*.exe "$dest"/platforms/*.dll "$dest"/styles/*.dll)
while [ ${#queue[@]} -gt 0 ]; do
  file=${queue[0]}
  queue=("${queue[@]:1}")
  for dll in $($triplet-objdump -p "$file" | awk '/DLL Name:/ {print $3}'); do
    [ -e "$dest/$dll" ] && continue
    for dir in "${runtime_dirs[@]}"; do
      if [ -e "$dir/$dll" ]; then
        cp "$dir/$dll" "$dest/"
        case "$dll" in lib*.dll) $triplet-strip --strip-unneeded "$dest/$dll" ;; esac
        queue+=("$dest/$dll")
        break
      fi
    done
  done
done
