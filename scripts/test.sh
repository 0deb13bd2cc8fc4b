#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
# TAVLO_BUILD_DIR and TAVLO_CMAKE_ARGS choose another build (the sanitizer run uses them).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
dir="${TAVLO_BUILD_DIR:-build}"
# shellcheck disable=SC2086
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo ${TAVLO_CMAKE_ARGS:-} >/dev/null
cmake --build "$dir" -j"$(nproc)"
QT_QPA_PLATFORM=offscreen ctest --test-dir "$dir" --output-on-failure -j"$(nproc)"
