#!/usr/bin/env bash
# The Windows programs on a HID stack that is not ours: tavlo-cli.exe and
# tavlo.exe under Wine, whose HID bus finds the virtual board's hidraw node
# (uhid) and carries its reports through Windows' HID calls.
# Needs the Windows build (bash scripts/windows.sh): TAVLO_WIN_BUILD_DIR, by
# default build-win64/.
. tests/kernel/lib.sh
. tests/kernel/window_lib.sh

win=${TAVLO_WIN_BUILD_DIR:-$TAVLO_REPO/build-win64}
exe=$win/cli/tavlo-cli.exe
[ -f "$exe" ] && [ -f "$win/tavlo.exe" ] || fail "no Windows build in $win (bash scripts/windows.sh)"
export WINEPREFIX=/tmp/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LC_ALL=C.UTF-8
work=$TAVLO_RESULTS

app_pid=""
stop_all() {
  local status=$?
  if [ "$status" != 0 ] && [ -n "${DISPLAY:-}" ]; then
    timeout 30 import -window root "$work/failure.png" && step "the screen then: $work/failure.png"
  fi
  [ -z "$app_pid" ] || kill "$app_pid" 2>/dev/null || true
  wineserver -k >/dev/null 2>&1 || true
  board_stop
  [ -z "${XVFB_PID:-}" ] || kill "$XVFB_PID" 2>/dev/null || true
}
trap stop_all EXIT

# Runs tavlo-cli.exe; its output in TAVLO_RESULTS/NAME.txt; fails unless it exits 0.
run_exe() {
  local name=$1
  shift
  if ! timeout 300 wine "$exe" "$@" </dev/null >"$work/$name.txt" 2>&1; then
    cat "$work/$name.txt"
    fail "tavlo-cli.exe $*"
  fi
}

step "udev (Wine's HID bus follows the boards through it)"
/lib/systemd/systemd-udevd --daemon
udevadm settle

step "a Wine prefix; winebus without SDL, so that hidraw carries the board"
timeout 600 wineboot --init >/dev/null 2>&1 || fail "wineboot"
wine reg add 'HKLM\System\CurrentControlSet\Services\winebus' /v 'Enable SDL' /t REG_DWORD /d 0 /f \
  >/dev/null 2>&1 || fail "the winebus setting"
# A server already gone counts as stopped.
wineserver -k || true
wineserver -w || true

step "the board on uhid, jumper normal: list and status"
board_start --uhid --serial=VM-WINE
board_node >/dev/null || fail "no hidraw node for the board"
run_exe list list
cat "$work/list.txt"
grep -q VM-WINE "$work/list.txt" || fail "list does not name the board's serial"
run_exe status status
cat "$work/status.txt"
board_stop

step "jumper in programming position: write, then read back"
cp samples/demo.hex /tmp/demo.hex
board_start --uhid --serial=VM-WINE --jumper=programming
board_node >/dev/null || fail "no hidraw node for the board"
run_exe write write --yes 'Z:\tmp\demo.hex'
run_exe read read --yes -o 'Z:\tmp\read-wine.hex'
"$cli" --yes read -o /tmp/read-linux.hex >"$work/read-linux.txt" 2>&1 || fail "tavlo-cli read (Linux)"
# The same words, whatever line ends each program writes.
cmp <(tr -d '\r' </tmp/read-wine.hex) <(tr -d '\r' </tmp/read-linux.hex) ||
  fail "Wine and Linux read different PIC words"
wineserver -k || true
board_stop

step "tavlo.exe: connects, Statut"
qt=$(sed -n 's/^TAVLO_QT_PREFIX:[A-Z]*=//p' "$win/CMakeCache.txt")
bash tests/win32/stage_qt_folder.sh /tmp/app "$qt" "$win/tavlo.exe"
x_start
board_start --uhid --serial=VM-WINE
board_node >/dev/null || fail "no hidraw node for the board"
(cd /tmp/app && exec wine tavlo.exe >"$work/tavlo-exe.out" 2>&1) &
app_pid=$!
main=$(expect_window 300 '^KOTAR Utility$' "the main window")
wait_until 180 window_settled "$main" || fail "the main window never stopped changing"
has_no_window '^ $' || fail "the connect window is shown with the board plugged in"
log_shot "$work/log-before.png"
click_dialog "$main" 1 109 24
wait_until 60 log_changed_since "$work/log-before.png" || fail "the log did not change after Statut"
wait_until 60 window_settled "$main" || true
window_shot "$main" "$work/wine-connected.png"

step "done"
