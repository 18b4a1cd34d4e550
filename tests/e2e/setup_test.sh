#!/usr/bin/env bash
# The drive setup on the real terminal: a lower-case letter and F1 refused with the message,
# the capital written as 01 00 20 20 43 with the rest of the record kept, one beep for each
# refused key and one for the letter; an empty drive file made one whole record; no drive
# file at all is "File not found" and nothing is created; the terminal settings are as they
# were afterwards.
source "$(dirname "$0")/lib.sh"

BIN=$TML_BIN_DIR
WORK=$E2E_TMP

# Bytes 5-127 of a drive file carry a pattern, so that a rewrite that loses them shows.
patterned_drive_file() {
    printf '\001\000\040\040D'
    local i
    for i in $(seq 5 127); do printf "\\$(printf %03o $(((i * 7 + 3) % 256)))"; done
}

e2e_start_shell main
e2e_count_bells
e2e_line "stty -g > $WORK/stty.before"

# ---- refusal, then the capital letter ----
mkdir "$WORK/kept"
patterned_drive_file >"$WORK/kept/TDRIVE.CTL"
original=$(e2e_file_hex "$WORK/kept/TDRIVE.CTL")
[ ${#original} = 256 ] || e2e_fatal "the drive file fixture is not 128 bytes"
e2e_line "clear; cd $WORK/kept && $BIN/tsetup; rc=\$?; stty -g > $WORK/stty.after; echo RC=\$rc"
e2e_wait_for 'ENTER THE DRIVE:'
[ "$(e2e_row_trimmed 1)" = 'TDRIVE  .CTL' ] || e2e_fatal "row 1 is not the listing of TDRIVE.CTL"
e2e_key c
e2e_wait_for '* INVALID CHARACTER - VALID CHARACTERS ARE:  A - Z (CAPS) *'
e2e_wait_bells 1
[ "$(e2e_file_hex "$WORK/kept/TDRIVE.CTL")" = "$original" ] || e2e_fatal "a refused key changed the drive file"
e2e_key F1
e2e_wait_bells 2
grep -qx '    ENTER THE DRIVE: .' <<<"$(e2e_row_trimmed 18)" || e2e_fatal "F1 changed the prompt row"
e2e_key C
e2e_wait_for 'RC=0'
e2e_wait_bells 3
sleep 0.3
[ "$(e2e_bells)" = 3 ] || e2e_fatal "$(e2e_bells) beeps for two refused keys and the accepted letter"
[ "$(e2e_file_hex "$WORK/kept/TDRIVE.CTL")" = "0100202043${original:10}" ] \
    || e2e_fatal "TDRIVE.CTL is $(e2e_file_hex "$WORK/kept/TDRIVE.CTL")"
cmp -s "$WORK/stty.before" "$WORK/stty.after" || e2e_fatal "the terminal settings changed"

# ---- an empty drive file ----
mkdir "$WORK/empty-file"
: >"$WORK/empty-file/TDRIVE.CTL"
e2e_line "clear; cd $WORK/empty-file && $BIN/tsetup; echo RC=\$?"
e2e_wait_for 'ENTER THE DRIVE:'
e2e_key Q
e2e_wait_for 'RC=0'
[ "$(e2e_file_hex "$WORK/empty-file/TDRIVE.CTL")" = "0100202051$(e2e_zeros_hex 123)" ] \
    || e2e_fatal "the empty drive file became $(e2e_file_hex "$WORK/empty-file/TDRIVE.CTL")"

# ---- no drive file ----
mkdir "$WORK/none"
e2e_line "clear; cd $WORK/none && $BIN/tsetup; rc=\$?; stty -g > $WORK/stty.after; echo RC=\$rc"
e2e_wait_for 'RC=1'
e2e_screen_matches '^File not found at address [0-9A-F]{4}:[0-9A-F]{4}$' || e2e_fatal "no File not found line"
e2e_screen_has 'ENTER THE DRIVE' && e2e_fatal "the prompt was shown without a drive file"
[ -z "$(ls -A "$WORK/none")" ] || e2e_fatal "tsetup left files behind: $(ls -A "$WORK/none")"
cmp -s "$WORK/stty.before" "$WORK/stty.after" || e2e_fatal "the terminal settings changed after the failure"

e2e_finish
