#!/usr/bin/env bash
# The installer's and the uninstaller's "close the program" box under Wine, as
# an operator meets it: on a private Xvfb display, driven with xdotool.
#   installer_box_under_wine.sh SETUP.EXE VERSION WORK-FOLDER
# In a Wine prefix of its own (WORK-FOLDER/wineprefix, made afresh), with the
# French locale when one can be built here (the box's buttons then say
# "Répéter" / "Annuler", Wine's words): setup.exe /S, then tavlo-cli.exe
# --wait started from the installed folder, and four rounds:
#   setup Annuler     setup.exe through its pages (Suivant, Suivant,
#                     Suivant, Installer): the box comes, Escape answers
#                     Annuler; the installer exits 2 and the installed copy
#                     is the same, file for file;
#   setup Réessayer   again; the box comes, the program is closed, Return
#                     answers Réessayer (the default button); the install
#                     goes to its last page, "Lancer KOTAR Utility" is
#                     unticked, Fermer: exit 0, the copy installed, and no
#                     window of the program opens;
#   (the program started again)
#   uninstall Annuler uninstall.exe in place (_?=, so that its exit code is
#                     its own), Désinstaller: the box, Escape: exit 2, the
#                     copy the same, file for file;
#   uninstall Réessayer uninstall.exe as Apps & features starts it (it runs
#                     on as a copy of itself): the box, the program closed,
#                     Return, Fermer: no file, no shortcut, no registry key left.
# Every wait has a time limit; a failure names its step, leaves the screen as
# WORK-FOLDER/failure.png and exits 1. Screenshots of both boxes and of the
# pages around them go to WORK-FOLDER. Wine and Xvfb are shut down on every
# way out.
set -euo pipefail
setup=$(realpath "$1")
version=$2
work=$3
rm -rf "$work"
mkdir -p "$work"
work=$(realpath "$work")

export WINEPREFIX=$work/wineprefix
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="  # no .NET or Gecko installer prompts

started=$(date +%s)
step="start"
XVFB_PID=""
stop_all() {
  wineserver -k >/dev/null 2>&1 || true
  timeout 30 wineserver -w >/dev/null 2>&1 || true
  if [ -n "$XVFB_PID" ]; then
    kill "$XVFB_PID" 2>/dev/null || true
    wait "$XVFB_PID" 2>/dev/null || true
  fi
}
trap stop_all EXIT
trap 'exit 130' INT TERM

fail() {
  echo "installer_box_under_wine: FAILED at \"$step\": $*" >&2
  [ -z "${DISPLAY:-}" ] || { root_shot "$work/failure.png" 2>/dev/null &&
    echo "installer_box_under_wine: the screen at that moment: $work/failure.png" >&2; }
  exit 1
}

. "$(dirname "$0")/../support/x_display.sh"

# Wine takes its language from the locale: a French one, built here into the
# work folder, makes the boxes' own buttons French as on a French Windows.
mkdir -p "$work/locale"
if [ -d /usr/share/i18n/locales ] &&
    localedef -i fr_FR -f UTF-8 "$work/locale/fr_FR.UTF-8" >/dev/null 2>&1; then
  export LOCPATH=$work/locale
  # (this shell itself keeps its own locale, and says so)
  { export LC_ALL=fr_FR.UTF-8; } 2>/dev/null
else
  echo "installer_box_under_wine: no French locale here, the boxes' buttons are in English" >&2
  export LC_ALL=C.UTF-8
fi

# Our own display.
step="starting Xvfb"
x_start

step="wineboot"
timeout 300 wineboot --init >/dev/null 2>&1 || fail "wineboot did not finish within 300 s"

inst="$WINEPREFIX/drive_c/Program Files/KOTAR Utility"
programs="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs"
uninst_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\KOTAR Utility'
installer_title='^Installation de KOTAR Utility'
uninstaller_title='^Désinstallation de KOTAR Utility'

# A message box carries its program's title: the window of that title that is
# not the program's own.
box_of() {  # MAIN-ID PATTERN
  windows_named "$2" | grep -vx "$1" | tail -n 1 || true
}
has_box() { [ -n "$(box_of "$1" "$2")" ]; }

window_shot() {  # ID FILE
  local x y w h
  read -r x y w h < <(geometry "$1")
  root_shot "$work/screen.png"
  convert "$work/screen.png" -crop "${w}x${h}+${x}+${y}" +repage "$2"
  rm -f "$work/screen.png"
}
changed_since() {  # ID BEFORE.png
  window_shot "$1" "$work/now.png"
  local differing
  differing=$(compare -metric AE "$2" "$work/now.png" null: 2>&1 || true)
  [ "${differing%% *}" != 0 ]
}
press() {  # ID KEY
  timeout 10 xdotool windowfocus --sync "$1" key "$2" 2>/dev/null ||
    timeout 10 xdotool key "$2" || fail "xdotool could not press $2 within 10 s"
}
# Presses a key on a wizard page and waits for the window to show something else.
next_page() {  # ID KEY WHAT
  step=$3
  sleep 0.5  # the page draws itself after it is shown
  window_shot "$1" "$work/before.png"
  press "$1" "$2"
  wait_until 30 changed_since "$1" "$work/before.png" || fail "the window did not change within 30 s after $2"
}
click_at() {  # ID X Y (fractions of the window, in thousandths)
  local x y w h
  read -r x y w h < <(geometry "$1")
  timeout 10 xdotool mousemove --sync $((x + $2 * w / 1000)) $((y + $3 * h / 1000)) click 1 ||
    fail "the pointer could not be moved or clicked within 10 s"
}

# Starts a Wine program in the background; its exit code goes to FILE.
start_wine() {  # CODE-FILE PROGRAM ARGS...
  local to=$1
  shift
  rm -f "$to"
  (
    code=0
    timeout 600 wine "$@" </dev/null >/dev/null 2>&1 || code=$?
    echo "$code" >"$to"
  ) &
}
ended_with() {  # CODE-FILE SECONDS WHAT: prints the exit code
  wait_until "$2" test -s "$1" || fail "$3 still running after $2 s"
  cat "$1"
}

# tavlo-cli.exe from the installed folder, waiting for a board, named by an
# argument of this run's own so that it is told from any other Wine process.
tag="installer-box-test-$$"
# (Not through bash -c: its own command line would hold the tag.)
program_running() { pgrep -f "$tag" >/dev/null; }
program_ended() { ! program_running; }
start_program() {
  step="tavlo-cli.exe starts from the installed folder"
  (cd "$inst" && exec wine ./tavlo-cli.exe --wait 300 --device "$tag" list </dev/null >/dev/null 2>&1) &
  wait_until 60 program_running || fail "tavlo-cli.exe did not start within 60 s"
  sleep 3  # past its start-up, holding the mark
}
close_program() {
  step="closing tavlo-cli.exe"
  local pid
  for pid in $(pgrep -f "$tag"); do kill "$pid" 2>/dev/null || true; done
  wait_until 30 program_ended || fail "tavlo-cli.exe still running 30 s after it was told to end"
}

# What the installed copy is: every file with its checksum, the shortcuts and
# the Apps & features entry.
copy_state() {
  (cd "$inst" 2>/dev/null && find . -type f -print0 | sort -z | xargs -0 -r md5sum) || true
  ls "$programs" 2>/dev/null | grep 'KOTAR Utility' || true
  timeout 60 wine reg query "$uninst_key" 2>/dev/null | tr -d '\r' | grep REG_ || true
}
expect_same_copy() {  # WHAT
  step="$1: the installed copy is whole"
  copy_state >"$work/state-after.txt"
  diff -u "$work/state-installed.txt" "$work/state-after.txt" >"$work/state.diff" ||
    fail "the installed copy changed: $(head -n 20 "$work/state.diff")"
}

# Waits for the box over the window of that title, takes its picture, and
# prints its id.
expect_box() {  # MAIN-ID PATTERN WHAT SHOT
  step="$3: the box appears"
  wait_until 60 has_box "$1" "$2" || fail "no box over the window within 60 s"
  local box
  box=$(box_of "$1" "$2")
  sleep 1  # Wine maps a window before its first paint
  [ -z "$4" ] || root_shot "$work/$4"
  echo "$box"
}
answer_box() {  # BOX-ID MAIN-ID PATTERN KEY WHAT
  step="$5: the box answered with $4"
  press "$1" "$4"
  wait_until 20 bash -c "! timeout 10 xdotool search --onlyvisible --name '$3' 2>/dev/null | grep -qx '$1'" ||
    fail "the box is still open 20 s after $4"
}

step="setup.exe /S"
code=0
DISPLAY= timeout 300 wine "$setup" /S >/dev/null 2>&1 || code=$?
[ "$code" -eq 0 ] || fail "exited $code"
timeout 120 wineserver -w || fail "Wine processes still running after 120 s"
[ -f "$inst/tavlo-cli.exe" ] && [ -f "$inst/uninstall.exe" ] || fail "nothing installed in $inst"
copy_state >"$work/state-installed.txt"
start_program

# The installer, through its pages to the box.
installer_to_box() {  # WHAT SHOT
  step="$1: the installer's window"
  start_wine "$work/setup.code" "$setup"
  wait_until 120 has_window "$installer_title" || fail "no window titled \"$installer_title\" within 120 s"
  setup_win=$(windows_named "$installer_title" | head -n 1)
  next_page "$setup_win" Return "$1: Suivant on the welcome page"
  next_page "$setup_win" Return "$1: Suivant on the licence page"
  next_page "$setup_win" Return "$1: Suivant on the components page"
  next_page "$setup_win" Return "$1: Installer on the folder page"
  box=$(expect_box "$setup_win" "$installer_title" "$1" "$2")
}

what="setup Annuler"
installer_to_box "$what" setup-box.png
answer_box "$box" "$setup_win" "$installer_title" Escape "$what"
sleep 1
window_shot "$setup_win" "$work/setup-cancelled.png"
# The page says the install was stopped; its Annuler button ends it.
step="$what: Annuler on the stopped page"
press "$setup_win" Return
code=$(ended_with "$work/setup.code" 30 "setup.exe")
[ "$code" -eq 2 ] || fail "setup.exe exited $code, not 2"
timeout 30 wineserver -w 2>/dev/null || true  # returns at once: the program runs on
expect_same_copy "$what"
program_running || fail "tavlo-cli.exe ended while the installer ran"

what="setup Réessayer"
installer_to_box "$what" ""
close_program
answer_box "$box" "$setup_win" "$installer_title" Return "$what"
step="$what: the last page"
wait_until 120 test -f "$inst/uninstall.exe" -a -f "$inst/guide-operateur.html" || fail "no installed files within 120 s"
# The last page has the welcome page's dark picture on its left.
finish_shown() {
  window_shot "$setup_win" "$work/now.png"
  [ "$(convert "$work/now.png" -crop 10x10+20+100 -format '%[fx:mean < 0.5]' info:)" = 1 ]
}
wait_until 120 finish_shown || fail "the last page did not come within 120 s"
sleep 1
window_shot "$setup_win" "$work/setup-finished.png"
step="$what: unticking \"Lancer KOTAR Utility\""
window_shot "$setup_win" "$work/before.png"
click_at "$setup_win" 373 424
wait_until 10 changed_since "$setup_win" "$work/before.png" || fail "the page did not change within 10 s"
window_shot "$setup_win" "$work/setup-finished-unticked.png"
step="$what: Fermer"
press "$setup_win" Return
code=$(ended_with "$work/setup.code" 60 "setup.exe")
[ "$code" -eq 0 ] || fail "setup.exe exited $code, not 0"
sleep 3
has_no_window '^KOTAR Utility$' || fail "the program was started though \"Lancer\" was unticked"
timeout 120 wineserver -w || fail "Wine processes still running after 120 s"
expect_same_copy "$what"

start_program

# The uninstaller: its confirmation page, then the box.
uninstaller_to_box() {  # WHAT SHOT ARGS...
  local what=$1 shot=$2
  shift 2
  step="$what: the uninstaller's window"
  start_wine "$work/uninstall.code" "$@"
  wait_until 120 has_window "$uninstaller_title" || fail "no window titled \"$uninstaller_title\" within 120 s"
  uninst_win=$(windows_named "$uninstaller_title" | head -n 1)
  sleep 1
  window_shot "$uninst_win" "$work/uninstall-confirm.png"
  next_page "$uninst_win" Return "$what: Désinstaller on the confirmation page"
  box=$(expect_box "$uninst_win" "$uninstaller_title" "$what" "$shot")
}

what="uninstall Annuler"
# The uninstaller's exit code is its own only when it runs in place (_?=, last
# and unquoted): through a batch file.
printf '@"%s\\uninstall.exe" _?=%s\r\n@exit /b %%ERRORLEVEL%%\r\n' 'C:\Program Files\KOTAR Utility' \
  'C:\Program Files\KOTAR Utility' >"$WINEPREFIX/drive_c/uninstall-in-place.bat"
uninstaller_to_box "$what" uninstall-box.png cmd /c 'C:\uninstall-in-place.bat'
answer_box "$box" "$uninst_win" "$uninstaller_title" Escape "$what"
sleep 1
window_shot "$uninst_win" "$work/uninstall-cancelled.png"
step="$what: Annuler on the stopped page"
press "$uninst_win" Return
code=$(ended_with "$work/uninstall.code" 30 "uninstall.exe")
[ "$code" -eq 2 ] || fail "uninstall.exe exited $code, not 2"
expect_same_copy "$what"
program_running || fail "tavlo-cli.exe ended while the uninstaller ran"

what="uninstall Réessayer"
uninstaller_to_box "$what" "" "$inst/uninstall.exe"
close_program
answer_box "$box" "$uninst_win" "$uninstaller_title" Return "$what"
step="$what: the last page"
wait_until 120 bash -c "! test -e '$inst/tavlo.exe'" || fail "tavlo.exe still installed 120 s after Réessayer"
sleep 2
window_shot "$uninst_win" "$work/uninstall-finished.png"
step="$what: Fermer"
press "$uninst_win" Return
wait_until 30 has_no_window "$uninstaller_title" || fail "the uninstaller's window is still open 30 s after Fermer"
timeout 120 wineserver -w || fail "Wine processes still running after 120 s"
step="$what: nothing left"
[ ! -e "$inst" ] || fail "$inst still there: $(cd "$inst" && find . | tr '\n' ' ')"
! ls "$programs" 2>/dev/null | grep -q 'KOTAR Utility' || fail "a Start-menu shortcut is still there"
! timeout 60 wine reg query "$uninst_key" >/dev/null 2>&1 || fail "the Apps & features key is still there"

echo "installer_box_under_wine: version $version; the box came in the installer and the uninstaller;" \
  "Annuler left the copy whole (exit 2), Réessayer went through once the program was closed;" \
  "passed in $(($(date +%s) - started)) s; screenshots in $work"
