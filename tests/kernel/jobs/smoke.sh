#!/usr/bin/env bash
# The VM itself: the device nodes the other jobs need are there, and the
# command line built here runs on this kernel.
. tests/kernel/lib.sh

step "uhid, the dummy USB controller and configfs"
[ -c /dev/uhid ] || fail "no /dev/uhid"
[ -n "$(ls /sys/class/udc)" ] || fail "no UDC in /sys/class/udc"
[ -d /sys/kernel/config/usb_gadget ] || fail "no configfs gadget folder"
step "tavlo-cli list with no board"
[ -x "$cli" ] || fail "$cli is not built"
set +e
"$cli" list >"$TAVLO_RESULTS/list.txt" 2>&1
status=$?
set -e
cat "$TAVLO_RESULTS/list.txt"
# No board: list says so and ends normally, never by a signal.
[ "$status" -lt 126 ] || fail "tavlo-cli list ended with status $status"
step "the root is writable through the overlay"
touch /usr/local/tavlo-vm-write-test
step "done"
