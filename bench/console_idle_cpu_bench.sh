#!/usr/bin/env bash
# The console on a real terminal (tmux): a program that polls read_key as a menu does, with
# no key typed for 30 s, then one key (targets: under 0.05 % of one core, at most 5
# wake-ups a second), and the bytes sent for a full screen and then for one changed cell
# (target: under 40), under the TERM values the suite meets.
#
# Usage: bench/console_idle_cpu_bench.sh [build directory]
# (TML_BIN_DIR and TML_BENCH_BIN_DIR override <build>/bin and <build>/bench; IDLE_SECONDS
# the length of the idle run.) Adds its rows to TML_BENCH_SUMMARY when that is set.
set -euo pipefail

BUILD=${1:-build}
export TML_BIN_DIR=${TML_BIN_DIR:-$BUILD/bin}
PROBE=$(cd "${TML_BENCH_BIN_DIR:-$BUILD/bench}" && pwd)/console_idle_probe
IDLE_SECONDS=${IDLE_SECONDS:-30}
if [ ! -x "$PROBE" ]; then
    echo "console_idle_cpu_bench: $PROBE is not built" >&2
    exit 1
fi
E2E_NAME=console_idle_cpu_bench
source "$(dirname "$0")/../tests/e2e/lib.sh"
E2E_TIMEOUT=$((IDLE_SECONDS + 20))

value() { sed -n "s/^$1=//p" "$2"; }
verdict=0
row() {  # figure, measured, target, within (0/1)
    local shown=within
    [ "$4" = 1 ] || { shown=OVER; verdict=1; }
    printf '%-64s %-30s %-28s %s\n' "$1" "$2" "$3" "$shown"
    if [ -n "${TML_BENCH_SUMMARY:-}" ]; then
        printf '%s\t%s\t%s\t\t%s\n' "$1" "$2" "$3" "$shown" >>"$TML_BENCH_SUMMARY"
    fi
}
for term in tmux-256color screen xterm-256color linux; do
    out=$E2E_TMP/probe-$term
    seconds=0
    [ "$term" = tmux-256color ] && seconds=$IDLE_SECONDS
    e2e_start "probe-${term//./-}" "exec $PROBE $seconds $out" "$term"
    if [ "$seconds" != 0 ]; then
        # The probe waits in read_key until a key comes: this one, once the time is up.
        sleep "$IDLE_SECONDS"
        e2e_type q
    fi
    e2e_wait_until "the probe under $term finishes" test -s "$out"
    full=$(value full_screen_bytes "$out")
    cell=$(value one_cell_bytes "$out")
    within=0
    [ "$cell" -lt 40 ] && within=1
    row "bytes for one changed cell under $term (full screen $full)" "$cell bytes" "< 40" "$within"
    if [ "$seconds" != 0 ]; then
        cpu=$(value idle_cpu_seconds "$out")
        wall=$(value idle_seconds "$out")
        wakeups=$(value wakeups "$out")
        percent=$(awk -v c="$cpu" -v w="$wall" 'BEGIN { printf "%.4f", 100 * c / w }')
        rate=$(awk -v n="$wakeups" -v w="$wall" 'BEGIN { printf "%.2f", n / w }')
        within=0
        awk -v p="$percent" -v r="$rate" 'BEGIN { exit !(p < 0.05 && r <= 5) }' && within=1
        row "read_key polling with no key, $(awk -v w="$wall" 'BEGIN { printf "%.0f", w }') s ($term)" \
            "$percent % CPU, $rate wake-ups/s" "< 0.05 %, <= 5 wake-ups/s" "$within"
    fi
done
if [ "$verdict" -ne 0 ]; then
    echo "console_idle_cpu_bench: a figure is over its target" >&2
fi
exit "$verdict"
