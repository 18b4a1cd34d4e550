#!/usr/bin/env bash
# Builds every fuzz/<name>_fuzz.cpp as a libFuzzer target and runs each for a bounded time.
#
#   fuzz/run.sh [SECONDS] [NAME...]
#
# SECONDS is the running time of each target (default 20); NAMEs pick targets ("numbers"
# for fuzz/numbers_fuzz.cpp), all of them by default. A target links the libraries its
# `// links:` line names (fuzz/CMakeLists.txt). Targets and the libraries are built by CMake
# with clang++ (FUZZ_CXX, default clang++-14 or clang++) and
# -fsanitize=fuzzer,address,undefined into FUZZ_BUILD (default build-fuzz in the source tree). Inputs that crash are kept there as
# artifacts/<name>-crash-...; the script fails when any target fails to build or finds a
# crash, a leak, a hang or undefined behaviour.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(dirname "$here")"
seconds="${1:-20}"
if [[ $# -gt 0 ]]; then shift; fi
if ! [[ "$seconds" =~ ^[1-9][0-9]*$ ]]; then
    echo "fuzz/run.sh: the running time must be a whole number of seconds, not '$seconds'" >&2
    exit 2
fi

if [[ -n "${FUZZ_CXX:-}" ]]; then
    cxx="$FUZZ_CXX"
elif command -v clang++-14 >/dev/null; then
    cxx=clang++-14
else
    cxx=clang++
fi
build="${FUZZ_BUILD:-$root/build-fuzz}"
mkdir -p "$build/artifacts"

targets=()
if [[ $# -gt 0 ]]; then
    for name in "$@"; do
        if ! [[ "$name" =~ ^[a-z0-9_]+$ ]] || [[ ! -f "$here/${name}_fuzz.cpp" ]]; then
            echo "fuzz/run.sh: no fuzz target '$name' (fuzz/${name}_fuzz.cpp)" >&2
            exit 2
        fi
        targets+=("$here/${name}_fuzz.cpp")
    done
else
    shopt -s nullglob
    targets=("$here"/*_fuzz.cpp)
    shopt -u nullglob
fi
if [[ ${#targets[@]} -eq 0 ]]; then
    echo "fuzz/run.sh: no fuzz/*_fuzz.cpp to run" >&2
    exit 2
fi

echo "== configuring the fuzz build in $build"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER="$cxx" -DTML_FUZZ=ON -DTML_TESTS=OFF \
    -DTML_BENCH=OFF -DCMAKE_BUILD_TYPE=None -DCMAKE_CXX_FLAGS="-g -O1" >/dev/null

failed=()
for target in "${targets[@]}"; do
    file="$(basename "$target")"
    name="${file%_fuzz.cpp}"
    binary="$build/bin/${name}_fuzz"
    echo "== building $name"
    if ! cmake --build "$build" --target "${name}_fuzz"; then
        failed+=("$name (build)")
        continue
    fi
    corpus="$build/corpus/$name"
    mkdir -p "$corpus"
    seeds=()
    [[ -d "$here/corpus/$name" ]] && seeds=("$here/corpus/$name")
    echo "== running $name for $seconds s"
    if ! (cd "$build" && UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        "$binary" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$build/artifacts/$name-" \
        "$corpus" "${seeds[@]}"); then
        failed+=("$name")
    fi
done

if [[ ${#failed[@]} -gt 0 ]]; then
    echo "fuzz/run.sh: failed: ${failed[*]}" >&2
    exit 1
fi
echo "fuzz/run.sh: all ${#targets[@]} target(s) ran clean"
