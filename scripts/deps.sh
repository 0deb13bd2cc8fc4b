#!/usr/bin/env bash
# Installs the Debian 12 packages tavlo needs to build, test and run. Idempotent:
# installs only what is missing. Run as root (or through sudo).
set -euo pipefail

packages=(cmake g++ make qt6-base-dev libgtest-dev libgmock-dev libcli11-dev)
case "${1:-}" in
  --tests) packages+=(clang libclang-rt-14-dev) ;;          # fuzzers and sanitizers
  --bench) packages+=(libbenchmark-dev srecord python3-intelhex) ;;
  # tests/package/check_install.sh: validators, the .deb and lintian
  --package) packages+=(desktop-file-utils appstream lintian dpkg-dev fakeroot file man-db pkg-config) ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
