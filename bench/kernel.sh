#!/usr/bin/env bash
# The board's exchanges on a real kernel, beside the simulated platform: one
# exchange and a whole-PIC read through the simulated platform, uhid and a USB
# gadget on dummy_hcd, measured in one VM run (tests/kernel/jobs/bench.sh), as
# ratios to the simulated platform. Needs the build (build/ or TAVLO_BUILD_DIR)
# and bash scripts/deps.sh --vm. Not part of bench/run.sh: it boots a VM.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tests/kernel/vm.sh bench >/dev/null
cat "${TAVLO_BUILD_DIR:-build}/vm/results/bench/bench.txt"
