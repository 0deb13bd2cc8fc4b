#!/usr/bin/env bash
# tavlo-cli for Windows, built and tested on this Debian machine:
# - installs mingw-w64 and Wine if missing (scripts/deps.sh --windows);
# - cross-builds tavlo-cli.exe, hexgen.exe and the Qt-free tests into build-win64/;
# - runs the tests under Wine, in a Wine prefix of their own (each with a time
#   limit), and shuts that prefix down afterwards;
# - packs build-win64/tavlo-cli-<version>-win64.zip (tavlo-cli.exe, README, LICENSE).
# TAVLO_WIN_BUILD_DIR and TAVLO_WINEPREFIX change where the build and the prefix go.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh --windows

build="${TAVLO_WIN_BUILD_DIR:-build-win64}"
export WINEPREFIX="${TAVLO_WINEPREFIX:-$PWD/$build/wineprefix}"
export WINEDEBUG=-all       # Wine's own diagnostics would bury the tests' output
export WINEDLLOVERRIDES="mscoree,mshtml="  # no .NET or Gecko installer prompts
export DISPLAY=             # nothing here needs a window

cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DTAVLO_GUI=OFF >/dev/null
nice cmake --build "$build" -j"$(nproc)"

# The prefix is made once and shut down on every way out, so that no wineserver
# outlives the run.
stop_wine() { wineserver -k >/dev/null 2>&1 || true; }
trap stop_wine EXIT
timeout 300 wineboot --init >/dev/null 2>&1
ctest --test-dir "$build" --output-on-failure --timeout 600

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

(cd "$build" && cpack -G ZIP >/dev/null)
ls "$build"/tavlo-cli-*-win64.zip
