#!/usr/bin/env bash
# The board on uhid, through the kernel's own hidraw driver: every command of
# tavlo-cli on the virtual board gives what it gives on --simulate with the same
# memory file, the same output, the same messages, the same exit status.
. tests/kernel/lib.sh

hexgen="$TAVLO_BUILD_DIR/tools/hexgen"
[ -x "$virtual_board" ] || fail "$virtual_board is not built"
[ -x "$hexgen" ] || fail "$hexgen is not built"
work=$(mktemp -d)
out="$TAVLO_RESULTS"
# The whole program memory, pseudo-random words, as a full-size firmware.
"$hexgen" -n 8192 -r 32 -s 7 -o "$work/image.hex"
cp samples/demo.hex "$work/board.hex"
cp samples/demo.hex "$work/sim.hex"
trap board_stop EXIT

# same NAME ARGS...: the command on the board, then on the simulated board
# with its own copy of the memory file; outputs and statuses must be equal.
# A read's -o file is written by both, each beside its own name.
same() {
  local name=$1 board_status sim_status
  shift
  set +e
  "$cli" --yes --no-progress "${@//@OUT@/$work/$name.board.hex}" \
    >"$out/$name.board.out" 2>"$out/$name.board.err"
  board_status=$?
  "$cli" --yes --no-progress --simulate="$work/sim.hex" "${@//@OUT@/$work/$name.sim.hex}" \
    >"$out/$name.sim.out" 2>"$out/$name.sim.err"
  sim_status=$?
  set -e
  [ "$board_status" = "$sim_status" ] ||
    fail "$name: exit $board_status on the board, $sim_status simulated ($(head -c 300 "$out/$name.board.err"))"
  for kind in out err; do
    diff -u "$out/$name.sim.$kind" "$out/$name.board.$kind" >"$out/$name.$kind.diff" ||
      fail "$name: standard $kind differs from the simulated board's (see $name.$kind.diff)"
  done
  if [ -e "$work/$name.sim.hex" ]; then
    cmp -s "$work/$name.sim.hex" "$work/$name.board.hex" || fail "$name: the file read differs"
  fi
  step "$name: exit $board_status, as simulated"
}

step "the board, jumper in normal position"
board_start --uhid --simulate="$work/board.hex" --jumper=normal --trace
node=$(board_node) || fail "no hidraw node for the board"
step "its node: $node"
"$cli" list >"$out/list.txt"
grep -q "$node" "$out/list.txt" || fail "list does not show $node"
grep -q "KT-0001" "$out/list.txt" || fail "list does not show the serial number"
step "list shows $node with its serial number"

same status status
same version version
same motor-on motor on
same motor-off motor off
same cut cut forward --steps 20 --tempo 30 --repeat 2
same status-json --json status
python3 -c 'import json,sys; json.load(open(sys.argv[1]))' "$out/status-json.board.out" ||
  fail "--json status is not one JSON document"

# --trace: the 65-byte reports, report id 0 first, as the board received them.
set +e
"$cli" --trace status >/dev/null 2>"$out/trace.err"
set -e
awk '$2 == ">" || $2 == "<" { if (NF != 67 || $3 != "00") bad = 1; n++ } END { exit !(n == 2 && !bad) }' \
  "$out/trace.err" || fail "--trace: not one 65-byte report each way ($(cat "$out/trace.err"))"
grep -q ' > 00 73' "$TAVLO_RESULTS/board-$board_count.log" ||
  fail "the board's own trace does not show the status request"
step "--trace: one 65-byte report each way, and the board saw the same"
board_stop

step "the board, jumper in programming position"
board_start --uhid --simulate="$work/board.hex" --jumper=programming
board_node >/dev/null || fail "no hidraw node for the board"
same read-demo read -o @OUT@
same write write "$work/image.hex"
same verify verify "$work/image.hex"
same read-all read -o @OUT@
same blank-check-programmed blank-check
same erase erase
same blank-check-erased blank-check
same write-json --json write "$work/image.hex"
board_stop

# The memory file as each board left it.
cmp -s "$work/board.hex" "$work/sim.hex" || fail "the board's memory file differs from the simulated one"
step "the memory files of both boards are equal"
step "done"
