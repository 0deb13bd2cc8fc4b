#!/usr/bin/env bash
# tavlo-cli.exe under Wine on what only a real run shows: names outside ASCII
# given on the command line, the simulated PIC's lock between two programs,
# files replaced through the program's one writer (MoveFileExW), and a run
# stopped halfway. Called by scripts/windows.sh, with WINEPREFIX set and the
# prefix started.
# Usage: cli_under_wine.sh TAVLO-CLI.EXE HEXGEN.EXE IMAGE.HEX WORK-FOLDER
set -euo pipefail

exe="$(realpath "$1")"
# Found before the cd below: the script may be named relative to where it was started.
console_keys="$(dirname "$(realpath "${BASH_SOURCE[0]}")")/console_keys.py"
hexgen="$(realpath "$2")"
image="$(realpath "$3")"
work="$4"
rm -rf "$work"
mkdir -p "$work"
cd "$work"
# Wine turns the arguments into UTF-16 from the locale's encoding.
export LC_ALL=C.UTF-8

failures=0
fail() {
  echo "cli_under_wine: $*" >&2
  failures=$((failures + 1))
}

# Runs tavlo-cli.exe with stdin closed (no RESET prompt); sets $code, $out, $err.
run() {
  code=0
  timeout 120 wine "$exe" "$@" </dev/null >out.txt 2>err.txt || code=$?
  out="$(cat out.txt)"
  err="$(cat err.txt)"
  rm -f out.txt err.txt
}

expect() {  # expect CODE WHAT
  if [ "$code" -ne "$1" ]; then
    fail "$2: exit $code, not $1; stderr: $err"
  fi
}

cp "$image" "démo.hex"
pic="pic-été.hex"

run check "démo.hex"
expect 0 "check démo.hex"

run --simulate="$pic" write "démo.hex"
expect 0 "write démo.hex"
[ -f "$pic" ] || fail "the simulated PIC $pic was not saved"

run --simulate="$pic" verify "démo.hex"
expect 0 "verify démo.hex"

# read -o writes a new file, then replaces it; neither leaves a temporary file.
for round in 1 2; do
  run --simulate="$pic" read -o "relu-à-$round.hex"
  expect 0 "read -o relu-à-$round.hex"
done
run --simulate="$pic" read -o "relu-à-1.hex"
expect 0 "read -o over an existing file"
cmp -s "relu-à-1.hex" "relu-à-2.hex" || fail "two reads of one PIC differ"
run --simulate="$pic" verify "relu-à-1.hex"
expect 0 "verify of what was read"
run check "relu-à-1.hex"
expect 0 "check of what was read"
leftovers="$(find . -name '*.tmp' -o -name '*.lock' || true)"
[ -z "$leftovers" ] || fail "temporary files left: $leftovers"

# The lock: while one run works on the simulated PIC, a second is refused
# with exit 2 at once. The first writes the whole program memory on a slow
# board, so that it is still at work for seconds, and the second starts once
# the first holds the lock (its PIC.lock is there).
timeout 60 wine "$hexgen" -n 8192 -o "grand-é.hex" </dev/null
# Not under timeout(1): on a signal it also signals its whole process group, so
# the program would be asked twice, which ends it at once (as it should).
wine "$exe" --simulate="$pic" --simulate-fault=slow write "grand-é.hex" \
  </dev/null >/dev/null 2>slow.err &
slow=$!
for _ in $(seq 1 100); do
  [ -e "$pic.lock" ] && break
  sleep 0.1
done
if [ -e "$pic.lock" ]; then
  run --simulate="$pic" status
  expect 2 "a second run on a held PIC"
  case "$err" in
    *"is in use by another program"*) ;;
    *) fail "a second run on a held PIC said: $err" ;;
  esac
else
  fail "the slowed run never took the lock: $(tr '\n' ' ' <slow.err)"
fi

# The first run stopped halfway: the PIC file is saved whole (a part written,
# as the real PIC would be) and no temporary or lock file is left.
kill -INT "$slow" 2>/dev/null || true
slow_code=0
wait "$slow" || slow_code=$?
# Wine hands SIGINT to the program as the C runtime's SIGINT: it stops after
# the exchange in flight, as on Linux, with 128 + 2.
if [ "$slow_code" -ne 130 ] || ! grep -q "interrupted after" slow.err; then
  fail "the run stopped by SIGINT ended with $slow_code: $(tr '\n' ' ' <slow.err)"
fi
run check "$pic"
expect 0 "check of the simulated PIC after the stopped run"
leftovers="$(find . -name '*.tmp' -o -name '*.lock' || true)"
[ -z "$leftovers" ] || fail "temporary files left after the stopped run: $leftovers"
run --simulate="$pic" status
expect 0 "status once the stopped run is gone"

# Ctrl-C in the console, at the RESET prompt: the run ends at once with 130 and
# says where it stopped; a second Ctrl-C (pressed while the first is handled)
# never turns it into another exit code. (The terminal's text is compared
# without spaces: Wine's console moves the cursor over them.)
if command -v python3 >/dev/null; then
  for keys in 1 2; do
    shown=$(timeout 120 python3 "$console_keys" "then press Enter:" "$keys" wine "$exe" \
      --simulate=prompt.hex read 2>&1 || true)
    # One says where it stopped; a second may end the run before the message is out.
    case "$keys:$shown" in
      1:*"interruptedattheRESETprompt"*"exit 130"* | 2:*"exit 130"*) ;;
      *) fail "$keys Ctrl-C at the RESET prompt: $(echo "$shown" | tr '\n' ' ')" ;;
    esac
    # At once: Wine's own end of the process apart, on a loaded machine.
    after=$(echo "$shown" | sed -n 's/^after //p')
    awk -v s="$after" 'BEGIN { exit !(s < 10) }' || fail "$keys Ctrl-C at the RESET prompt took $after s"
  done
else
  echo "cli_under_wine: no python3, Ctrl-C in the console not tried" >&2
fi

# A French console (code page 850): a name outside ASCII reads as typed, in a
# message on stderr and in a line on stdout, and the console keeps its code page
# after the run. Into a file the same texts stay UTF-8.
if command -v python3 >/dev/null; then
  cp "$exe" console-test.exe  # cmd finds it in the current folder
  shown=$(timeout 120 python3 "$console_keys" "" 0 wine cmd /c \
    "chcp 850 & console-test.exe check absent-été.hex & console-test.exe --yes --simulate=pic-é.hex read -o relu-é.hex & chcp" 2>&1 || true)
  rm -f console-test.exe
  case "$shown" in
    *"Activecodepage:850"*"absent-été.hex"*"relu-é.hex"*"Activecodepage:850"*) ;;
    *) fail "names in a code page 850 console: $(echo "$shown" | tr '\n' ' ')" ;;
  esac
fi
run check "absent-été.hex"
case "$err" in
  *"absent-été.hex"*) ;;
  *) fail "a name outside ASCII in a message into a file: $err" ;;
esac

if [ "$failures" -ne 0 ]; then
  echo "cli_under_wine: $failures failure(s)" >&2
  exit 1
fi
echo "cli_under_wine: all checks passed"
