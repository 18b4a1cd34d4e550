#!/usr/bin/env bash
# One program of the suite at a time: a second one started on the same control file while
# the main menu runs says so and writes nothing, also after the menu has handed over to
# the next program, and starts normally once the first has ended.
source "$(dirname "$0")/lib.sh"

BIN=$TML_BIN_DIR
WORK=$E2E_TMP

# Two shells, each in a session of its own; a failure shows both.
fail() {
    local session
    for session in first second; do
        [ "$session" = "$E2E_SESSION" ] || E2E_SESSION=$session e2e_show_screen
    done
    e2e_fatal "$@"
}
snapshot() { (cd "$home" && ls -A --full-time && md5sum ./*) ; }

home=$WORK/suite
e2e_make_home "$home"

# The menu runs from a directory where its vehicle manager is another copy of tmenu: a
# program of the suite that adopts the lock it is handed.
stand_ins=$WORK/bin
mkdir "$stand_ins"
cp "$BIN/tmenu" "$stand_ins/tmenu"
cp "$BIN/tmenu" "$stand_ins/tvehmgr"

e2e_start_shell second
e2e_line "cd $home"
e2e_start_shell first
e2e_line "cd $home"

e2e_line "$stand_ins/tmenu; echo FIRST-RC=\$?"
e2e_wait_for '**  MAIN MENU  **'
snapshot >"$WORK/before"

# A second main menu, and a vehicle manager, while the first menu runs.
e2e_use second
e2e_line "$BIN/tmenu; echo SECOND-RC=\$?"
e2e_wait_for 'SECOND-RC=1'
e2e_screen_has 'only one may run at a time' || fail "the second menu did not say why it stopped"
if [ -x "$BIN/tvehmgr" ]; then
    e2e_line "clear; $BIN/tvehmgr; echo VEHMGR-RC=\$?"
    e2e_wait_for 'VEHMGR-RC=1'
    e2e_screen_has 'only one may run at a time' || fail "tvehmgr did not say why it stopped"
fi
snapshot >"$WORK/after"
diff "$WORK/before" "$WORK/after" >&2 || fail "a refused program changed the home"

# After the hand-over the lock travels with the next program.
e2e_use first
e2e_key F1
e2e_wait_command tvehmgr
e2e_wait_for '**  MAIN MENU  **'
e2e_use second
e2e_line "clear; $BIN/tmenu; echo THIRD-RC=\$?"
e2e_wait_for 'THIRD-RC=1'
e2e_screen_has 'only one may run at a time' || fail "the lock was lost in the hand-over"
snapshot >"$WORK/after"
diff "$WORK/before" "$WORK/after" >&2 || fail "a refused program changed the home"

# Once the first has ended, a new one starts.
e2e_use first
e2e_key F10
e2e_wait_for 'FIRST-RC=0'
e2e_use second
e2e_line "clear; $BIN/tmenu; echo FOURTH-RC=\$?"
e2e_wait_for '**  MAIN MENU  **'
e2e_key F10
e2e_wait_for 'FOURTH-RC=0'

e2e_finish
