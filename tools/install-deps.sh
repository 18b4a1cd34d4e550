#!/usr/bin/env bash
# Checks the build and test dependencies; installs the missing ones from Debian's packages
# when run as root, otherwise names the packages to install.
set -euo pipefail

missing=()
need() { # package, test command
    local pkg=$1; shift
    if ! "$@" >/dev/null 2>&1; then missing+=("$pkg"); fi
}
need cmake command -v cmake
need ninja-build command -v ninja
need g++ command -v g++
need make command -v make
need tmux command -v tmux
need libncurses-dev test -e /usr/include/ncursesw/curses.h -o -e /usr/include/curses.h
need libgtest-dev test -e /usr/include/gtest/gtest.h
need libgmock-dev test -e /usr/include/gmock/gmock.h
need libbenchmark-dev test -e /usr/include/benchmark/benchmark.h
# tml's --json output is built with nlohmann's JSON library.
need nlohmann-json3-dev test -e /usr/include/nlohmann/json.hpp
# make deb builds the Debian package the Debian way and checks it with lintian; the
# completion test sources the completion file as bash-completion loads it.
need debhelper command -v dh
need lintian command -v lintian
need bash-completion test -e /usr/share/bash-completion/bash_completion
need man-db command -v man
# A test pipes tml stats --json into python3 -m json.tool, as a script would read it.
need python3 command -v python3
# The tests check that tml chart's SVG is well-formed and renders.
need libxml2-utils command -v xmllint
need librsvg2-bin command -v rsvg-convert
# make bench counts an import's flushes with strace and takes a command's peak memory from
# GNU time (which, unlike a fork of the harness, adds nothing of its own to the figure).
need strace command -v strace
need time test -x /usr/bin/time
# make test-dates runs the tests with the clock moved to other days.
need faketime command -v faketime
# The fuzzing step of CI (fuzz/run.sh) builds libFuzzer targets with clang.
if [ -n "${TML_WITH_FUZZ:-}" ]; then
    need clang-14 command -v clang++-14
    need libclang-rt-14-dev bash -c 'ls /usr/lib/llvm-14/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a'
fi

if [ ${#missing[@]} -eq 0 ]; then exit 0; fi
if [ "$(id -u)" -eq 0 ] && command -v apt-get >/dev/null; then
    echo "Installing: ${missing[*]}"
    apt-get update -q
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}"
else
    echo "Missing build dependencies. Install them with:" >&2
    echo "  sudo apt-get install ${missing[*]}" >&2
    exit 1
fi
