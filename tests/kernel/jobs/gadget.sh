#!/usr/bin/env bash
# The board as a real USB device (a configfs HID gadget on dummy_hcd, driven by
# usbhid): the smoke test, an unplug in the middle of a read and of a write, a
# board bound while tavlo-cli waits for one, and a replug that renumbers the node.
. tests/kernel/lib.sh

hexgen="$TAVLO_BUILD_DIR/tools/hexgen"
[ -x "$virtual_board" ] || fail "$virtual_board is not built"
work=$(mktemp -d)
out="$TAVLO_RESULTS"
"$hexgen" -n 8192 -r 32 -s 7 -o "$work/image.hex"
cp samples/demo.hex "$work/board.hex"
cp samples/demo.hex "$work/sim.hex"
other=""
cleanup() {
  board_stop
  [ -z "$other" ] || { kill -TERM "$other" 2>/dev/null; wait "$other" 2>/dev/null || true; }
}
trap cleanup EXIT

# run NAME ARGS...: tavlo-cli ARGS, its outputs kept; the status in $status.
run() {
  local name=$1
  shift
  set +e
  "$cli" --yes --no-progress "$@" >"$out/$name.out" 2>"$out/$name.err"
  status=$?
  set -e
}
# waits until the board's log has the line TEXT
board_says() {
  local tenths=100
  until grep -qx "$1" "$TAVLO_RESULTS/board-$board_count.log"; do
    [ "$tenths" -gt 0 ] || fail "the board never said \"$1\""
    sleep 0.1
    tenths=$((tenths - 1))
  done
}

step "smoke: the gadget in normal position"
board_start --gadget --simulate="$work/board.hex"
node=$(board_node) || fail "no hidraw node for the gadget"
run list list
grep -q "$node" "$out/list.out" || fail "list does not show $node"
for command in status version; do
  run "$command" "$command"
  [ "$status" = 0 ] || fail "$command: exit $status ($(cat "$out/$command.err"))"
  set +e
  "$cli" --simulate="$work/sim.hex" "$command" >"$out/$command.sim.out" 2>&1
  set -e
  cmp -s "$out/$command.out" "$out/$command.sim.out" || fail "$command differs from the simulated board's"
done
run motor motor on
[ "$status" = 0 ] || fail "motor on: exit $status"
step "list, status, version and motor on through usbhid, as simulated"
board_stop

step "smoke: the gadget in programming position, a whole write and read"
board_start --gadget --simulate="$work/board.hex" --jumper=programming
board_node >/dev/null || fail "no hidraw node for the gadget"
run write write "$work/image.hex"
[ "$status" = 0 ] || fail "write: exit $status ($(tail -n 3 "$out/write.err"))"
run read-all read -o "$work/read-all.hex"
[ "$status" = 0 ] || fail "read: exit $status"
"$cli" --simulate="$work/sim.hex" --yes write "$work/image.hex" >/dev/null 2>&1 ||
  fail "the simulated write failed"
"$cli" --simulate="$work/sim.hex" --yes read -o "$work/read-sim.hex" >/dev/null 2>&1
cmp -s "$work/read-all.hex" "$work/read-sim.hex" || fail "the PIC read through the gadget differs"
step "write (8192 words, verified) and read through usbhid, as simulated"
board_stop

step "unplug in the middle of read -o: an existing target is left as it was"
echo "the file before" >"$work/target.hex"
cp "$work/target.hex" "$work/target.before"
board_start --gadget --simulate="$work/board.hex" --jumper=programming --unplug-after=300
board_node >/dev/null || fail "no hidraw node for the gadget"
run unplug-read read -o "$work/target.hex"
[ "$status" = 3 ] || fail "read -o with the board unplugged: exit $status, not 3"
cmp -s "$work/target.hex" "$work/target.before" || fail "the existing target was changed"
[ "$(ls "$work" | grep -c target)" = 2 ] || fail "a file was left beside the target: $(ls "$work")"
step "exit 3: $(tail -n 1 "$out/unplug-read.err")"
board_stop

step "unplug in the middle of read -o: no partial file"
board_start --gadget --simulate="$work/board.hex" --jumper=programming --unplug-after=300
board_node >/dev/null || fail "no hidraw node for the gadget"
run unplug-read-new read -o "$work/new.hex"
[ "$status" = 3 ] || fail "read -o with the board unplugged: exit $status, not 3"
[ ! -e "$work/new.hex" ] || fail "a partial file was written"
step "exit 3, no file"
board_stop

step "unplug in the middle of write"
board_start --gadget --simulate="$work/board.hex" --jumper=programming --unplug-after=200
board_node >/dev/null || fail "no hidraw node for the gadget"
run unplug-write write "$work/image.hex"
[ "$status" = 3 ] || fail "write with the board unplugged: exit $status, not 3"
grep -q "incomplete" "$out/unplug-write.err" || fail "the message does not say the PIC is incomplete"
step "exit 3: $(tail -n 1 "$out/unplug-write.err")"
board_stop

step "--wait: a board bound while tavlo-cli waits"
set +e
"$cli" --wait 30 status >"$out/wait.out" 2>"$out/wait.err" &
waiting=$!
sleep 1
board_start --gadget
wait "$waiting"
status=$?
set -e
[ "$status" = 0 ] || fail "--wait status: exit $status ($(cat "$out/wait.err"))"
step "--wait: exit 0 once the gadget was bound"
board_stop

step "replug: a new node, found again by its serial number"
board_start --gadget --jumper=programming --serial=KT-REPLUG --unplug-after=3 --replug-after=2000
first=$(board_node) || fail "no hidraw node for the gadget"
run replug-read read --words 4
board_says unplugged
# Another board takes the freed node while the gadget is away.
"$virtual_board" --uhid --serial=KT-OTHER >"$out/other.log" 2>&1 &
other=$!
board_says replugged
second=""
for _ in $(seq 50); do
  for dev in /sys/class/hidraw/hidraw*; do
    grep -q '^HID_UNIQ=KT-REPLUG$' "$dev/device/uevent" 2>/dev/null && second=/dev/${dev##*/}
  done
  [ -n "$second" ] && [ -c "$second" ] && break
  sleep 0.1
done
[ -n "$second" ] || fail "the gadget did not come back"
[ "$second" != "$first" ] || fail "the replugged gadget has its old node $first"
run replug-status --device KT-REPLUG status
[ "$status" = 0 ] || fail "--device KT-REPLUG status after the replug: exit $status ($(cat "$out/replug-status.err"))"
step "replugged as $second (was $first); --device KT-REPLUG finds it, jumper now normal"
step "done"
