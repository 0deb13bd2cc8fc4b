#!/usr/bin/env bash
# The Windows installer under Wine, as an administrator would use it silently:
#   installer_under_wine.sh SETUP.EXE VERSION WORK-FOLDER INSTALLER.NSI FOLDER
# (INSTALLER.NSI and FOLDER: the configured script and the installed folder the
# installer was made from, to make an older installer for the upgrade round).
# In a Wine prefix of its own (WORK-FOLDER/wineprefix, made afresh), rounds:
#   default  setup.exe /S         PATH left as it was
#   path     setup.exe /S /PATH   tavlo-cli.exe's folder added to PATH
# each with: the files, the Start-menu shortcuts (program and guide) and the
# Apps & features entry are there; the installed tavlo.exe --version and
# tavlo-cli.exe list (exit 2, no board) run from the installed folder;
# uninstall.exe /S then leaves no file, no shortcut, no registry key, and PATH
# as it was before the install;
#   running  with tavlo.exe, then tavlo-cli.exe, running: setup.exe /S and
#            uninstall.exe /S both fail (exit 2) and leave the installed copy
#            whole; once the program is closed, the uninstall goes through;
#   upgrade  over an older version installed elsewhere with /PATH and one file
#            more: the new one goes into that folder, keeps PATH, and leaves no
#            file of the old one.
# The prefix is shut down on every way out: no Wine process is left running.
set -euo pipefail
setup=$(realpath "$1")
version=$2
work=$3
nsi=$(realpath "$4")
folder=$(realpath "$5")
rm -rf "$work"
mkdir -p "$work"
work=$(realpath "$work")

export WINEPREFIX=$work/wineprefix
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="  # no .NET or Gecko installer prompts
export DISPLAY=                             # a silent install shows nothing
stop_wine() { wineserver -k >/dev/null 2>&1 || true; }
trap stop_wine EXIT
timeout 300 wineboot --init >/dev/null 2>&1

inst="$WINEPREFIX/drive_c/Program Files/KOTAR Utility"
programs="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs"
shortcut="$programs/KOTAR Utility.lnk"
guide_shortcut="$programs/KOTAR Utility - Guide de l'opérateur.lnk"
uninst_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\KOTAR Utility'
env_key='HKLM\System\CurrentControlSet\Control\Session Manager\Environment'

failures=0
fail() {
  echo "installer_under_wine [$round]: $*" >&2
  failures=$((failures + 1))
}
# The value of a registry entry as reg.exe prints it ("  NAME  REG_SZ  value").
reg_value() {  # reg_value KEY NAME
  timeout 60 wine reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' |
    sed -n "s/^[[:space:]]*$2[[:space:]]\+REG_[A-Z_]*[[:space:]]\+//p" || true
}
# Waits for every Wine process of the prefix to end (the uninstaller runs on
# as a copy of itself after uninstall.exe returns).
# Not while a program is kept running on purpose ($running set).
running=
wait_wine() {
  [ -n "$running" ] || timeout 120 wineserver -w || fail "Wine processes still running after 120 s"
}
# The Windows form of a folder of the prefix's drive C.
windows_path() { echo "C:${1#"$WINEPREFIX/drive_c"}" | tr / '\\'; }

# Runs a program of the prefix, sets $code to its exit code.
run() {
  code=0
  timeout 300 wine "$@" >/dev/null 2>&1 || code=$?
  wait_wine
}

# The installation in folder $1, of version $2, with or without the cli folder
# on PATH ($3: yes or no), is whole and its programs run.
check_installed() {  # check_installed FOLDER VERSION yes|no
  local at=$1 want_version=$2 on_path=$3 f got
  for f in tavlo.exe tavlo-cli.exe Qt6Core.dll Qt6Gui.dll Qt6Widgets.dll libstdc++-6.dll \
      libgcc_s_seh-1.dll libwinpthread-1.dll platforms/qwindows.dll styles/qwindowsvistastyle.dll \
      translations/qtbase_fr.qm README.txt LICENSE.txt licenses/LGPL-3.0.txt licenses/Qt-NOTICE.txt \
      uninstall.exe; do
    [ -f "$at/$f" ] || fail "no $f in $(windows_path "$at")"
  done
  # The guide: one page, every picture inside it.
  if [ -f "$at/guide-operateur.html" ]; then
    grep -q 'src="data:image/png;base64,' "$at/guide-operateur.html" || fail "the guide shows no picture"
    ! grep -q '<img src="[^d]' "$at/guide-operateur.html" || fail "the guide links a picture it does not carry"
  else
    fail "no guide-operateur.html"
  fi
  [ -f "$shortcut" ] || fail "no Start-menu shortcut \"KOTAR Utility\""
  [ -f "$guide_shortcut" ] || fail "no Start-menu shortcut to the operator's guide"
  for entry in "DisplayName=KOTAR Utility" "DisplayVersion=$want_version" \
      "Publisher=The tavlo developers" "InstallLocation=$(windows_path "$at")"; do
    got=$(reg_value "$uninst_key" "${entry%%=*}")
    [ "$got" = "${entry#*=}" ] || fail "Apps & features: ${entry%%=*} is \"$got\", not \"${entry#*=}\""
  done
  size=$(reg_value "$uninst_key" EstimatedSize)
  [ -n "$size" ] && [ $((size)) -gt 1000 ] || fail "Apps & features: EstimatedSize is \"$size\""

  local cli_dir path_now
  cli_dir="$(windows_path "$at")\\cli"
  path_now=$(reg_value "$env_key" Path)
  if [ "$on_path" = yes ]; then
    [ "$path_now" = "$path_before;$cli_dir" ] || fail "PATH is \"$path_now\", not the old one with ;$cli_dir"
    cmp -s "$at/cli/tavlo-cli.exe" "$at/tavlo-cli.exe" || fail "cli\\tavlo-cli.exe is not the installed tavlo-cli.exe"
  else
    [ "$path_now" = "$path_before" ] || fail "PATH changed without /PATH: \"$path_now\""
    [ ! -e "$at/cli" ] || fail "a cli folder without /PATH"
  fi

  # The installed programs run from there.
  local out
  code=0
  out=$(cd "$at" && timeout 60 wine ./tavlo.exe --version 2>&1 </dev/null | tr -d '\r') || code=$?
  [ "$code" -eq 0 ] || fail "tavlo.exe --version exited $code: $out"
  case "$out" in *"$want_version"*) ;; *) fail "tavlo.exe --version printed \"$out\"" ;; esac
  code=0
  (cd "$at" && timeout 60 wine ./tavlo-cli.exe list </dev/null >/dev/null 2>&1) || code=$?
  [ "$code" -eq 2 ] || fail "tavlo-cli.exe list without a board exited $code, not 2"
  wait_wine
}

# Uninstalls the copy in folder $1 silently, and nothing of it is left.
uninstall_all() {  # uninstall_all FOLDER
  local at=$1
  run "$at/uninstall.exe" /S
  [ "$code" -eq 0 ] || fail "uninstall.exe /S exited $code"
  if [ -e "$at" ]; then
    fail "$(windows_path "$at") still there: $(cd "$at" && find . | tr '\n' ' ')"
    rm -rf "$at"  # so that the next round starts clean
  fi
  [ ! -e "$shortcut" ] || fail "the Start-menu shortcut is still there"
  [ ! -e "$guide_shortcut" ] || fail "the guide's Start-menu shortcut is still there"
  if timeout 60 wine reg query "$uninst_key" >/dev/null 2>&1; then
    fail "the Apps & features key is still there"
    timeout 60 wine reg delete "$uninst_key" /f >/dev/null 2>&1 || true
  fi
  local path_now
  path_now=$(reg_value "$env_key" Path)
  [ "$path_now" = "$path_before" ] || fail "PATH after uninstall is \"$path_now\", not \"$path_before\""
}

round=start
path_before=$(reg_value "$env_key" Path)

for round in default path; do
  args=(/S)
  [ "$round" = path ] && args+=(/PATH)
  run "$setup" "${args[@]}"
  [ "$code" -eq 0 ] || fail "setup.exe ${args[*]} exited $code"
  check_installed "$inst" "$version" "$([ "$round" = path ] && echo yes || echo no)"
  uninstall_all "$inst"
done

# A program of the installed copy runs: neither the installer nor the
# uninstaller goes on, and the copy stays whole (its uninstaller and entry too).
round=running
run "$setup" /S
[ "$code" -eq 0 ] || fail "setup.exe /S exited $code"
stamp=$(stat -c %Y "$inst/tavlo.exe")
# The window on an Xvfb display of its own, the command line waiting for a
# board; each named by an argument of this run's own, so that it is told from
# any other Wine process of the machine.
mkfifo "$work/displayfd"
Xvfb -displayfd 4 -screen 0 1024x768x24 -nolisten tcp 4>"$work/displayfd" >/dev/null 2>&1 &
xvfb=$!
trap 'stop_wine; kill "$xvfb" 2>/dev/null || true' EXIT
read -r -t 30 display_number <"$work/displayfd" || fail "Xvfb did not start"
# The uninstaller's exit code is its own only when it runs in place (_?=, last
# and unquoted): through a batch file.
printf '@"%s\\uninstall.exe" /S _?=%s\r\n@exit /b %%ERRORLEVEL%%\r\n' "$(windows_path "$inst")" \
  "$(windows_path "$inst")" >"$WINEPREFIX/drive_c/uninstall-in-place.bat"
tag="installer-test-$$"
for program in "tavlo.exe --simulate=C:\\$tag.hex" "tavlo-cli.exe --wait 300 --device $tag list"; do
  (cd "$inst" && DISPLAY=":${display_number:-99}" exec wine ./$program </dev/null >/dev/null 2>&1) &
  pid=$!
  running=$pid
  name=${program%% *}
  # Wine's processes show their Windows command line to Linux.
  for _ in $(seq 120); do
    pgrep -f "$tag" >/dev/null && break
    sleep 0.5
  done
  pgrep -f "$tag" >/dev/null || fail "$name did not start"
  sleep 3  # past its start-up, holding the mark

  code=0
  timeout 300 wine "$setup" /S >/dev/null 2>&1 || code=$?
  [ "$code" -eq 2 ] || fail "setup.exe /S over a running $name exited $code, not 2"
  code=0
  timeout 300 wine cmd /c "C:\\uninstall-in-place.bat" >/dev/null 2>&1 || code=$?
  [ "$code" -eq 2 ] || fail "uninstall.exe /S with $name running exited $code, not 2"
  [ "$(stat -c %Y "$inst/tavlo.exe" 2>/dev/null)" = "$stamp" ] || fail "tavlo.exe replaced or removed while $name ran"
  check_installed "$inst" "$version" no

  for started in $(pgrep -f "$tag"); do kill "$started" 2>/dev/null || true; done
  wait "$pid" 2>/dev/null || true
  running=
  wait_wine
done
uninstall_all "$inst"

# An upgrade over an older version with one file more, installed in a folder
# of its own with tavlo-cli.exe on PATH: the folder and the PATH choice are
# kept, and no file of the older version is left.
round=upgrade
old="$work/old/tavlo-0.0.1-win64"
mkdir -p "$old"
cp -a "$folder/." "$old/"
echo "un fichier que la nouvelle version n'a plus" >"$old/ancien.txt"
bash "$(dirname "$0")/../../packaging/windows/make-installer.sh" "$nsi" "$old" "$work/old/setup-0.0.1.exe" 0.0.1 >/dev/null
# /D= is taken unquoted, so a folder without spaces.
elsewhere="$WINEPREFIX/drive_c/Outils/KOTAR"
run "$work/old/setup-0.0.1.exe" /S /PATH "/D=$(windows_path "$elsewhere")"
[ "$code" -eq 0 ] || fail "the older setup.exe exited $code"
[ -f "$elsewhere/ancien.txt" ] || fail "the older version is not installed in $(windows_path "$elsewhere")"
run "$setup" /S
[ "$code" -eq 0 ] || fail "setup.exe /S over the older version exited $code"
[ ! -e "$elsewhere/ancien.txt" ] || fail "the older version's ancien.txt is left"
[ ! -e "$inst" ] || fail "the upgrade went into Program Files, not into the installed copy's folder"
check_installed "$elsewhere" "$version" yes
uninstall_all "$elsewhere"
rmdir "$WINEPREFIX/drive_c/Outils" 2>/dev/null || true

stop_wine
if [ "$failures" -ne 0 ]; then
  echo "installer_under_wine: $failures failure(s)" >&2
  exit 1
fi
echo "installer_under_wine: installed, run and uninstalled silently, with and without /PATH, refused while a program ran, upgraded in place: nothing left"
