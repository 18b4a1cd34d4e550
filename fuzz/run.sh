#!/usr/bin/env bash
# Builds every fuzz/<name>_fuzz.cpp as a libFuzzer target and runs each for a bounded time.
#
#   fuzz/run.sh [SECONDS] [NAME...]
#
# SECONDS is the running time of each target (default 20); NAMEs pick targets ("numbers"
# for fuzz/numbers_fuzz.cpp), all of them by default. A target names the lib/ sources it
# needs in comment lines of the form
#   // sources: numbers.cpp record_file.cpp
# A plain name is a file of one of lib's folders; a program's own source is named with its folder
# ("reports/report_common.cpp"). Targets are built with clang++ (FUZZ_CXX, default
# clang++-14 or clang++) and -fsanitize=fuzzer,address,undefined into FUZZ_BUILD (default
# build-fuzz in the source tree). Inputs that crash are kept there as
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

# The sources a target declares; only plain file names of lib/*.cpp, or of *.cpp in one of
# the program folders, are accepted, so a target's comment can never pull in a file from
# anywhere else.
program_folders="tmenu vehmgr fuel maint travel reportmenu reports setup launcher"
declared_sources() {
    local target="$1" line word words folder file
    while IFS= read -r line; do
        read -ra words <<<"${line#*sources:}"
        for word in "${words[@]}"; do
            if [[ "$word" =~ ^([a-z]+)/([A-Za-z0-9_]+\.cpp)$ ]]; then
                folder="${BASH_REMATCH[1]}"
                file="${BASH_REMATCH[2]}"
                if [[ " $program_folders " != *" $folder "* ]] || [[ ! -f "$root/$folder/$file" ]]; then
                    echo "fuzz/run.sh: $(basename "$target"): '$word' is not a source file of a program folder" >&2
                    return 1
                fi
                echo "$root/$folder/$file"
                continue
            fi
            # A plain name is a file of one of lib's folders (core, files, screen, program, exchange, service).
            file=""
            if [[ "$word" =~ ^[A-Za-z0-9_]+\.cpp$ ]]; then
                for folder in core files screen program exchange service; do
                    [[ -f "$root/lib/$folder/$word" ]] && file="$root/lib/$folder/$word"
                done
            fi
            if [[ -z "$file" ]]; then
                echo "fuzz/run.sh: $(basename "$target"): '$word' is not a source file in lib/" >&2
                return 1
            fi
            echo "$file"
        done
    done < <(grep -E '^[[:space:]]*//[[:space:]]*sources:' "$target" || true)
}

failed=()
for target in "${targets[@]}"; do
    file="$(basename "$target")"
    name="${file%_fuzz.cpp}"
    if ! sources="$(declared_sources "$target")"; then
        failed+=("$name (sources)")
        continue
    fi
    mapfile -t source_list <<<"$sources"
    [[ -z "${source_list[0]:-}" ]] && source_list=()
    # A program's source finds its own header beside it.
    folder_includes=()
    for source in "${source_list[@]}"; do
        [[ "$(dirname "$source")" != "$root/lib/"* ]] && folder_includes+=("-I$(dirname "$source")")
    done
    binary="$build/${name}_fuzz"
    echo "== building $name"
    if ! "$cxx" -std=c++20 -g -O1 -fno-omit-frame-pointer \
        -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
        -I"$root/lib" "${folder_includes[@]}" "$target" "${source_list[@]}" -o "$binary"; then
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
