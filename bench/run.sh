#!/usr/bin/env bash
# Builds in Release and runs every benchmark, then prints one table with the
# figures and their ratios: exchange cost, Write PIC against the USB floor, the
# search while the board is absent, HEX reading beside srec_cat and Python's
# intelhex on the same generated file, start-up, and the cost of a log line.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh --bench
dir=build-bench
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DTAVLO_BENCH=ON -DTAVLO_TESTS=OFF >/dev/null
cmake --build "$dir" -j"$(nproc)" --target bench_transport bench_write_pic bench_log startup_probe hexread hexgen \
  bench_cli tavlo-cli bench_memory_window
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$dir/bench/bench_transport" --benchmark_min_time=1 --benchmark_format=json >"$work/transport.json"
QT_QPA_PLATFORM=offscreen "$dir/bench/bench_write_pic" --benchmark_min_time=2 \
  --benchmark_format=json >"$work/write_pic.json"
QT_QPA_PLATFORM=offscreen "$dir/bench/bench_log" --benchmark_min_time=2 \
  --benchmark_format=json >"$work/log.json"

"$dir/bench/bench_cli" --benchmark_min_time=1 --benchmark_format=json >"$work/cli.json"
cc -O2 -o "$work/bare_write" bench/bare_write.c

# About 20 MB of 16-byte records. Beyond 128 KiB the file needs extended address
# records, which every contender reads.
"$dir/tools/hexgen" -n 3650000 -r 16 -s 1 -e -o "$work/big.hex"

/usr/bin/python3 bench/report.py "$work" "$dir"

# The memory window, each step against a frame (16 ms).
QT_QPA_PLATFORM=offscreen "$dir/bench/bench_memory_window" --benchmark_min_time=1
