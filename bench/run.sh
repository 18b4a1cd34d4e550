#!/usr/bin/env bash
# bench/run.sh [build directory]: builds the benchmarks (target `benchmarks`), then runs
# every benchmark executable <build>/bench/*_bench and every script bench/*_bench.sh (given
# the build directory, with TML_BIN_DIR, TML_BENCH_BIN_DIR and TML_SOURCE_DIR set).
# Extra arguments for the Google Benchmark executables may be given in BENCH_ARGS, e.g.
# BENCH_ARGS=--benchmark_min_time=0.1. Exits non-zero when any of them fails.
set -uo pipefail

SOURCE=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-$SOURCE/build}
if [ ! -f "$BUILD/build.ninja" ] && [ ! -f "$BUILD/Makefile" ]; then
    cmake -S "$SOURCE" -B "$BUILD" -G Ninja -DTML_BENCH=ON || exit 1
fi
BUILD=$(cd "$BUILD" && pwd)
cmake --build "$BUILD" --target benchmarks || exit 1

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
if [ ${#failed[@]} -gt 0 ]; then
    echo "bench/run.sh: failed: ${failed[*]}" >&2
    exit 1
fi
