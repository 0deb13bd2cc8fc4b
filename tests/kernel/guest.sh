#!/bin/bash
# The first program on the VM's real root (see vm.sh): mounts what a system
# needs, loads the HID and USB gadget modules, runs the job, keeps its status in
# the results folder and powers the VM off. Runs as process 1: it must never
# exit, or the kernel panics before the status is written.
export PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin
export HOME=/root LANG=C.UTF-8 TERM=dumb TMPDIR=/tmp

power_off() {
  sync
  echo o >/proc/sysrq-trigger
  sleep 30
}
trap power_off EXIT

mount -t proc proc /proc
mount -t sysfs sys /sys
mount -t devtmpfs dev /dev
mkdir -p /dev/pts /dev/shm
ln -s /proc/self/fd /dev/fd
ln -s fd/0 /dev/stdin
ln -s fd/1 /dev/stdout
ln -s fd/2 /dev/stderr
mount -t devpts -o gid=5,mode=620,ptmxmode=666 devpts /dev/pts
mount -t tmpfs -o mode=1777 shm /dev/shm
mount -t tmpfs -o mode=0755 run /run
mount -t tmpfs -o mode=1777 tmp /tmp
hostname tavlo-vm

printf 'vm: booted in %ss (kernel %s)\n' "$(cut -d' ' -f1 /proc/uptime)" "$(uname -r)"
modprobe -a configfs uhid hid-generic usbhid dummy_hcd libcomposite usb_f_hid || echo "vm: a module did not load"
mount -t configfs configfs /sys/kernel/config
printf 'vm: modules loaded at %ss\n' "$(cut -d' ' -f1 /proc/uptime)"

cd "$TAVLO_REPO" || exit
export TAVLO_JOB TAVLO_REPO TAVLO_BUILD_DIR TAVLO_RESULTS
[ -z "${TAVLO_WIN_BUILD_DIR:-}" ] || export TAVLO_WIN_BUILD_DIR
printf 'vm: job %s\n' "$TAVLO_JOB"
bash "tests/kernel/jobs/$TAVLO_JOB.sh" </dev/null
status=$?
dmesg >"$TAVLO_RESULTS/dmesg.txt" 2>&1
printf 'vm: job %s ended with status %s at %ss\n' "$TAVLO_JOB" "$status" "$(cut -d' ' -f1 /proc/uptime)"
echo "$status" >"$TAVLO_RESULTS/status"
