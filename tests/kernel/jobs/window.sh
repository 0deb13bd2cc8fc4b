#!/usr/bin/env bash
# The window on a real board node: tavlo (no --simulate) under Xvfb with the
# virtual board on uhid. It connects without its connect window, Statut puts
# the board's reply in the log; unplugged, Statut says so in a box and the
# window goes on.
# A picture of the connected window: TAVLO_RESULTS/window-connected.png.
. tests/kernel/lib.sh
. tests/kernel/window_lib.sh

tavlo="$TAVLO_BUILD_DIR/tavlo"
[ -x "$tavlo" ] || fail "$tavlo is not built"
export QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR=/tmp/runtime
mkdir -m 700 -p "$XDG_RUNTIME_DIR"
work=$TAVLO_RESULTS
connect_title='^ $' # the connect window's caption is empty

app_pid=""
stop_all() {
  local status=$?
  if [ "$status" != 0 ] && [ -n "${DISPLAY:-}" ]; then
    timeout 30 import -window root "$work/failure.png" && step "the screen then: $work/failure.png"
  fi
  [ -z "$app_pid" ] || kill "$app_pid" 2>/dev/null || true
  board_stop
  [ -z "${XVFB_PID:-}" ] || kill "$XVFB_PID" 2>/dev/null || true
}
trap stop_all EXIT

step "Xvfb"
x_start

step "the board on uhid, then the window"
board_start --uhid --serial=VM-WINDOW
board_node >/dev/null || fail "no hidraw node for the board"
"$tavlo" >"$work/tavlo.out" 2>&1 &
app_pid=$!
main=$(expect_window 60 '^KOTAR Utility$' "the main window")
wait_until 180 window_settled "$main" || fail "the main window never stopped changing"
has_no_window "$connect_title" || fail "the connect window is shown with the board plugged in"

step "Statut: the board's reply in the log"
log_shot "$work/log-before.png"
click_dialog "$main" 1 109 24
wait_until 20 log_changed_since "$work/log-before.png" || fail "the log did not change after Statut"
sleep 0.5
window_shot "$main" "$work/window-connected.png"

step "unplugged: Statut says the board is gone, the window lives on"
board_stop
before=$(windows_named . | wc -l)
click_dialog "$main" 1 109 24
wait_until 30 bash -c "[ \$(xdotool search --onlyvisible --name . 2>/dev/null | wc -l) -gt $before ]" ||
  fail "no message after Statut with the board unplugged"
sleep 0.5
timeout 30 import -window root "$work/window-unplugged.png"
timeout 10 xdotool key Return
sleep 1
kill -0 "$app_pid" 2>/dev/null || fail "the window ended: $(cat "$work/tavlo.out")"

step "done"
