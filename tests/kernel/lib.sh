# Sourced by the jobs of tests/kernel/jobs/ (see vm.sh for what a job is given).
#   step TEXT              prints TEXT with the time since the job began
#   fail TEXT              prints TEXT as a failure and ends the job with status 1
#   board_start ARGS...    starts tools/virtual-board ARGS in the background, waits
#                          for its "ready" line; BOARD_PID is its process, its
#                          output goes to TAVLO_RESULTS/board-N.log
#   board_stop             stops the board (SIGTERM) and waits for its tear-down
#   wait_for PATH [SECS]   waits until PATH exists (5 s by default)
#   board_node [SECS]      waits for the board's hidraw node (its HID ids are
#                          03eb:201d, by any bus) and prints its path (10 s)
set -euo pipefail

job_t0=$(cut -d' ' -f1 /proc/uptime)
job_failed=""
step() { printf '%s [%6.2fs] %s\n' "${TAVLO_JOB:-job}" "$(awk -v a="$job_t0" '{ print $1 - a }' /proc/uptime)" "$*"; }
fail() {
  step "FAILED: $*"
  exit 1
}

cli="$TAVLO_BUILD_DIR/cli/tavlo-cli"
virtual_board="$TAVLO_BUILD_DIR/tools/virtual-board/virtual-board"
board_count=0
BOARD_PID=""

board_start() {
  board_count=$((board_count + 1))
  local log="$TAVLO_RESULTS/board-$board_count.log" fifo
  fifo=$(mktemp -u /tmp/board.XXXXXX)
  mkfifo "$fifo"
  "$virtual_board" "$@" >"$fifo" 2>"$log" &
  BOARD_PID=$!
  local line=""
  # The first line on standard output is "ready" once the device node exists.
  exec 9<"$fifo"
  rm -f "$fifo"
  if ! read -r -t 20 line <&9 || [ "$line" != ready ]; then
    cat "$log" >&2
    fail "the virtual board ($*) did not become ready"
  fi
  # The rest of its output goes on into the log.
  cat <&9 >>"$log" &
  exec 9<&-
}

board_stop() {
  [ -n "$BOARD_PID" ] || return 0
  kill -TERM "$BOARD_PID" 2>/dev/null || true
  wait "$BOARD_PID" 2>/dev/null || true
  BOARD_PID=""
}

wait_for() {
  local path=$1 tenths=$((${2:-5} * 10))
  while [ ! -e "$path" ] && [ "$tenths" -gt 0 ]; do
    sleep 0.1
    tenths=$((tenths - 1))
  done
  [ -e "$path" ]
}

board_node() {
  local tenths=$((${1:-10} * 10)) dev
  while [ "$tenths" -gt 0 ]; do
    for dev in /sys/class/hidraw/hidraw*; do
      [ -e "$dev" ] || continue
      case $(cat "$dev/device/modalias" 2>/dev/null) in
        hid:b*g*v000003EBp0000201D)
          if [ -c "/dev/${dev##*/}" ]; then
            echo "/dev/${dev##*/}"
            return 0
          fi
          ;;
      esac
    done
    sleep 0.1
    tenths=$((tenths - 1))
  done
  return 1
}
