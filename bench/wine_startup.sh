#!/usr/bin/env bash
# Start-up of the window under Wine: bench/startup_probe.exe (the utility as
# `tavlo.exe --simulate` starts, up to its dialog on screen with the board
# found) beside bench/minimal_probe.exe (the smallest Qt Widgets program with a
# dialog), both built for Windows and put in one folder with the same Qt DLLs,
# plugins and runtime. Each runs RUNS times in turn on a private Xvfb, in a Wine
# prefix of its own made once and kept running (wineboot and a warm-up run
# first), so that the figure is the programs' start and not Wine's. The time is
# taken just before exec and set against the time each probe prints.
# Needs the Qt for Windows prefix: TAVLO_QT_MINGW_PREFIX (see scripts/windows.sh).
# Usage: bench/wine_startup.sh [RUNS]   (default 9)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-9}
qt="${TAVLO_QT_MINGW_PREFIX:?set TAVLO_QT_MINGW_PREFIX to the Qt for Windows prefix}"
dir=build-bench-win64
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" -DTAVLO_QT_PREFIX="$qt" \
  -DTAVLO_GUI=ON -DTAVLO_TESTS=OFF -DTAVLO_BENCH=ON >/dev/null
nice cmake --build "$dir" -j"$(nproc)" --target startup_probe minimal_probe >/dev/null
rm -rf "$dir/startup"
bash tests/win32/stage_qt_folder.sh "$dir/startup" "$qt" \
  "$dir/bench/startup_probe.exe" "$dir/bench/minimal_probe.exe"

export WINEPREFIX="$PWD/$dir/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
xvfb_pid=""
stop() {
  wineserver -k >/dev/null 2>&1 || true
  [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
  rm -f "$dir/displayfd"
}
trap stop EXIT
rm -f "$dir/displayfd"
mkfifo "$dir/displayfd"
Xvfb -displayfd 4 -screen 0 1024x768x24 -nolisten tcp 4>"$dir/displayfd" >/dev/null 2>&1 &
xvfb_pid=$!
read -r -t 30 display_number <"$dir/displayfd"
export DISPLAY=":$display_number"
# The prefix is kept up between the runs (wineserver would otherwise leave after each).
wineserver -p
timeout 300 wineboot --init >/dev/null 2>&1

cd "$dir/startup"
python3 - "$runs" <<'PY'
import statistics, subprocess, sys, time

runs = int(sys.argv[1])

def shown_after(program):
    start = time.time()
    out = subprocess.run(["timeout", "120", "wine", program], capture_output=True, text=True,
                         check=True).stdout
    fields = dict(item.split("=") for item in out.split())
    return (float(fields["shown_at"]) - start) * 1000, int(fields["peak_kB"])

for program in ("minimal_probe.exe", "startup_probe.exe"):  # warm-up, not counted
    shown_after(program)
ours, floor, ratios, peaks = [], [], [], {}
for _ in range(runs):
    a, peaks["ours"] = shown_after("startup_probe.exe")
    b, peaks["floor"] = shown_after("minimal_probe.exe")
    ours.append(a)
    floor.append(b)
    ratios.append(a / b)
ratio = statistics.median(ratios)
print(f"{'figure':<72} {'measured':<62} {'goal':<8} met")
print(f"{'9. start-up under Wine, --simulate: exec to dialog shown, board found':<72} "
      f"{statistics.median(ours):.0f} ms (median of {runs}), peak {peaks['ours'] / 1024:.1f} MiB{'':<21} "
      f"{'reported':<8} yes")
print(f"{'   the smallest Qt Widgets dialog, deployed the same way':<72} "
      f"{statistics.median(floor):.0f} ms, peak {peaks['floor'] / 1024:.1f} MiB; ours {ratio:.2f}x "
      f"(median of pair ratios; range {min(ratios):.2f}-{max(ratios):.2f}){'':<1} "
      f"{'<= 1.3x':<8} {'yes' if ratio <= 1.3 else 'no'}")
PY
