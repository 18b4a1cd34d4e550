#!/usr/bin/env bash
# The main menu's hand-overs on the real terminal. A copy of tmenu runs from a directory of
# stand-in programs, so that each function key is seen to replace the menu by its sibling
# executable, in the home, without arguments, with the lock passed on, and the terminal
# settings are as they were once the suite is left; a program missing there is "File not
# found". Keys without an action beep. Then the real programs, as far as they are built:
# F1 to the vehicle manager and its F10 back to the menu.
source "$(dirname "$0")/lib.sh"

BIN=$TML_BIN_DIR
WORK=$E2E_TMP

# A home with drive C in it; tmenu makes TML.CTL itself.
home=$WORK/suite
e2e_make_home "$home"

# The stand-ins are copies of tmenu under the names of the programs it starts: each is a
# program of the suite that takes the terminal and the lock over, so the test sees what
# process runs, from where, with which arguments and descriptors, and that F10 then leaves
# the terminal as it was found.
stand_ins=$WORK/bin
mkdir "$stand_ins"
for program in tmenu tvehmgr tmaint tlmenu; do cp "$BIN/tmenu" "$stand_ins/$program"; done

e2e_start_shell main
e2e_line "cd $home && stty -g > $WORK/stty.before"
n=0
for case in "F1 tvehmgr" "F3 tmaint" "F4 tlmenu"; do
    read -r fkey program <<<"$case"
    n=$((n + 1))
    e2e_line "clear; $stand_ins/tmenu; rc=\$?; stty -g > $WORK/stty.after; echo RC-$n=\$rc"
    e2e_wait_for '**  MAIN MENU  **'
    pid=$(e2e_pane_program_pid)
    [ "$(readlink "/proc/$pid/exe")" = "$stand_ins/tmenu" ] || e2e_fatal "no menu process under the shell"
    e2e_key "$fkey"
    e2e_wait_command "$program"
    # The same process, replaced: no child was left waiting behind it.
    [ "$(readlink "/proc/$pid/exe")" = "$stand_ins/$program" ] || e2e_fatal "$fkey: process $pid is $(readlink "/proc/$pid/exe")"
    [ "$(readlink "/proc/$pid/cwd")" = "$home" ] || e2e_fatal "$fkey: $program runs in $(readlink "/proc/$pid/cwd")"
    [ "$(tr '\0' ' ' <"/proc/$pid/cmdline")" = "$stand_ins/$program " ] \
        || e2e_fatal "$fkey: $program was started as: $(tr '\0' ' ' <"/proc/$pid/cmdline")"
    ls -l "/proc/$pid/fd" | grep -qF "$home/TML.CTL" || e2e_fatal "$fkey: $program holds no descriptor of TML.CTL"
    e2e_wait_for '**  MAIN MENU  **'
    e2e_key F10
    e2e_wait_for "RC-$n=0"
    cmp -s "$WORK/stty.before" "$WORK/stty.after" || e2e_fatal "$fkey: the terminal settings changed"
done

# F2's program is missing from the stand-ins' directory.
e2e_line "clear; $stand_ins/tmenu; rc=\$?; stty -g > $WORK/stty.after; echo RC-F2=\$rc"
e2e_wait_for '**  MAIN MENU  **'
e2e_key F2
e2e_wait_for 'RC-F2=1'
e2e_screen_matches '^File not found at address [0-9A-F]{4}:[0-9A-F]{4}$' || e2e_fatal "F2: no File not found line"
cmp -s "$WORK/stty.before" "$WORK/stty.after" || e2e_fatal "the terminal settings changed after File not found"

# Any other function key beeps and the menu stays; ordinary keys do nothing.
e2e_count_bells
e2e_line "clear; $BIN/tmenu; echo RC-KEYS=\$?"
e2e_wait_for '**  MAIN MENU  **'
e2e_key F7
e2e_wait_bells 1
e2e_key x
e2e_key Enter
e2e_key S-F2
e2e_wait_bells 2
e2e_screen_has '**  MAIN MENU  **' || e2e_fatal "a key without an action left the menu"
e2e_key F10
e2e_wait_for 'RC-KEYS=0'
[ "$(e2e_bells)" = 2 ] || e2e_fatal "$(e2e_bells) beeps for two keys without an action"

# The real programs, where they have been built.
if [ -x "$BIN/tvehmgr" ]; then
    e2e_line "clear; $BIN/tmenu; echo RC-REAL=\$?"
    e2e_wait_for '**  MAIN MENU  **'
    e2e_key F1
    e2e_wait_command tvehmgr
    e2e_wait_for 'F1 = SELECT VEHICLE FOR USE'
    e2e_key F10
    e2e_wait_for '**  MAIN MENU  **'
    e2e_key F10
    e2e_wait_for 'RC-REAL=0'
    e2e_line "stty -g > $WORK/stty.after; echo SAVED-2"
    e2e_wait_for SAVED-2
    cmp -s "$WORK/stty.before" "$WORK/stty.after" || e2e_fatal "the terminal settings changed after the round trip"
else
    echo "SKIP: tvehmgr is not built; the round trip to the vehicle manager was not tried"
fi

e2e_finish
