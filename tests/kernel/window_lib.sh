# Sourced by the jobs that drive the window (after lib.sh): a private Xvfb and
# the few xdotool and ImageMagick steps the window's tests need.
#   x_start                 starts Xvfb and sets DISPLAY
#   wait_until SECS CMD...  runs CMD every 0.2 s until it holds
#   window_named REGEX      the newest visible window with that title
#   expect_window SECS REGEX WHAT   waits for it and prints its id
#   click_dialog ID BUTTON X Y      clicks at a point of the main dialog in its
#                                   own units (292 x 287)
#   window_shot ID FILE     a picture of that window
#   log_shot FILE / log_changed_since FILE   the log's area, compared
#   window_settled ID       true once two pictures of the window 1 s apart are
#                           equal (under emulation a window paints slowly)

x_start() {
  local fifo display_number
  fifo=$(mktemp -u /tmp/displayfd.XXXXXX)
  mkfifo "$fifo"
  Xvfb -displayfd 4 -screen 0 1024x768x24 -nolisten tcp 4>"$fifo" >/dev/null 2>&1 &
  XVFB_PID=$!
  read -r -t 60 display_number <"$fifo" || fail "Xvfb gave no display within 60 s"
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

expect_window() {
  wait_until "$1" has_window "$2" || fail "$3: no window titled \"$2\" within $1 s"
  window_named "$2"
}

geometry() {
  local X=0 Y=0 WIDTH=0 HEIGHT=0 WINDOW SCREEN
  eval "$(timeout 10 xdotool getwindowgeometry --shell "$1")"
  echo "$X $Y $WIDTH $HEIGHT"
}

click_dialog() {
  local x y w h
  read -r x y w h < <(geometry "$1")
  timeout 20 xdotool mousemove $((x + $3 * w / 292)) $((y + $4 * h / 287)) sleep 0.3 click "$2" ||
    fail "the pointer could not be moved or clicked"
}

window_shot() {
  local x y w h shot
  read -r x y w h < <(geometry "$1")
  shot=$(mktemp /tmp/screen.XXXXXX.png)
  timeout 30 import -window root "$shot"
  convert "$shot" -crop "${w}x${h}+${x}+${y}" +repage "$2"
  rm -f "$shot"
}

# The log's area, in dialog units (6, 169, 279 x 111), of the window $main.
log_shot() {
  local x y w h shot
  read -r x y w h < <(geometry "$main")
  shot=$(mktemp /tmp/screen.XXXXXX.png)
  timeout 30 import -window root "$shot"
  convert "$shot" -crop "$((279 * w / 292))x$((111 * h / 287))+$((x + 6 * w / 292))+$((y + 169 * h / 287))" \
    +repage "$1"
  rm -f "$shot"
}

log_changed_since() {
  local now differing
  now=$(mktemp /tmp/log.XXXXXX.png)
  log_shot "$now"
  differing=$(compare -metric AE "$1" "$now" null: 2>&1 || true)
  rm -f "$now"
  [ "${differing%% *}" != 0 ]
}

window_settled() {
  local a b differing
  a=$(mktemp /tmp/settle.XXXXXX.png)
  b=$(mktemp /tmp/settle.XXXXXX.png)
  window_shot "$1" "$a"
  sleep 1
  window_shot "$1" "$b"
  differing=$(compare -metric AE "$a" "$b" null: 2>&1 || true)
  rm -f "$a" "$b"
  [ "${differing%% *}" = 0 ]
}
