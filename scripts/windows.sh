#!/usr/bin/env bash
# tavlo-cli for Windows, built and tested on this Debian machine:
# - installs mingw-w64 and Wine if missing (scripts/deps.sh --windows);
# - cross-builds tavlo-cli.exe, hexgen.exe and the Qt-free tests into build-win64/;
# - runs the tests under Wine, in a Wine prefix of their own (each with a time
#   limit), and shuts that prefix down afterwards;
# - packs, by the install rules of packaging/windows/, build-win64/
#   tavlo-<version>-win64.zip, tavlo-<version>-win64-setup.exe (NSIS) and
#   tavlo-cli-<version>-win64.zip, after checking the folder's imports, and
#   tries the installer under Wine (tests/win32/installer_under_wine.sh).
# Qt for Windows comes from, in order: TAVLO_QT_MINGW_PREFIX (an installed
# prefix), TAVLO_QT_MINGW_TARBALL (checked against TAVLO_QT_MINGW_SHA256 or the
# tarball's .sha256 file, unpacked into the cache), the cache
# (~/.cache/tavlo/qt6-<version>-mingw64-<recipe hash>), or else a build by
# scripts/qt-mingw.sh (about 45 minutes).
# TAVLO_WIN_BUILD_DIR and TAVLO_WINEPREFIX change where the build and the prefix go.
set -euo pipefail
cd "$(dirname "$0")/.."
start=$SECONDS

bash scripts/deps.sh --windows

# Qt for Windows, and where the build finds it (the choice itself tested first).
bash tests/win32/qt_mingw_source_test.sh
. scripts/qt-mingw-common.sh
qt_mingw_resolve scripts
export TAVLO_QT_PREFIX="$QT_MINGW_PREFIX"

build="${TAVLO_WIN_BUILD_DIR:-build-win64}"
export WINEPREFIX="${TAVLO_WINEPREFIX:-$PWD/$build/wineprefix}"
export WINEDEBUG=-all       # Wine's own diagnostics would bury the tests' output
export WINEDLLOVERRIDES="mscoree,mshtml="  # no .NET or Gecko installer prompts
export DISPLAY=             # nothing here needs a window

# The window (tavlo.exe and its test programs) with the Qt found above: a Qt
# that cannot be had ends the script there, so both programs are always built.
cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DTAVLO_GUI=ON -DTAVLO_QT_PREFIX="$TAVLO_QT_PREFIX" >/dev/null
nice cmake --build "$build" -j"$(nproc)"

# The prefix is made once and shut down on every way out, so that no wineserver
# outlives the run.
stop_wine() { wineserver -k >/dev/null 2>&1 || true; }
trap stop_wine EXIT
timeout 300 wineboot --init >/dev/null 2>&1
ctest --test-dir "$build" --output-on-failure --timeout 600

# tavlo.exe starts under Wine and answers --version on its standard output
# (a GUI program: no console of its own), with Qt's DLLs and the C++ runtime
# found along WINEPATH.
runtime=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libstdc++-6.dll)")
pthread=$(dirname "$(realpath "$(x86_64-w64-mingw32-g++-posix -print-file-name=libwinpthread-1.dll)")")
said=$(WINEPATH="$TAVLO_QT_PREFIX/bin;$runtime;$pthread" timeout 60 wine "$build/tavlo.exe" --version)
if [ "$said" != "tavlo $(sed -n 's/^project(tavlo VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)" ]; then
  echo "windows.sh: tavlo.exe --version said '$said'" >&2
  exit 1
fi
# "/?", Windows' way of asking for help, shows the help as --help does.
help=$(WINEPATH="$TAVLO_QT_PREFIX/bin;$runtime;$pthread" timeout 60 wine "$build/tavlo.exe" --help | tr -d '\r')
asked=$(WINEPATH="$TAVLO_QT_PREFIX/bin;$runtime;$pthread" timeout 60 wine "$build/tavlo.exe" '/?' | tr -d '\r')
if [ "$asked" != "$help" ] || [ "${help#Usage: tavlo}" = "$help" ]; then
  echo "windows.sh: tavlo.exe /? said '$asked'" >&2
  exit 1
fi

# No board here: `list` says so with exit code 2.
code=0
timeout 60 wine "$build/cli/tavlo-cli.exe" list >/dev/null 2>&1 || code=$?
if [ "$code" -ne 2 ]; then
  echo "windows.sh: tavlo-cli.exe list without a board exited $code, not 2" >&2
  exit 1
fi

# The program on real files under Wine: names outside ASCII, the lock between
# two runs, files replaced through the writer, a run stopped halfway.
bash tests/win32/cli_under_wine.sh "$build/cli/tavlo-cli.exe" "$build/tools/hexgen.exe" \
  samples/demo.hex "$build/cli-under-wine"
bash tests/win32/gui_under_wine.sh "$build/tavlo.exe" samples/demo.hex "$build/gui-under-wine"

# The packages, made from the folder the install rules put together, whose
# imports are checked first; then the installer tried under Wine in a prefix of
# its own (silent install, the programs run, silent uninstall leaves nothing),
# and its "close the program" box answered on an Xvfb display.
nice cmake --build "$build" --target win64-packages
version=$(cat "$build/tavlo-version.txt")
if [ -f "$build/tavlo-$version-win64-setup.exe" ]; then
  bash tests/win32/check_imports_test.sh "$build/win64-stage/tavlo-$version-win64"
  bash tests/win32/installer_under_wine.sh "$build/tavlo-$version-win64-setup.exe" "$version" \
    "$build/installer-under-wine" "$build/packaging/windows/installer.nsi" \
    "$build/win64-stage/tavlo-$version-win64"
  bash tests/win32/installer_box_under_wine.sh "$build/tavlo-$version-win64-setup.exe" "$version" \
    "$build/installer-box-under-wine"
fi
ls -l "$build"/tavlo*-"$version"-win64*.{zip,exe} 2>/dev/null || true
echo "windows.sh: done in $(((SECONDS - start) / 60)) min $(((SECONDS - start) % 60)) s"
