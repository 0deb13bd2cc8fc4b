#!/usr/bin/env bash
# The Windows installer under Wine, as an administrator would use it silently:
#   installer_under_wine.sh SETUP.EXE VERSION WORK-FOLDER
# In a Wine prefix of its own (WORK-FOLDER/wineprefix, made afresh), two rounds:
#   default  setup.exe /S         PATH left as it was
#   path     setup.exe /S /PATH   tavlo-cli.exe's folder added to PATH
# Each round: the files, the Start-menu shortcut and the Apps & features entry
# are there; the installed tavlo.exe --version and tavlo-cli.exe list (exit 2,
# no board) run from the installed folder; uninstall.exe /S then leaves no file,
# no shortcut, no registry key, and PATH as it was before the install.
# The prefix is shut down on every way out: no Wine process is left running.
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
export DISPLAY=                             # a silent install shows nothing
stop_wine() { wineserver -k >/dev/null 2>&1 || true; }
trap stop_wine EXIT
timeout 300 wineboot --init >/dev/null 2>&1

inst="$WINEPREFIX/drive_c/Program Files/KOTAR Utility"
shortcut="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/KOTAR Utility.lnk"
uninst_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\KOTAR Utility'
env_key='HKLM\System\CurrentControlSet\Control\Session Manager\Environment'
cli_dir='C:\Program Files\KOTAR Utility\cli'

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
wait_wine() { timeout 120 wineserver -w || fail "Wine processes still running after 120 s"; }

round=start
path_before=$(reg_value "$env_key" Path)

for round in default path; do
  args=(/S)
  [ "$round" = path ] && args+=(/PATH)
  code=0
  timeout 300 wine "$setup" "${args[@]}" >/dev/null 2>&1 || code=$?
  wait_wine
  [ "$code" -eq 0 ] || fail "setup.exe ${args[*]} exited $code"

  # The files of the folder, as packed.
  for f in tavlo.exe tavlo-cli.exe Qt6Core.dll Qt6Gui.dll Qt6Widgets.dll libstdc++-6.dll \
      libgcc_s_seh-1.dll libwinpthread-1.dll platforms/qwindows.dll styles/qwindowsvistastyle.dll \
      translations/qtbase_fr.qm README.txt LICENSE.txt licenses/LGPL-3.0.txt licenses/Qt-NOTICE.txt \
      uninstall.exe; do
    [ -f "$inst/$f" ] || fail "no $f in Program Files\\KOTAR Utility"
  done
  [ -f "$shortcut" ] || fail "no Start-menu shortcut \"KOTAR Utility\""
  for entry in "DisplayName=KOTAR Utility" "DisplayVersion=$version" "Publisher=The tavlo developers"; do
    got=$(reg_value "$uninst_key" "${entry%%=*}")
    [ "$got" = "${entry#*=}" ] || fail "Apps & features: ${entry%%=*} is \"$got\", not \"${entry#*=}\""
  done
  size=$(reg_value "$uninst_key" EstimatedSize)
  [ -n "$size" ] && [ $((size)) -gt 1000 ] || fail "Apps & features: EstimatedSize is \"$size\""

  path_now=$(reg_value "$env_key" Path)
  if [ "$round" = path ]; then
    [ "$path_now" = "$path_before;$cli_dir" ] || fail "PATH is \"$path_now\", not the old one with ;$cli_dir"
    [ -f "$inst/cli/tavlo-cli.exe" ] || fail "no cli\\tavlo-cli.exe for PATH"
  else
    [ "$path_now" = "$path_before" ] || fail "PATH changed without /PATH: \"$path_now\""
    [ ! -e "$inst/cli" ] || fail "a cli folder without /PATH"
  fi

  # The installed programs run from there.
  code=0
  out=$(cd "$inst" && timeout 60 wine ./tavlo.exe --version 2>&1 </dev/null | tr -d '\r') || code=$?
  [ "$code" -eq 0 ] || fail "tavlo.exe --version exited $code: $out"
  case "$out" in *"$version"*) ;; *) fail "tavlo.exe --version printed \"$out\"" ;; esac
  code=0
  (cd "$inst" && timeout 60 wine ./tavlo-cli.exe list </dev/null >/dev/null 2>&1) || code=$?
  [ "$code" -eq 2 ] || fail "tavlo-cli.exe list without a board exited $code, not 2"
  wait_wine

  code=0
  timeout 300 wine "$inst/uninstall.exe" /S >/dev/null 2>&1 || code=$?
  wait_wine
  [ "$code" -eq 0 ] || fail "uninstall.exe /S exited $code"
  if [ -e "$inst" ]; then
    fail "Program Files\\KOTAR Utility still there: $(cd "$inst" && find . | tr '\n' ' ')"
    rm -rf "$inst"  # so that the next round starts clean
  fi
  [ ! -e "$shortcut" ] || fail "the Start-menu shortcut is still there"
  if timeout 60 wine reg query "$uninst_key" >/dev/null 2>&1; then
    fail "the Apps & features key is still there"
  fi
  path_now=$(reg_value "$env_key" Path)
  [ "$path_now" = "$path_before" ] || fail "PATH after uninstall is \"$path_now\", not \"$path_before\""
done

stop_wine
if [ "$failures" -ne 0 ]; then
  echo "installer_under_wine: $failures failure(s)" >&2
  exit 1
fi
echo "installer_under_wine: installed, run and uninstalled silently, with and without /PATH: nothing left"
