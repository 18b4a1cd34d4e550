#!/usr/bin/env bash
# Installing the suite: `cmake --install` and `make install PREFIX=...` put exactly the eight
# programs and the manual page of tml under the prefix, and nothing a user has no use for
# (test tools, libraries, headers). The installed tml then runs from any directory, by its
# full path, through PATH and through a symbolic link, and the programs it starts are the
# installed siblings, not the ones of the build tree.
set -euo pipefail

BIN=${TML_BIN_DIR:?TML_BIN_DIR names the directory of the built programs}
SRC=${TML_SOURCE_DIR:?TML_SOURCE_DIR names the source tree}
BUILD=$(cd "$BIN/.." && pwd)
SOCKET=tml-e2e-install-$$
WORK=$(mktemp -d /tmp/tml-e2e-install-XXXXXX)

tm() { tmux -L "$SOCKET" "$@"; }
cleanup() {
    tm kill-server 2>/dev/null || true
    rm -rf "$WORK" 2>/dev/null || { sleep 0.5; rm -rf "$WORK" || true; }
}
trap cleanup EXIT
screen() { tm capture-pane -p -J -t main 2>/dev/null | sed "s/ *$//"; }
fail() {
    echo "FAIL: $*" >&2
    if tm has-session -t main 2>/dev/null; then
        echo "--- the pane:" >&2
        screen >&2 || true
    fi
    exit 1
}
type_line() { tm send-keys -t main -l "$1"; tm send-keys -t main Enter; }
key() { tm send-keys -t main "$1"; sleep 0.1; }
wait_for() {
    local i
    for i in $(seq 200); do
        screen | grep -qF -- "$1" && return 0
        sleep 0.05
    done
    fail "the pane never showed: $1"
}
pane_child_exe() {
    local pid
    pid=$(ps -o pid= --ppid "$(tm display -p -t main '#{pane_pid}')" | tr -d ' ' | head -1)
    [ -n "$pid" ] && readlink "/proc/$pid/exe"
}

programs="tlgtm tlmenu tmaint tmenu tml tsetup tfuel tvehmgr"
sorted_programs=$(tr ' ' '\n' <<<"$programs" | sort | tr '\n' ' ')
for program in $programs; do
    [ -x "$BIN/$program" ] || fail "$program is not built in $BIN (build everything before this test)"
done

# What lies under a prefix after an install, one relative path a line.
installed_files() { (cd "$1" && find . \( -type f -o -type l \) | sed 's|^\./||' | sort); }
expected_files() {
    for program in $programs; do echo "bin/$program"; done
    echo "share/man/man1/tml.1"
}
check_prefix() {  # prefix, how it was installed
    local prefix=$1 how=$2 got want program
    got=$(installed_files "$prefix")
    want=$(expected_files | sort)
    [ "$got" = "$want" ] || fail "$how installed:
$got
instead of:
$want"
    for program in $programs; do
        [ -x "$prefix/bin/$program" ] || fail "$how: bin/$program is not executable"
        cmp -s "$prefix/bin/$program" "$BIN/$program" || fail "$how: bin/$program differs from the built one"
    done
    cmp -s "$prefix/share/man/man1/tml.1" "$SRC/launcher/tml.1" || fail "$how: the manual page differs from launcher/tml.1"
    # The page is found by name under the prefix and renders without a warning.
    [ "$(man -M "$prefix/share/man" -w tml 2>/dev/null)" = "$prefix/share/man/man1/tml.1" ] \
        || fail "$how: man -M $prefix/share/man does not find tml"
    local warnings
    warnings=$(groff -man -Tascii -ww -z "$prefix/share/man/man1/tml.1" 2>&1) || fail "$how: groff failed"
    [ -z "$warnings" ] || fail "$how: the manual page has warnings: $warnings"
    MANWIDTH=80 man -l "$prefix/share/man/man1/tml.1" 2>/dev/null | grep -qE '^ +tml \[--home DIR\]' \
        || fail "$how: the rendered manual page has no synopsis"
}

# ---- cmake --install ----
cmake_prefix=$WORK/cmake-prefix
cmake --install "$BUILD" --prefix "$cmake_prefix" >"$WORK/cmake.log" 2>&1 \
    || { cat "$WORK/cmake.log" >&2; fail "cmake --install failed"; }
check_prefix "$cmake_prefix" "cmake --install"

# ---- make install PREFIX=... ----
# `-o all` takes the build as it stands (it is what the test run has just built) instead of
# building again while other tests are running the programs; the install recipe is run as
# a user runs it.
make_prefix=$WORK/make-prefix
make -C "$SRC" -o all install BUILD="$BUILD" PREFIX="$make_prefix" >"$WORK/make.log" 2>&1 \
    || { cat "$WORK/make.log" >&2; fail "make install failed"; }
check_prefix "$make_prefix" "make install PREFIX=$make_prefix"
# DESTDIR stages a package: the files go under it, with the prefix inside.
DESTDIR=$WORK/stage cmake --install "$BUILD" --prefix /usr/local >"$WORK/stage.log" 2>&1 \
    || { cat "$WORK/stage.log" >&2; fail "cmake --install with DESTDIR failed"; }
check_prefix "$WORK/stage/usr/local" "cmake --install with DESTDIR"

# ---- the installed tml from other directories ----
prefix=$cmake_prefix
mkdir -p "$WORK/user/bin" "$WORK/elsewhere"
ln -s "$prefix/bin/tml" "$WORK/user/bin/tml"
tm -f /dev/null new-session -d -s main -x 80 -y 25 \
    "env -i HOME=$WORK/user HISTFILE= PATH=/usr/bin:/bin TERM=tmux-256color LC_ALL=C.UTF-8 ESCDELAY=50 PS1='$ ' bash --norc --noprofile"
tm set -g status off

# The full path, from a directory that is neither the home nor the prefix.
home=$WORK/home
type_line "cd $WORK/elsewhere && $prefix/bin/tml --home $home; echo FULL-EXIT=\$?"
wait_for '**  MAIN MENU  **'
[ "$(pane_child_exe)" = "$prefix/bin/tmenu" ] || fail "the menu runs from $(pane_child_exe)"
[ "$(ls -A "$home" | sort | tr '\n' ' ')" = "TDRIVE.CTL TML.CFG TML.CTL " ] \
    || fail "the home holds: $(ls -A "$home" | tr '\n' ' ')"
[ -z "$(ls -A "$WORK/elsewhere")" ] || fail "the suite wrote into the directory it was started from"
# A hand-over goes to the installed sibling.
key F1
wait_for 'F1 = SELECT VEHICLE FOR USE'
[ "$(pane_child_exe)" = "$prefix/bin/tvehmgr" ] || fail "F1 started $(pane_child_exe)"
key F10
wait_for '**  MAIN MENU  **'
key F10
wait_for 'FULL-EXIT=0'

# By name through PATH, where PATH holds only a symbolic link to the installed tml.
type_line "clear; cd / && PATH=$WORK/user/bin:\$PATH tml --home $home; echo PATH-EXIT=\$?"
wait_for '**  MAIN MENU  **'
[ "$(pane_child_exe)" = "$prefix/bin/tmenu" ] || fail "through the link the menu runs from $(pane_child_exe)"
key F4
wait_for '**  REPORT MENU  **'
[ "$(pane_child_exe)" = "$prefix/bin/tlmenu" ] || fail "F4 started $(pane_child_exe)"
key S-F3
wait_for '**  MAIN MENU  **'
key F10
wait_for 'PATH-EXIT=0'

# The default home of a user who never named one.
type_line "clear; cd $WORK/elsewhere && $prefix/bin/tml; echo DEFAULT-EXIT=\$?"
wait_for '**  MAIN MENU  **'
key F10
wait_for 'DEFAULT-EXIT=0'
[ -f "$WORK/user/.local/share/tml/TML.CTL" ] || fail "the default home was not made under HOME"
[ -z "$(ls -A "$WORK/elsewhere")" ] || fail "the suite wrote into the directory it was started from"

echo "PASS install"
