# Sourced by the scripts that drive a window on a private display: the window's
# jobs in the VM (tests/kernel/window_lib.sh) and the Wine runs of tests/win32/.
# The caller defines fail MESSAGE (which must not return).
#   x_start                 starts Xvfb on a number it picks itself (no clash
#                           with other runs), sets DISPLAY and XVFB_PID
#   wait_until SECS CMD...  runs CMD every 0.2 s until it holds, false after SECS
#   windows_named REGEX     the visible windows with that title, oldest first
#   window_named REGEX      the newest of them
#   has_window / has_no_window REGEX
#   geometry ID             X Y WIDTH HEIGHT of a window
#   root_shot FILE          a picture of the whole screen

x_start() {
  local fifo display_number
  fifo=$(mktemp -u /tmp/displayfd.XXXXXX)
  mkfifo "$fifo"
  Xvfb -displayfd 4 -screen 0 1024x768x24 -nolisten tcp 4>"$fifo" >/dev/null 2>&1 &
  XVFB_PID=$!
  read -r -t 60 display_number <"$fifo" || {
    rm -f "$fifo"
    fail "Xvfb gave no display within 60 s"
  }
  rm -f "$fifo"
  export DISPLAY=":$display_number"
}

wait_until() {
  local limit=$1
  shift
  local deadline=$((SECONDS + limit))
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.2
  done
}

windows_named() { timeout 10 xdotool search --onlyvisible --name "$1" 2>/dev/null || true; }
window_named() { windows_named "$1" | tail -n 1; }
has_window() { [ -n "$(windows_named "$1")" ]; }
has_no_window() { [ -z "$(windows_named "$1")" ]; }

geometry() {
  local X=0 Y=0 WIDTH=0 HEIGHT=0 WINDOW SCREEN
  eval "$(timeout 10 xdotool getwindowgeometry --shell "$1")"
  echo "$X $Y $WIDTH $HEIGHT"
}

root_shot() { timeout 30 import -window root "$1"; }
