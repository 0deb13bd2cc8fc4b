#!/usr/bin/env bash
# Figures, not a test (bench/kernel.sh runs it): one exchange and a whole-PIC
# read through the simulated platform, through uhid and hidraw, and through a
# USB gadget on dummy_hcd with usbhid, all in this one VM so that the ratios
# compare like with like. An exchange is the time from a report written to its
# reply read, as tavlo-cli --trace stamps them (the median and the mean over a
# whole read's exchanges); a read is the wall time of `tavlo-cli --yes read -o` (best of 3).
. tests/kernel/lib.sh

table=$TAVLO_RESULTS/bench.txt
cp samples/demo.hex /tmp/pic.hex

# Microseconds from each '>' to the '<' after it, in a trace on stdin: the
# median and the mean.
exchange_times() {
  awk '$2 == ">" { sent = $1 } $2 == "<" && sent != "" { print $1 - sent; sent = "" }' |
    sort -n | awk '{ v[NR] = $1; sum += $1 } END { printf "%d %d\n", v[int((NR + 1) / 2)], sum / NR }'
}

# The best wall time in ms of three whole reads, with ARGS before the command.
best_read() {
  local best="" t0 t1 ms
  for _ in 1 2 3; do
    t0=$(date +%s%N)
    "$cli" "$@" --yes read -o /tmp/read.hex >/dev/null 2>&1 || fail "read -o ($*)"
    t1=$(date +%s%N)
    ms=$(((t1 - t0) / 1000000))
    if [ -z "$best" ] || [ "$ms" -lt "$best" ]; then best=$ms; fi
  done
  echo "$best"
}

measure() {
  local name=$1
  shift
  local exchange read
  exchange=$("$cli" "$@" --trace --yes read -o /tmp/read.hex 2>&1 >/dev/null | exchange_times)
  read=$(best_read "$@")
  echo "$name $exchange $read" >>/tmp/figures
}

rm -f /tmp/figures
step "the simulated platform"
measure simulated --simulate=/tmp/pic.hex
step "uhid"
board_start --uhid --jumper=programming --simulate=/tmp/pic.hex
board_node >/dev/null || fail "no hidraw node for the uhid board"
measure uhid
board_stop
step "USB gadget on dummy_hcd"
board_start --gadget --jumper=programming --simulate=/tmp/pic.hex
board_node >/dev/null || fail "no hidraw node for the USB board"
measure gadget
board_stop

awk 'NR == 1 { e0 = $2; m0 = $3; r0 = $4 }
  { printf "%-10s  exchange: median %6d us (x%5.1f), mean %6d us (x%5.1f)   whole-PIC read %6d ms (x%4.1f)\n",
      $1, $2, $2 / (e0 ? e0 : 1), $3, $3 / (m0 ? m0 : 1), $4, $4 / (r0 ? r0 : 1) }' \
  /tmp/figures | tee "$table"
step "done"
