#!/usr/bin/env bash
# Installs the Debian 12 packages tavlo needs to build, test and run. Idempotent:
# installs only what is missing. Needs root, or a user who may use sudo.
#   deps.sh           build, run and test (g++ brings its own sanitizer runtimes)
#   deps.sh --fuzz    also clang and its runtimes, for the libFuzzer targets
#   deps.sh --bench   also Google Benchmark and the side-by-side contenders
#   deps.sh --lint    also clang-format, for the style check of .ci/run
#   deps.sh --package also build-essential and debhelper for the Debian packages, and the validators,
#                     lintian and hardening-check for the packaging check
#   deps.sh --cache   also ccache, which .ci/run puts in front of every compiler
#   deps.sh --windows also mingw-w64 (the -posix thread model) and Wine, for
#                     scripts/windows.sh: tavlo-cli.exe cross-built and tested here
#   deps.sh --vm      also QEMU, Debian's kernel and busybox-static, for tests/kernel/vm.sh:
#                     the programs on a real kernel's HID and USB stacks in a virtual machine
set -euo pipefail

packages=(cmake g++ make pkg-config qt6-base-dev qt6-translations-l10n libxcb1-dev libgtest-dev libgmock-dev
  libcli11-dev nlohmann-json3-dev jq cmark)
case "${1:-}" in
  "" | --tests) ;;  # the tests need nothing more than the build (jq: the README's script)
  --fuzz) packages+=(clang libclang-rt-14-dev) ;;
  --lint) packages+=(clang-format) ;;
  --cache) packages+=(ccache) ;;
  --bench) packages+=(libbenchmark-dev srecord python3-intelhex) ;;
  # scripts/package.sh and tests/package/check_install.sh
  --package) packages+=(build-essential debhelper dpkg-dev desktop-file-utils appstream lintian devscripts file man-db pkg-config) ;;
  # googletest: its sources (/usr/src/googletest), built for Windows
  # nsis and zip: the installer and the zips; xz-utils: a Qt tarball; xvfb, xdotool,
  # imagemagick and fonts-wine: tavlo.exe driven and seen under Wine
  --windows) packages+=(g++-mingw-w64-x86-64-posix wine wine64 googletest nsis zip xz-utils
    xvfb xdotool imagemagick fonts-wine) ;;
  # cpio and xz-utils make the VM's initramfs and unpack its kernel; udev applies the
  # packaged rule in the VM; Xvfb and ImageMagick show and photograph the window there
  --vm) packages+=(qemu-system-x86 linux-image-amd64 busybox-static cpio xz-utils udev
    xvfb xdotool imagemagick) ;;
  *) echo "deps.sh: unknown option '$1' (use --fuzz, --lint, --cache, --bench, --package, --windows or --vm)" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null 2>&1; then
      echo "deps.sh: these packages are missing: ${missing[*]}" >&2
      echo "deps.sh: run this script as root (for instance: su -c 'bash scripts/deps.sh${1:+ $1}')," >&2
      echo "         or install sudo and allow your user to use it." >&2
      exit 1
    fi
    SUDO="sudo"
  fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
