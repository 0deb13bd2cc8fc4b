#!/usr/bin/env bash
# The window itself, end to end: tavlo.exe under Wine on a private Xvfb,
# started with --simulate=FILE on a copy of a HEX image in a folder whose name
# is not ASCII, and driven with xdotool as an operator would: Statut, Read PIC
# through its two prompts, the log's right-click menu and its "Afficher la
# mémoire du PIC...", the French OK/Annuler box of Erase PIC (answered
# Annuler), then Exit through its jumper prompt.
# Checks what a script can see: each window appears with its title within a
# time limit, the log changes when a line is added, FILE.lock is there while
# the program runs and gone once it has ended, and the program ends, with exit
# code 0, when closed. Screenshots of the main window, the memory window and
# the French box, cropped to the window, go to WORK-FOLDER (and to DOCS-FOLDER
# as main-wine.png, memory-wine.png, box-wine.png when one is given).
#
# Usage: gui_under_wine.sh PROGRAM IMAGE.HEX WORK-FOLDER [DOCS-FOLDER]
# PROGRAM is tavlo.exe. When its folder does not hold what it needs beside it
# (Qt's DLLs, platforms/, styles/, translations/, the runtime DLLs), as in a
# build folder, a copy is put with them into WORK-FOLDER/app
# (tests/win32/stage_qt_folder.sh) from the Qt for Windows the build used
# (TAVLO_QT_PREFIX, else the build's CMakeCache.txt). It runs under Wine in a
# prefix of its own (TAVLO_GUI_WINEPREFIX, by default beside WORK-FOLDER),
# which is shut down on every way out. A PROGRAM not ending in .exe is run
# directly on the xcb platform: the same steps on Linux.
set -euo pipefail

program="$(realpath "$1")"
image="$(realpath "$2")"
work="$3"
docs="${4:-}"
[ -z "$docs" ] || docs="$(realpath "$docs")"
rm -rf "$work"
mkdir -p "$work"
work="$(realpath "$work")"
wine_mode=false
case "$program" in *.exe) wine_mode=true ;; esac

# Wine turns the arguments into UTF-16 from the locale's encoding.
export LC_ALL=C.UTF-8
if $wine_mode && [ ! -e "$(dirname "$program")/platforms/qwindows.dll" ]; then
  qt="${TAVLO_QT_PREFIX:-$(sed -n 's/^TAVLO_QT_PREFIX:[A-Z]*=//p' "$(dirname "$program")/CMakeCache.txt" 2>/dev/null)}"
  if [ -z "$qt" ]; then
    echo "gui_under_wine: $(dirname "$program") has no platforms/qwindows.dll and no Qt prefix is known (TAVLO_QT_PREFIX)" >&2
    exit 1
  fi
  bash "$(dirname "$0")/stage_qt_folder.sh" "$work/app" "$qt" "$program"
  program="$work/app/$(basename "$program")"
fi
if $wine_mode; then
  export WINEPREFIX="${TAVLO_GUI_WINEPREFIX:-$(dirname "$work")/wineprefix-gui}"
  export WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml="
else
  export QT_QPA_PLATFORM=xcb
fi

started=$(date +%s)
step=""
XVFB_PID=""
app_pid=""
stop_all() {
  if [ -n "$app_pid" ] && kill -0 "$app_pid" 2>/dev/null; then
    kill "$app_pid" 2>/dev/null || true
  fi
  if $wine_mode; then
    wineserver -k >/dev/null 2>&1 || true
    wineserver -w >/dev/null 2>&1 || true
  fi
  if [ -n "$XVFB_PID" ]; then
    kill "$XVFB_PID" 2>/dev/null || true
    wait "$XVFB_PID" 2>/dev/null || true
  fi
}
trap stop_all EXIT
trap 'exit 130' INT TERM

fail() {
  echo "gui_under_wine: FAILED at \"$step\": $*" >&2
  root_shot "$work/failure.png" 2>/dev/null &&
    echo "gui_under_wine: the screen at that moment: $work/failure.png" >&2
  exit 1
}

# Our own display, and the window helpers.
. "$(dirname "$0")/../support/x_display.sh"
step="starting Xvfb"
x_start

# Waits for a window of that title and prints its id.
expect_window() {  # SECONDS PATTERN WHAT
  step="$3"
  wait_until "$1" has_window "$2" || fail "no window titled \"$2\" within $1 s"
  window_named "$2"
}

# Clicks at a point given in the main dialog's own units (292 x 287), so that
# the click lands on the control whatever the font makes of those units.
click_dialog() {  # BUTTON X Y (dialog units)
  local x y w h
  read -r x y w h < <(geometry "$main")
  timeout 10 xdotool mousemove --sync $((x + $2 * w / 292)) $((y + $3 * h / 287)) click "$1" ||
    fail "the pointer could not be moved or clicked within 10 s"
}

# A crop of the screen to a window (menus and boxes above it included).
window_shot() {  # ID FILE
  local x y w h
  read -r x y w h < <(geometry "$1")
  root_shot "$work/screen.png"
  convert "$work/screen.png" -crop "${w}x${h}+${x}+${y}" +repage "$2"
  rm -f "$work/screen.png"
  if [ -n "$docs" ]; then
    # Small files for the README: a palette is plenty for a dialog.
    convert "$2" -colors 128 -strip "PNG8:$docs/$(basename "$2")"
  fi
}

# The log's area, in dialog units (6, 169, 279 x 111), as an image to compare.
log_shot() {
  local x y w h
  read -r x y w h < <(geometry "$main")
  root_shot "$work/screen.png"
  convert "$work/screen.png" \
    -crop "$((279 * w / 292))x$((111 * h / 287))+$((x + 6 * w / 292))+$((y + 169 * h / 287))" \
    +repage "$1"
  rm -f "$work/screen.png"
}
log_changed_since() {  # BEFORE.png
  log_shot "$work/log-now.png"
  local differing
  differing=$(compare -metric AE "$1" "$work/log-now.png" null: 2>&1 || true)
  [ "${differing%% *}" != 0 ]
}

# Answers the newest box of that title with a key (Return: its default button).
answer_box() {  # PATTERN KEY WHAT
  local box
  box=$(expect_window 20 "$1" "$3")
  step="$3: answered with $2"
  timeout 10 xdotool windowfocus --sync "$box" key "$2" 2>/dev/null ||
    timeout 10 xdotool key "$2"
  wait_until 20 has_no_window "$1" || fail "the box \"$1\" is still open 20 s after $2"
}

# The simulated PIC: a copy of the image, in a folder and under a name with accents.
folder="$work/essai-été"
mkdir -p "$folder"
cp "$image" "$folder/démo.hex"
pic="$folder/démo.hex"

if $wine_mode; then
  step="wineboot"
  timeout 300 wineboot --init >/dev/null 2>&1 || fail "wineboot did not finish within 300 s"
fi

step="starting the program"
(
  cd "$folder"
  if $wine_mode; then
    exec wine "$program" --simulate=démo.hex >"$work/program.out" 2>&1
  else
    exec "$program" --simulate=démo.hex >"$work/program.out" 2>&1
  fi
) &
app_pid=$!

main=$(expect_window 120 '^KOTAR Utility$' "the main window appears")
if $wine_mode; then
  # On Windows the simulated PIC is held through FILE.lock beside it (on Linux
  # through a lock on the file itself, which leaves nothing to see).
  step="the simulated PIC is held"
  wait_until 20 test -e "$pic.lock" || fail "no $(basename "$pic").lock beside the file while the program runs"
fi
# Wine maps a window before its first paint: let it draw once.
sleep 1

step="Statut"
log_shot "$work/log-before.png"
click_dialog 1 109 24
wait_until 20 log_changed_since "$work/log-before.png" || fail "the log did not change within 20 s"

step="Read PIC"
log_shot "$work/log-before.png"
click_dialog 1 125 146
answer_box '^Jump QL3080$' Return "Read PIC: the jumper prompt"
answer_box '^Lecture du PIC$' Return "Read PIC: the RESET prompt"
step="Read PIC: the words in the log"
wait_until 20 log_changed_since "$work/log-before.png" || fail "the log did not change within 20 s"
window_shot "$main" "$work/main-wine.png"

step="the log's right-click menu"
click_dialog 3 140 240
sleep 0.5 # the menu draws itself after it is mapped
root_shot "$work/menu.png"
# Its third entry: "Afficher la mémoire du PIC...".
timeout 10 xdotool key Down Down Down Return
answer_box '^Lecture du PIC$' Return "Afficher la mémoire du PIC: the RESET prompt"
memory=$(expect_window 60 'moire du PIC$' "the memory window appears")
sleep 1
window_shot "$memory" "$work/memory-wine.png"
step="the memory window closes"
timeout 10 xdotool windowfocus --sync "$memory" key Escape 2>/dev/null || true
if ! wait_until 5 has_no_window 'moire du PIC$'; then
  # A window without a frame has no close button: the system's close command.
  timeout 10 xdotool windowfocus --sync "$memory" key alt+F4 2>/dev/null || true
  wait_until 20 has_no_window 'moire du PIC$' || fail "the memory window is still open"
fi

step="Erase PIC: the French box"
click_dialog 1 195 125
box=$(expect_window 20 '^Effacement du PIC$' "Erase PIC: the confirmation box")
sleep 1
window_shot "$box" "$work/box-wine.png"
answer_box '^Effacement du PIC$' Escape "Erase PIC: the confirmation box"

step="Exit"
click_dialog 1 253 87
answer_box '^Jump QL3080$' Return "Exit: the jumper prompt"
step="the program ends"
wait_until 30 bash -c "! kill -0 $app_pid 2>/dev/null" || fail "the program is still running 30 s after Exit"
code=0
wait "$app_pid" || code=$?
app_pid=""
[ "$code" -eq 0 ] || fail "the program exited with $code; its output: $(cat "$work/program.out")"
[ ! -e "$pic.lock" ] || fail "$(basename "$pic").lock is left behind after the program ended"
cmp -s "$image" "$pic" || fail "the simulated PIC's file changed though nothing was written"

echo "gui_under_wine: passed in $(($(date +%s) - started)) s; screenshots in $work"
