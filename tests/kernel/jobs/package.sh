#!/usr/bin/env bash
# The Debian packages as a workshop installs them: dpkg -i into the VM's root,
# udev running with the packaged rule, a user at the seat and one who is not.
# The seat's user opens the board, however the kernel attached it (a uhid
# device, a USB device); the other user is refused with the udev advice.
# Needs the packages in dist/ (bash scripts/package.sh).
. tests/kernel/lib.sh

shopt -s nullglob
debs=(dist/tavlo_*.deb dist/tavlo-cli_*.deb)
[ "${#debs[@]}" = 2 ] || fail "dist/ must hold one tavlo and one tavlo-cli package (bash scripts/package.sh)"

step "two users; the seat's active user is the first (no logind: its seat file)"
useradd --no-create-home --uid 2001 --user-group atelier
useradd --no-create-home --uid 2002 --user-group visiteur
mkdir -p /run/systemd/seats
printf 'ACTIVE=c1\nACTIVE_UID=2001\nACTIVE_SESSION=c1\n' >/run/systemd/seats/seat0

step "udev running, without the board's rule"
rm -f /lib/udev/rules.d/70-kotar.rules /etc/udev/rules.d/70-kotar.rules
/lib/systemd/systemd-udevd --daemon
udevadm settle

# tavlo-cli status as USER; its output in TAVLO_RESULTS/NAME.txt; sets $status.
status_as() {
  local user=$1 name=$2
  set +e
  setpriv --reuid="$user" --regid="$user" --init-groups --reset-env \
    "$3" status >"$TAVLO_RESULTS/$name.txt" 2>&1
  status=$?
  set -e
  sed 's/^/    /' "$TAVLO_RESULTS/$name.txt"
}

expect_open() {
  status_as atelier "$1-seat" "$2"
  [ "$status" = 0 ] || fail "$1: the seat's user got status $status"
}

expect_refused() {
  status_as visiteur "$1-other" "$2"
  [ "$status" = 2 ] || fail "$1: the other user got status $status, not 2"
  grep -q "Permission denied" "$TAVLO_RESULTS/$1-other.txt" || fail "$1: no 'Permission denied'"
  grep -q "udev rule" "$TAVLO_RESULTS/$1-other.txt" || fail "$1: no advice about the udev rule"
}

step "a uhid board plugged in before the packages"
board_start --uhid --serial=VM-PKG-1
node=$(board_node) || fail "no hidraw node for the uhid board"
udevadm settle
ls -l "$node"
status_as atelier uhid-before "$cli"
[ "$status" = 2 ] || fail "without the rule the seat's user should be refused, got status $status"

step "dpkg -i ${debs[*]}"
# The manual pages' index is not what is tested, and rebuilding it over the
# shared root takes minutes; nor is the disk's flushing.
rm -f /var/lib/man-db/auto-update
dpkg --force-unsafe-io -i "${debs[@]}" >"$TAVLO_RESULTS/dpkg.txt" 2>&1 || {
  cat "$TAVLO_RESULTS/dpkg.txt"
  fail "dpkg -i failed"
}
[ -f /lib/udev/rules.d/70-kotar.rules ] || fail "the package holds no udev rule"
step "installed"
udevadm settle

step "uhid: the installation applied the rule to the board already there"
udevadm info --query=property "$node" | grep -E '^(TAGS|CURRENT_TAGS)=' || true
expect_open uhid /usr/bin/tavlo-cli
expect_refused uhid /usr/bin/tavlo-cli
board_stop
udevadm settle

step "USB gadget on dummy_hcd: plugged in with the rule in place"
board_start --gadget --serial=VM-PKG-2
node=$(board_node) || fail "no hidraw node for the USB board"
udevadm settle
ls -l "$node"
expect_open gadget /usr/bin/tavlo-cli
expect_refused gadget /usr/bin/tavlo-cli
board_stop

step "done"
