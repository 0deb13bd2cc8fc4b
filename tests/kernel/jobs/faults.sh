#!/usr/bin/env bash
# The late, the extra and the short reply through the real driver: no command
# takes a reply meant for an earlier request, nor completes a short reply with
# an older one's bytes.
. tests/kernel/lib.sh

hexgen="$TAVLO_BUILD_DIR/tools/hexgen"
[ -x "$virtual_board" ] || fail "$virtual_board is not built"
work=$(mktemp -d)
out="$TAVLO_RESULTS"
"$hexgen" -n 8192 -r 32 -s 7 -o "$work/image.hex"
"$cli" --simulate="$work/pic.hex" --yes --quiet write "$work/image.hex" || fail "the PIC file could not be made"
"$cli" --simulate="$work/pic.hex" --yes read -o "$work/expected.hex" 2>/dev/null
trap board_stop EXIT

run() {
  local name=$1
  shift
  set +e
  "$cli" --yes --no-progress "$@" >"$out/$name.out" 2>"$out/$name.err"
  status=$?
  set -e
}

# A USB board keeps a reply in its IN endpoint until the host reads the node
# again: the reply a timed-out run gave up on reaches the next run.
step "late reply on the gadget: a status that times out, then version"
board_start --gadget --reply-delay=1500 --trace
board_node >/dev/null || fail "no hidraw node for the gadget"
run late-status --timeout 500 status
[ "$status" = 3 ] || fail "status with the late reply: exit $status, not 3"
sleep 2
run late-version --timeout 4000 version
[ "$status" = 0 ] || fail "version after the late reply: exit $status ($(cat "$out/late-version.err"))"
grep -qx 'KOTAR QL3080 firmware 2.4' "$out/late-version.out" ||
  fail "version printed another request's reply: $(od -c "$out/late-version.out" | head -n 3)"
step "status: exit 3; version then prints its own reply"
board_stop

for device in uhid gadget; do
  step "extra reply during read -o ($device)"
  board_start --$device --simulate="$work/pic.hex" --jumper=programming --extra-reply-after=700
  board_node >/dev/null || fail "no hidraw node for the board"
  run "extra-read-$device" read -o "$work/extra-$device.hex"
  case $status in
    0) cmp -s "$work/extra-$device.hex" "$work/expected.hex" ||
         fail "read -o took the extra reply for another request's: exit 0 with wrong words" ;;
    3) [ ! -e "$work/extra-$device.hex" ] || fail "a failed read left a file" ;;
    *) fail "read -o with an extra reply: exit $status" ;;
  esac
  step "read -o with one reply too many ($device): exit $status, every word right or no file"
  board_stop

  step "extra reply during write's read-back ($device)"
  board_start --$device --simulate="$work/pic.hex" --jumper=programming --extra-reply-after=1200
  board_node >/dev/null || fail "no hidraw node for the board"
  run "extra-write-$device" write "$work/image.hex"
  [ "$status" = 0 ] || [ "$status" = 3 ] ||
    fail "write with an extra reply in its read-back: exit $status ($(tail -n 2 "$out/extra-write-$device.err"))"
  step "write, one reply too many in its read-back ($device): exit $status, no false difference"
  board_stop
done

step "short replies (uhid)"
board_start --uhid --short-replies --simulate="$work/pic.hex"
board_node >/dev/null || fail "no hidraw node for the board"
run short-status status
[ "$status" = 3 ] || fail "status with short replies: exit $status, not 3 ($(cat "$out/short-status.out"))"
board_stop
board_start --uhid --short-replies --simulate="$work/pic.hex" --jumper=programming
board_node >/dev/null || fail "no hidraw node for the board"
run short-read read -o "$work/short.hex"
[ "$status" = 3 ] || fail "read -o with short replies: exit $status, not 3"
[ ! -e "$work/short.hex" ] || fail "read -o with short replies wrote a file"
step "short replies: exit 3, $(tail -n 1 "$out/short-read.err")"
board_stop

step "a descriptor announcing short reports (uhid)"
board_start --uhid --short-descriptor
board_node >/dev/null || fail "no hidraw node for the board"
run short-descriptor status
[ "$status" = 3 ] || fail "status on 4-byte reports: exit $status, not 3"
grep -q "nothing was sent" "$out/short-descriptor.err" || fail "the message does not say nothing was sent"
step "exit 3: $(tail -n 1 "$out/short-descriptor.err")"
step "done"
