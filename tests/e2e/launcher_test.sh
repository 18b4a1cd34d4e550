#!/usr/bin/env bash
# tml, the command a user types: its options, the first start that makes a home with exactly
# the drive file, the configuration and the control file, a second start that changes none
# of them, the default home, and the terminal as it was found once the suite is left.
source "$(dirname "$0")/lib.sh"
# A refused command line must make no home: with HOME the test's own and no XDG_DATA_HOME,
# $HOME/.local is where one would appear.
unset XDG_DATA_HOME

BIN=$TML_BIN_DIR
WORK=$E2E_TMP

# ---- options, outside tmux ----
out=$("$BIN/tml" --help) || e2e_fatal "--help exited $?"
grep -qF 'Usage: tml [--home DIR]' <<<"$out" || e2e_fatal "--help: $out"
grep -qF -- '--version' <<<"$out" || e2e_fatal "--help does not name --version"
out=$("$BIN/tml" --version) || e2e_fatal "--version exited $?"
grep -qE '^tml \(Tarnwick Motor Ledger\) [0-9]+\.[0-9]+' <<<"$out" || e2e_fatal "--version: $out"
for bad in --bogus -x extra "--home"; do
    rc=0
    "$BIN/tml" $bad >"$WORK/out" 2>"$WORK/err" || rc=$?
    [ "$rc" = 2 ] || e2e_fatal "tml $bad exited $rc, not 2"
    [ ! -s "$WORK/out" ] || e2e_fatal "tml $bad wrote to stdout"
    grep -qF "Try 'tml --help'." "$WORK/err" || e2e_fatal "tml $bad did not point to the help: $(cat "$WORK/err")"
    ! grep -qF 'Usage: tml' "$WORK/err" || e2e_fatal "tml $bad printed the whole help on stderr"
done
# A word that is no command: named, with the way to the help, as the commands refuse theirs.
rc=0
"$BIN/tml" bogus >"$WORK/out" 2>"$WORK/err" || rc=$?
[ "$rc" = 2 ] || e2e_fatal "tml bogus exited $rc, not 2"
[ "$(cat "$WORK/err")" = "tml: unknown command 'bogus'
Try 'tml --help'." ] || e2e_fatal "tml bogus said: $(cat "$WORK/err")"
[ ! -s "$WORK/out" ] || e2e_fatal "tml bogus wrote to stdout"
[ ! -e "$HOME/.local" ] || e2e_fatal "a refused command line made a home"

# ---- first start in an empty directory ----
e2e_start_shell main
home=$WORK/empty
mkdir "$home"
e2e_line "stty -g > $WORK/stty.before; $BIN/tml --home $home; rc=\$?; stty -g > $WORK/stty.after; echo TML-EXIT=\$rc"
e2e_wait_for '**  MAIN MENU  **'
e2e_wait_for 'NO VEHICLE SELECTED'
e2e_screen_matches 'DRIVE: +C' || e2e_fatal "the status line does not show drive C"
[ "$(ls -A "$home" | sort | tr '\n' ' ')" = "TDRIVE.CTL TML.CFG TML.CTL " ] \
    || e2e_fatal "the home holds: $(ls -A "$home" | tr '\n' ' ')"
expected_drive="0100202043$(e2e_zeros_hex 123)"
[ "$(e2e_file_hex "$home/TDRIVE.CTL")" = "$expected_drive" ] || e2e_fatal "TDRIVE.CTL is $(e2e_file_hex "$home/TDRIVE.CTL")"
[ "$(stat -c %s "$home/TML.CTL")" = 5888 ] || e2e_fatal "TML.CTL is not 23 records of 256 bytes"
grep -qx 'C = \.' "$home/TML.CFG" || e2e_fatal "TML.CFG maps no drive C"
grep -qx 'printer = PRINTER.TXT' "$home/TML.CFG" || e2e_fatal "TML.CFG names no printer"
grep -qx '# printer = | lpr' "$home/TML.CFG" || e2e_fatal "TML.CFG has no printer command example"
e2e_key F10
e2e_wait_for 'TML-EXIT=0'
cmp -s "$WORK/stty.before" "$WORK/stty.after" || e2e_fatal "the terminal settings changed: $(cat "$WORK/stty.before") -> $(cat "$WORK/stty.after")"

# ---- a second start changes nothing ----
(cd "$home" && md5sum TDRIVE.CTL TML.CFG TML.CTL) >"$WORK/sums"
e2e_line "clear; $BIN/tml --home $home; echo SECOND-EXIT=\$?"
e2e_wait_for '**  MAIN MENU  **'
e2e_key F10
e2e_wait_for 'SECOND-EXIT=0'
(cd "$home" && md5sum -c --quiet "$WORK/sums") || e2e_fatal "a second start changed the home"
[ "$(ls -A "$home" | wc -l)" = 3 ] || e2e_fatal "a second start added files"

# ---- the default home ----
e2e_line "clear; $BIN/tml; echo DEFAULT-EXIT=\$?"
e2e_wait_for '**  MAIN MENU  **'
e2e_key F10
e2e_wait_for 'DEFAULT-EXIT=0'
default=$HOME/.local/share/tml
[ "$(ls -A "$default" | sort | tr '\n' ' ')" = "TDRIVE.CTL TML.CFG TML.CTL " ] \
    || e2e_fatal "the default home holds: $(ls -A "$default" 2>&1 | tr '\n' ' ')"
e2e_line "clear; XDG_DATA_HOME=$WORK/xdg $BIN/tml; echo XDG-EXIT=\$?"
e2e_wait_for '**  MAIN MENU  **'
e2e_key F10
e2e_wait_for 'XDG-EXIT=0'
[ -f "$WORK/xdg/tml/TML.CTL" ] || e2e_fatal "XDG_DATA_HOME was not followed"

e2e_finish
