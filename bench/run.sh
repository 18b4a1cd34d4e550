#!/usr/bin/env bash
# bench/run.sh [build directory]: builds the benchmarks (target `benchmarks`), then runs
# every benchmark executable <build>/bench/*_bench and every script bench/*_bench.sh (given
# the build directory, with TML_BIN_DIR, TML_BENCH_BIN_DIR and TML_SOURCE_DIR set).
# Extra arguments for the Google Benchmark executables may be given in BENCH_ARGS, e.g.
# BENCH_ARGS=--benchmark_min_time=0.1.
#
# Each of them judges its own figures against their targets and adds a row per figure to
# the summary (TML_BENCH_SUMMARY, <build>/bench/summary.tsv): figure, measured, target,
# baseline, verdict. The summary is printed at the end; the run exits non-zero when a
# figure is over its target or a benchmark failed.
set -uo pipefail

SOURCE=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-$SOURCE/build}
if [ ! -f "$BUILD/build.ninja" ] && [ ! -f "$BUILD/Makefile" ]; then
    cmake -S "$SOURCE" -B "$BUILD" -G Ninja -DTML_BENCH=ON || exit 1
fi
BUILD=$(cd "$BUILD" && pwd)
cmake --build "$BUILD" --target benchmarks || exit 1

export TML_BENCH_SUMMARY="$BUILD/bench/summary.tsv"
: >"$TML_BENCH_SUMMARY"

failed=()
for exe in "$BUILD"/bench/*_bench; do
    [ -x "$exe" ] || continue
    echo "=== $(basename "$exe")"
    # shellcheck disable=SC2086
    "$exe" ${BENCH_ARGS:-} || failed+=("$(basename "$exe")")
done
for script in "$SOURCE"/bench/*_bench.sh; do
    [ -f "$script" ] || continue
    echo "=== $(basename "$script")"
    TML_BIN_DIR="$BUILD/bin" TML_BENCH_BIN_DIR="$BUILD/bench" TML_SOURCE_DIR="$SOURCE" \
        bash "$script" "$BUILD" || failed+=("$(basename "$script")")
done

echo
echo "=== summary ($(nproc 2>/dev/null || echo '?') cores, load $(cut -d' ' -f1-3 /proc/loadavg 2>/dev/null))"
awk -F'\t' 'BEGIN { printf "%-66s %-32s %-28s %-24s %s\n", "figure", "measured", "target", "baseline", "verdict" }
            { printf "%-66s %-32s %-28s %-24s %s\n", $1, $2, $3, $4, $5 }' "$TML_BENCH_SUMMARY"
over=$(awk -F'\t' '$5 != "within"' "$TML_BENCH_SUMMARY" | wc -l)
if [ "$over" -gt 0 ]; then
    echo "bench/run.sh: $over figure(s) over target" >&2
fi
if [ ${#failed[@]} -gt 0 ]; then
    echo "bench/run.sh: failed: ${failed[*]}" >&2
fi
[ "$over" -eq 0 ] && [ ${#failed[@]} -eq 0 ]
