#!/usr/bin/env bash
# The reliability part of CI:
#  1. the whole test suite built with AddressSanitizer and UndefinedBehaviorSanitizer in
#     build-asan and run there (the end-to-end tests, which drive the ordinary build's
#     programs in tmux, are left to the main test run);
#  2. every fuzz target (fuzz/*_fuzz.cpp) run for a bounded time.
#
#   tools/ci-reliability.sh [SECONDS]
#
# SECONDS is each fuzz target's running time (default 15). Fails on the first failing
# step.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-15}"
if ! [[ "$seconds" =~ ^[1-9][0-9]*$ ]]; then
    echo "tools/ci-reliability.sh: the fuzzing time must be a whole number of seconds, not '$seconds'" >&2
    exit 2
fi
jobs="$(nproc 2>/dev/null || echo 4)"
build="$root/build-asan"

# A sanitizer report ends the test that met it, with the stack of the fault.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:strict_string_checks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

echo "== sanitizer build in $build"
cmake -S "$root" -B "$build" -G Ninja -DTML_SANITIZE=ON -DTML_BENCH=OFF
ninja -C "$build"

echo "== test suite under the sanitizers"
ctest --test-dir "$build" -E '^e2e\.' --output-on-failure -j "$jobs"

echo "== fuzz targets, $seconds s each"
"$root/fuzz/run.sh" "$seconds"

echo "tools/ci-reliability.sh: passed"
