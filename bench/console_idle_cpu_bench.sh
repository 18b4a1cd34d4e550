#!/usr/bin/env bash
# The console on a real terminal (tmux): CPU used by a program that polls read_key for 10 s
# with no key typed (target: under 0.5 % of one core), and the bytes sent for a full screen
# and then for one changed cell (target: under 40), under the TERM values the suite meets.
#
# Usage: bench/console_idle_cpu_bench.sh [build directory]
# (TML_BIN_DIR and TML_BENCH_BIN_DIR override <build>/bin and <build>/bench; IDLE_SECONDS
# the length of the idle run.)
set -euo pipefail

BUILD=${1:-build}
export TML_BIN_DIR=${TML_BIN_DIR:-$BUILD/bin}
PROBE=$(cd "${TML_BENCH_BIN_DIR:-$BUILD/bench}" && pwd)/console_idle_probe
IDLE_SECONDS=${IDLE_SECONDS:-10}
if [ ! -x "$PROBE" ]; then
    echo "console_idle_cpu_bench: $PROBE is not built" >&2
    exit 1
fi
E2E_NAME=console_idle_cpu_bench
source "$(dirname "$0")/../tests/e2e/lib.sh"
E2E_TIMEOUT=$((IDLE_SECONDS + 20))

value() { sed -n "s/^$1=//p" "$2"; }
verdict=0
for term in tmux-256color screen xterm-256color linux; do
    out=$E2E_TMP/probe-$term
    seconds=0
    [ "$term" = tmux-256color ] && seconds=$IDLE_SECONDS
    e2e_start "probe-${term//./-}" "exec $PROBE $seconds $out" "$term"
    e2e_wait_until "the probe under $term finishes" test -s "$out"
    full=$(value full_screen_bytes "$out")
    cell=$(value one_cell_bytes "$out")
    printf '%-16s full screen %6s bytes, one changed cell %3s bytes (target < 40)\n' "$term" "$full" "$cell"
    [ "$cell" -lt 40 ] || verdict=1
    if [ "$seconds" != 0 ]; then
        cpu=$(value idle_cpu_seconds "$out")
        wall=$(value idle_seconds "$out")
        polls=$(value polls "$out")
        percent=$(awk -v c="$cpu" -v w="$wall" 'BEGIN { printf "%.3f", 100 * c / w }')
        printf '%-16s idle read_key polling: %s s CPU in %s s, %s polls (%s ms each), %s %% of one core (target < 0.5 %%)\n' \
            "$term" "$cpu" "$wall" "$polls" "$(awk -v w="$wall" -v p="$polls" 'BEGIN { printf "%.1f", 1000 * w / p }')" "$percent"
        awk -v p="$percent" 'BEGIN { exit !(p < 0.5) }' || verdict=1
    fi
done
if [ "$verdict" -ne 0 ]; then
    echo "console_idle_cpu_bench: a figure is over its target" >&2
fi
exit "$verdict"
