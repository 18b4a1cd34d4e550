#!/usr/bin/env bash
# Installing the suite: `cmake --install` and `make install PREFIX=...` put exactly the
# programs of the suite and the manual page of tml under the prefix, and nothing a user
# has no use for (test tools, libraries, headers). The installed tml then runs from any directory, by its
# full path, through PATH and through a symbolic link, and the programs it starts are the
# installed siblings, not the ones of the build tree.
source "$(dirname "$0")/lib.sh"

BIN=$TML_BIN_DIR
SRC=$TML_SOURCE_DIR
BUILD=$(cd "$BIN/.." && pwd)
WORK=$E2E_TMP

# The program the shell in the pane is running.
pane_child_exe() { readlink "/proc/$(e2e_pane_program_pid)/exe"; }

programs="tlgtm tlmenu tmaint tmenu tml tremind tsetup tfuel tvehmgr tident tinsure tloan ttires ttravel"
for program in $programs; do
    [ -x "$BIN/$program" ] || e2e_fatal "$program is not built in $BIN (build everything before this test)"
done

# What lies under a prefix after an install, one relative path a line.
installed_files() { (cd "$1" && find . \( -type f -o -type l \) | sed 's|^\./||' | sort); }
expected_files() {
    for program in $programs; do echo "bin/$program"; echo "share/man/man1/$program.1"; done
    echo "share/bash-completion/completions/tml"
}
check_prefix() {  # prefix, how it was installed[, "stripped" when the programs were stripped]
    local prefix=$1 how=$2 stripped=${3:-} got want program built warnings
    got=$(installed_files "$prefix")
    want=$(expected_files | sort)
    [ "$got" = "$want" ] || e2e_fatal "$how installed:
$got
instead of:
$want"
    for program in $programs; do
        [ -x "$prefix/bin/$program" ] || e2e_fatal "$how: bin/$program is not executable"
        built=$BIN/$program
        if [ -n "$stripped" ]; then
            file -b "$prefix/bin/$program" | grep -q ', stripped' \
                || e2e_fatal "$how: bin/$program is not stripped: $(file -b "$prefix/bin/$program")"
            built=$WORK/stripped-$program
            strip -o "$built" "$BIN/$program"
        fi
        cmp -s "$prefix/bin/$program" "$built" || e2e_fatal "$how: bin/$program differs from the built one"
    done
    cmp -s "$prefix/share/man/man1/tml.1" "$SRC/launcher/tml.1" || e2e_fatal "$how: the manual page differs from launcher/tml.1"
    cmp -s "$prefix/share/bash-completion/completions/tml" "$SRC/launcher/completion/tml" \
        || e2e_fatal "$how: the bash completion differs from launcher/completion/tml"
    # Every installed program has its page, and each renders without a warning.
    for program in $programs; do
        [ "$program" = tml ] && continue
        cmp -s "$prefix/share/man/man1/$program.1" "$SRC/launcher/man/$program.1" \
            || e2e_fatal "$how: the page of $program differs from launcher/man/$program.1"
        warnings=$(groff -man -Tascii -ww -z "$prefix/share/man/man1/$program.1" 2>&1) \
            || e2e_fatal "$how: groff failed on $program.1"
        [ -z "$warnings" ] || e2e_fatal "$how: the page of $program has warnings: $warnings"
    done
    # The page is found by name under the prefix and renders without a warning.
    [ "$(man -M "$prefix/share/man" -w tml 2>/dev/null)" = "$prefix/share/man/man1/tml.1" ] \
        || e2e_fatal "$how: man -M $prefix/share/man does not find tml"
    # As the README says: plain `man tml` finds it once PREFIX/bin is on PATH.
    [ "$(env -u MANPATH PATH="$prefix/bin:/usr/bin:/bin" man -w tml 2>/dev/null)" = "$prefix/share/man/man1/tml.1" ] \
        || e2e_fatal "$how: man tml does not find the page with $prefix/bin on PATH"
    local warnings
    warnings=$(groff -man -Tascii -ww -z "$prefix/share/man/man1/tml.1" 2>&1) || e2e_fatal "$how: groff failed"
    [ -z "$warnings" ] || e2e_fatal "$how: the manual page has warnings: $warnings"
    MANWIDTH=80 man -l "$prefix/share/man/man1/tml.1" 2>/dev/null | grep -qE '^ +tml \[--home DIR\]' \
        || e2e_fatal "$how: the rendered manual page has no synopsis"
}

# ---- cmake --install ----
cmake_prefix=$WORK/cmake-prefix
cmake --install "$BUILD" --prefix "$cmake_prefix" >"$WORK/cmake.log" 2>&1 \
    || { cat "$WORK/cmake.log" >&2; e2e_fatal "cmake --install failed"; }
check_prefix "$cmake_prefix" "cmake --install"

# ---- make install PREFIX=... ----
# `-o install-build` takes the build as it stands (it is what the test run has just built)
# instead of making the optimised build while other tests are running the programs; the
# install recipe is run as a user runs it, and strips what it installs.
make_prefix=$WORK/make-prefix
make -C "$SRC" -o install-build install INSTALL_BUILD="$BUILD" PREFIX="$make_prefix" >"$WORK/make.log" 2>&1 \
    || { cat "$WORK/make.log" >&2; e2e_fatal "make install failed"; }
check_prefix "$make_prefix" "make install PREFIX=$make_prefix" stripped
# DESTDIR stages a package: the files go under it, with the prefix inside.
DESTDIR=$WORK/stage cmake --install "$BUILD" --prefix /usr/local >"$WORK/stage.log" 2>&1 \
    || { cat "$WORK/stage.log" >&2; e2e_fatal "cmake --install with DESTDIR failed"; }
check_prefix "$WORK/stage/usr/local" "cmake --install with DESTDIR"

# ---- the installed tml from other directories ----
prefix=$cmake_prefix
user=$WORK/user
mkdir -p "$user/bin" "$WORK/elsewhere"
ln -s "$prefix/bin/tml" "$user/bin/tml"
e2e_start_shell main "$user"

# The full path, from a directory that is neither the home nor the prefix.
home=$WORK/home
e2e_line "cd $WORK/elsewhere && $prefix/bin/tml --home $home; echo FULL-EXIT=\$?"
e2e_wait_for '**  MAIN MENU  **'
[ "$(pane_child_exe)" = "$prefix/bin/tmenu" ] || e2e_fatal "the menu runs from $(pane_child_exe)"
[ "$(ls -A "$home" | sort | tr '\n' ' ')" = "TDRIVE.CTL TML.CFG TML.CTL " ] \
    || e2e_fatal "the home holds: $(ls -A "$home" | tr '\n' ' ')"
[ -z "$(ls -A "$WORK/elsewhere")" ] || e2e_fatal "the suite wrote into the directory it was started from"
# A hand-over goes to the installed sibling.
e2e_key F1
e2e_wait_for 'F1 = SELECT VEHICLE FOR USE'
[ "$(pane_child_exe)" = "$prefix/bin/tvehmgr" ] || e2e_fatal "F1 started $(pane_child_exe)"
e2e_key F10
e2e_wait_for '**  MAIN MENU  **'
e2e_key F10
e2e_wait_for 'FULL-EXIT=0'

# By name through PATH, where PATH holds only a symbolic link to the installed tml.
e2e_line "clear; cd / && PATH=$user/bin:\$PATH tml --home $home; echo PATH-EXIT=\$?"
e2e_wait_for '**  MAIN MENU  **'
[ "$(pane_child_exe)" = "$prefix/bin/tmenu" ] || e2e_fatal "through the link the menu runs from $(pane_child_exe)"
e2e_key F4
e2e_wait_for '**  REPORT MENU  **'
[ "$(pane_child_exe)" = "$prefix/bin/tlmenu" ] || e2e_fatal "F4 started $(pane_child_exe)"
e2e_key S-F3
e2e_wait_for '**  MAIN MENU  **'
e2e_key F10
e2e_wait_for 'PATH-EXIT=0'

# The default home of a user who never named one.
e2e_line "clear; cd $WORK/elsewhere && $prefix/bin/tml; echo DEFAULT-EXIT=\$?"
e2e_wait_for '**  MAIN MENU  **'
e2e_key F10
e2e_wait_for 'DEFAULT-EXIT=0'
[ -f "$user/.local/share/tml/TML.CTL" ] || e2e_fatal "the default home was not made under HOME"
[ -z "$(ls -A "$WORK/elsewhere")" ] || e2e_fatal "the suite wrote into the directory it was started from"

e2e_finish
