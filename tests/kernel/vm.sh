#!/usr/bin/env bash
# Runs one job of tests/kernel/jobs/ inside a virtual machine: Debian's own
# kernel under QEMU, with this machine's root file system as the VM's root, so
# that the programs built here meet a real kernel's uhid, hidraw, USB and udev.
#
#   tests/kernel/vm.sh JOB        runs tests/kernel/jobs/JOB.sh, exits with its status
#
# How the VM is made (nothing is downloaded; everything made goes in
# BUILD/vm/):
# - the kernel is /boot/vmlinuz-* (the newest, or TAVLO_VM_KERNEL=VERSION),
#   unpacked to its ELF vmlinux so that QEMU starts it at its PVH entry and the
#   slow decompressor never runs under emulation;
# - an initramfs made at each run (one per job, so that two jobs may run side
#   by side) from busybox-static and the modules needed to mount the root
#   (virtio, 9p, overlay) of that same kernel;
# - the root is / shared read-only over 9p under a tmpfs overlay: a job may
#   write anywhere (install a .deb, add a udev rule), and the writes vanish
#   with the VM;
# - the job's results folder is shared writable, at the same path as here;
# - no network (-nic none), console on the serial port (this terminal).
# Software emulation by default (1 vCPU); TAVLO_VM_ACCEL=kvm uses KVM where the
# host allows it. TAVLO_VM_TIMEOUT (seconds, 900 by default) ends a VM that
# hangs, and says so. TAVLO_VM_MEMORY sets its memory in MiB (2048).
#
# The job interface. A job is tests/kernel/jobs/JOB.sh, run by bash as root in
# the VM, with the repository as its working folder and these variables set:
#   TAVLO_REPO         the repository (absolute; read-only underneath, the
#                      overlay takes writes)
#   TAVLO_BUILD_DIR    the build folder (absolute; TAVLO_BUILD_DIR here, build/
#                      by default): tavlo, cli/tavlo-cli, tools/virtual-board/
#   TAVLO_RESULTS      a folder kept after the VM ends: BUILD/vm/results/JOB/
#                      (emptied before each run); logs, screenshots, figures
#   TAVLO_JOB          the job's name
#   TAVLO_WIN_BUILD_DIR  only when set here: the Windows build (absolute)
# Before the job starts: /proc, /sys, /dev, /dev/pts, /run, /tmp mounted
# fresh; configfs on /sys/kernel/config; the modules uhid, hid-generic,
# usbhid, dummy_hcd, libcomposite and usb_f_hid loaded (dummy_hcd's UDC is
# there; hidraw is built in). No udev runs unless the job starts it.
# tests/kernel/lib.sh gives jobs `step` (a step named with the time since the
# job began), `fail`, and helpers to start and stop the virtual board.
# The VM's console (kernel and job) is also kept in TAVLO_RESULTS/console.log,
# the kernel's log in TAVLO_RESULTS/dmesg.txt.
set -euo pipefail
cd "$(dirname "$0")/../.."
repo=$PWD

job="${1:-}"
if [ -z "$job" ] || [ ! -f "tests/kernel/jobs/$job.sh" ]; then
  echo "usage: tests/kernel/vm.sh JOB   (one of: $(cd tests/kernel/jobs && ls -- *.sh | sed 's/\.sh$//' | tr '\n' ' '))" >&2
  exit 2
fi

build="${TAVLO_BUILD_DIR:-build}"
mkdir -p "$build"
build=$(cd "$build" && pwd)
vm="$build/vm"
mkdir -p "$vm"

t0=$(date +%s.%N)
say() { printf 'vm.sh [%6.1fs] %s\n' "$(awk -v a="$t0" -v b="$(date +%s.%N)" 'BEGIN { print b - a }')" "$*"; }

for tool in qemu-system-x86_64 cpio; do
  command -v "$tool" >/dev/null || { echo "vm.sh: $tool is missing (bash scripts/deps.sh --vm)" >&2; exit 2; }
done
[ -x /bin/busybox ] || { echo "vm.sh: busybox is missing (bash scripts/deps.sh --vm)" >&2; exit 2; }

# The kernel: the newest one installed unless named.
if [ -n "${TAVLO_VM_KERNEL:-}" ]; then
  kver=$TAVLO_VM_KERNEL
else
  kver=$(find /boot -maxdepth 1 -name 'vmlinuz-*' -printf '%f\n' | sed 's/^vmlinuz-//' | sort -V | tail -n 1)
fi
vmlinuz=/boot/vmlinuz-$kver
mods=/lib/modules/$kver
[ -n "$kver" ] && [ -r "$vmlinuz" ] && [ -d "$mods" ] ||
  { echo "vm.sh: no readable kernel with its modules in /boot (bash scripts/deps.sh --vm)" >&2; exit 2; }

# The ELF image inside the compressed bzImage: find each compressor's magic
# bytes, unpack from there, keep the first result that is an ELF file.
vmlinux="$vm/vmlinux-$kver"
if [ ! -s "$vmlinux" ] || [ "$vmlinuz" -nt "$vmlinux" ]; then
  say "unpacking $vmlinuz"
  unpacked=""
  for kind in xz zstd gzip; do
    case $kind in
      xz) magic='\xfd\x37\x7a\x58\x5a\x00' unpack="xz -dqc" ;;
      zstd) magic='\x28\xb5\x2f\xfd' unpack="zstd -dqc" ;;
      gzip) magic='\x1f\x8b\x08' unpack="gzip -dqc" ;;
    esac
    command -v "${unpack%% *}" >/dev/null || continue
    for offset in $(LC_ALL=C grep -aboP "$magic" "$vmlinuz" | cut -d: -f1); do
      tail -c "+$((offset + 1))" "$vmlinuz" | $unpack >"$vmlinux.part" 2>/dev/null || true
      if [ "$(head -c 4 "$vmlinux.part" | od -An -tx1 | tr -d ' \n')" = 7f454c46 ]; then
        unpacked=yes
        break 2
      fi
    done
  done
  [ -n "$unpacked" ] || { rm -f "$vmlinux.part"; echo "vm.sh: no ELF kernel found inside $vmlinuz" >&2; exit 2; }
  mv "$vmlinux.part" "$vmlinux"
fi

# The initramfs: busybox, the modules that mount the root (each after the
# modules it depends on, from modules.dep) and the first program.
say "making the initramfs"
initramfs="$vm/initramfs-$kver-$job.cpio.gz"
tree="$vm/initramfs-$job"
rm -rf "$tree"
mkdir -p "$tree"/{bin,dev,proc,sys,lower,upper,newroot,results,lib/modules}
cp /bin/busybox "$tree/bin/busybox"
declare -A have=()
order=()
add_module() {
  local name=$1 line path dep
  line=$(grep -E "(^|/)$name\.ko(\.[a-z]+)?:" "$mods/modules.dep" | head -n 1) || true
  [ -n "$line" ] || return 0 # built in
  path=${line%%:*}
  [ -z "${have[$path]:-}" ] || return 0
  have[$path]=1
  for dep in ${line#*:}; do
    dep=${dep##*/}
    add_module "${dep%%.ko*}"
  done
  order+=("$path")
}
for m in virtio_pci 9pnet_virtio 9p overlay; do add_module "$m"; done
for path in "${order[@]}"; do
  case $path in
    *.ko) cp "$mods/$path" "$tree/lib/modules/" ;;
    *.ko.xz) xz -dc "$mods/$path" >"$tree/lib/modules/$(basename "${path%.xz}")" ;;
    *.ko.zst) zstd -dqc "$mods/$path" >"$tree/lib/modules/$(basename "${path%.zst}")" ;;
    *) echo "vm.sh: cannot unpack module $path" >&2; exit 2 ;;
  esac
  basename "${path%.ko*}.ko" >>"$tree/lib/modules/order"
done
cat >"$tree/init" <<'EOF'
#!/bin/busybox sh
/bin/busybox --install -s /bin
mount -t proc proc /proc
mount -t sysfs sys /sys
mount -t devtmpfs dev /dev
for m in $(cat /lib/modules/order); do insmod "/lib/modules/$m" || echo "init: insmod $m failed"; done
fail() { echo "init: $*"; echo o >/proc/sysrq-trigger; sleep 10; }
mount -t 9p -o trans=virtio,version=9p2000.L,ro,cache=loose,msize=512000 tavlo-root /lower || fail "no root"
mount -t tmpfs -o mode=0755 upper /upper
mkdir /upper/data /upper/work
mount -t overlay -o lowerdir=/lower,upperdir=/upper/data,workdir=/upper/work root /newroot || fail "no overlay"
mount -t 9p -o trans=virtio,version=9p2000.L,cache=none,msize=512000 tavlo-results /results || fail "no results share"
set -a
. /results/job.env
set +a
mkdir -p "/newroot$TAVLO_RESULTS"
mount --move /results "/newroot$TAVLO_RESULTS"
umount /proc /sys
umount /dev 2>/dev/null
exec switch_root /newroot /bin/bash "$TAVLO_REPO/tests/kernel/guest.sh"
EOF
chmod +x "$tree/init"
(cd "$tree" && find . | LC_ALL=C sort | cpio -o -H newc --quiet -R 0:0) | gzip -1 >"$initramfs"
rm -rf "$tree"

# The job's results folder, and what the VM reads from it.
results="$vm/results/$job"
rm -rf "$results"
mkdir -p "$results"
cat >"$results/job.env" <<EOF
TAVLO_JOB='$job'
TAVLO_REPO='$repo'
TAVLO_BUILD_DIR='$build'
TAVLO_RESULTS='$results'
EOF
# The Windows build, for the Wine job, when it is not build-win64/.
if [ -n "${TAVLO_WIN_BUILD_DIR:-}" ]; then
  echo "TAVLO_WIN_BUILD_DIR='$(cd "$TAVLO_WIN_BUILD_DIR" && pwd)'" >>"$results/job.env"
fi

accel=(-accel tcg -cpu max,-smap)
if [ "${TAVLO_VM_ACCEL:-}" = kvm ]; then
  accel=(-accel kvm -cpu host)
fi
timeout_s=${TAVLO_VM_TIMEOUT:-900}

say "starting the VM (kernel $kver, job $job, time-out ${timeout_s}s)"
set +e
timeout --foreground -k 10 "$timeout_s" \
  qemu-system-x86_64 -M pc "${accel[@]}" -smp 1 -m "${TAVLO_VM_MEMORY:-2048}" \
  -nodefaults -no-user-config -display none -vga none -serial stdio -monitor none -no-reboot \
  -nic none \
  -kernel "$vmlinux" -initrd "$initramfs" \
  -append "console=ttyS0 quiet loglevel=3 panic=-1 8250.nr_uarts=1 tsc=reliable no_timer_check" \
  -virtfs local,path=/,mount_tag=tavlo-root,security_model=none,readonly=on,multidevs=remap \
  -virtfs "local,path=$results,mount_tag=tavlo-results,security_model=none,multidevs=remap" \
  </dev/null 2>&1 | tee "$results/console.log"
qemu=${PIPESTATUS[0]}
set -e

if [ "$qemu" = 124 ] || [ "$qemu" = 137 ]; then
  say "the VM did not finish within ${timeout_s}s: ended (TAVLO_VM_TIMEOUT sets the limit)"
  exit 124
fi
if [ ! -f "$results/status" ]; then
  say "the VM stopped without the job's status (QEMU exit $qemu); see $results/console.log"
  exit 1
fi
status=$(cat "$results/status")
say "job $job ended with status $status; results in $results"
exit "$status"
