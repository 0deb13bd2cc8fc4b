# Sourced by the jobs that drive the window (after lib.sh): a private Xvfb and
# the few xdotool and ImageMagick steps the window's tests need.
#   x_start, wait_until, window_named, geometry: tests/support/x_display.sh
#   expect_window SECS REGEX WHAT   waits for it and prints its id
#   click_dialog ID BUTTON X Y      clicks at a point of the main dialog in its
#                                   own units (292 x 287)
#   window_shot ID FILE     a picture of that window
#   log_shot FILE / log_changed_since FILE   the log's area, compared
#   window_settled ID       true once two pictures of the window 1 s apart are
#                           equal (under emulation a window paints slowly)

. "$(dirname "${BASH_SOURCE[0]}")/../support/x_display.sh"

expect_window() {
  wait_until "$1" has_window "$2" || fail "$3: no window titled \"$2\" within $1 s"
  window_named "$2"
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
