#!/usr/bin/env bash
# tests/win32/check_imports.sh on a good installed folder and on copies of it
# with one fault each: it must pass the first and name the fault in each other.
#   check_imports_test.sh INSTALLED-FOLDER
# UNSTRIPPED-DLL (default: Debian's libstdc++-6.dll, shipped with its debug
# sections) stands for a file installed without stripping.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
good=$(realpath "$1")
unstripped=${UNSTRIPPED_DLL:-$(x86_64-w64-mingw32-g++-posix -print-file-name=libstdc++-6.dll)}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failures=0
# case NAME EXPECTED-EXIT EXPECTED-TEXT SETUP: runs the check on a copy of the
# folder changed by SETUP (run inside the copy).
case_() {
  local name=$1 want_code=$2 want_text=$3 setup=$4 code=0 out
  rm -rf "$work/f"
  cp -al "$good" "$work/f"  # links: setups replace files, never write into them
  (cd "$work/f" && eval "$setup")
  out=$(bash "$here/check_imports.sh" "$work/f" 2>&1) || code=$?
  if [ "$code" -ne "$want_code" ] || ! grep -qF -- "$want_text" <<<"$out"; then
    echo "check_imports_test: $name: exit $code (want $want_code), output: $out" >&2
    failures=$((failures + 1))
  fi
}

case_ "the folder as installed" 0 "nothing unused" ":"
case_ "a Qt DLL missing" 1 "imports Qt6Gui.dll, which is neither" "rm Qt6Gui.dll"
case_ "a runtime DLL missing" 1 "imports libwinpthread-1.dll" "rm libwinpthread-1.dll"
case_ "a DLL nobody imports" 1 "extra.dll is in the folder but nothing imports it" "cp Qt6Core.dll extra.dll"
case_ "a DLL in a folder no one loads from" 1 "bin/extra.dll: a DLL in a folder no one loads from" \
  "mkdir bin && cp Qt6Core.dll bin/extra.dll"
case_ "names compare as Windows does" 0 "nothing unused" "mv Qt6Core.dll QT6CORE.DLL"
case_ "a file left unstripped" 1 "libstdc++-6.dll is not stripped" "cp --remove-destination '$unstripped' libstdc++-6.dll"

[ "$failures" -eq 0 ] || exit 1
echo "check_imports_test: every case passed"
