#!/usr/bin/env bash
# Installs what is missing, builds, and starts tavlo against the simulated board.
# Any arguments replace --simulate (run with a real board: scripts/run.sh --board).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVLO_TESTS=OFF >/dev/null
cmake --build build --target tavlo -j"$(nproc)"
if [ "${1:-}" = "--board" ]; then
  exec ./build/tavlo
fi
exec ./build/tavlo --simulate
