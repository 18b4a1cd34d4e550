#!/usr/bin/env bash
# The vehicle manager on the real terminal, reached the way a user reaches it: tml starts
# the main menu, F1 the vehicle manager. A vehicle is added with code texts and a beginning
# odometer, selected, and F10 goes back to the main menu; then the control file and the
# vehicle's nine files on disk are checked byte by byte.
source "$(dirname "$0")/lib.sh"

BIN=$TML_BIN_DIR

# expect_bytes FILE OFFSET TEXT WHAT, expect_hex FILE OFFSET HEX WHAT: the bytes of FILE
# from OFFSET.
expect_bytes() { e2e_expect_file_text "$1" "$2" "$3" "$4: bytes $2.. of $(basename "$1")"; }
expect_hex() { e2e_expect_file_hex "$1" "$2" "$3" "$4: bytes $2.. of $(basename "$1")"; }

home=$E2E_TMP/suite
e2e_start_shell main
if [ -x "$BIN/tml" ] && [ -x "$BIN/tmenu" ]; then
    e2e_line "$BIN/tml --home $home; echo TML-EXIT=\$?"
    e2e_wait_for '**  MAIN MENU  **'
    e2e_key F1
else
    # Without the launcher and the menu: a home holding only the drive file and the
    # configuration; the vehicle manager makes TML.CTL itself.
    echo "NOTE: tml or tmenu is not built; the vehicle manager is started directly"
    e2e_make_home "$home"
    e2e_line "cd $home && $BIN/tvehmgr; echo TML-EXIT=\$?"
fi

e2e_wait_for 'F1 = SELECT VEHICLE FOR USE'
e2e_wait_for 'F10 = RETURN TO MAIN MENU'
e2e_screen_has 'Tarnwick Motor Ledger' || e2e_fatal "no product line on the title screen"

# ---- add VAN-2 ----
e2e_key F2
e2e_wait_for 'ENTER VEHICLE NAME:'
grep -qF 'ADD NEW VEHICLE' <<<"$(e2e_row 1)" || e2e_fatal "no add heading on row 1"
e2e_type van-2
e2e_wait_for 'ENTER VEHICLE NAME: VAN-2'
e2e_wait_for 'Enter = ADD NEW VEHICLE'
e2e_key Enter
e2e_wait_for '** CREATING CONTROL FILE **'
e2e_wait_for 'VEHICLE NAME: VAN-2'
e2e_type Cash
e2e_key End
e2e_type Visa
e2e_key Enter
e2e_wait_for 'MAINT-CODE G:'
e2e_type Oil
e2e_key Enter
e2e_wait_for 'TRAVEL-CODE A:'
e2e_type Work
e2e_key Enter
e2e_wait_for '** CREATING FUEL-LOG FILE **'
e2e_wait_for 'BEGINNING ODOMETER:'
e2e_type 0123456
e2e_wait_for 'BEGINNING ODOMETER: 012345.6'
e2e_wait_for 'Enter = ADD NEW VEHICLE'
e2e_key Enter
e2e_wait_for 'F1 = SELECT VEHICLE FOR USE'

# ---- select it ----
e2e_key F1
e2e_wait_for 'ENTER VEHICLE NAME:'
grep -qF 'SELECT VEHICLE' <<<"$(e2e_row 1)" || e2e_fatal "no select heading on row 1"
[ "$(e2e_row_trimmed 3)" = ' VAN-2' ] || e2e_fatal "the vehicle list does not show VAN-2 on row 3"
e2e_type VAN-2
e2e_key Enter
e2e_wait_for 'F1 = SELECT VEHICLE FOR USE'

# ---- F10 back ----
e2e_key F10
if [ -x "$BIN/tmenu" ]; then
    e2e_wait_for '**  MAIN MENU  **'
    e2e_key F10
    e2e_wait_for 'TML-EXIT=0'
else
    # No main menu to hand over to: the hand-over itself fails, after every file is written.
    e2e_wait_for 'TML-EXIT=1'
    e2e_screen_matches '^File not found at address' || e2e_fatal "F10 without tmenu did not say File not found"
fi

# ---- the files on disk ----
ctl=$home/TML.CTL
[ "$(stat -c %s "$ctl")" = $((23 * 256)) ] || e2e_fatal "TML.CTL is not 23 records long"
texts="Cash           Visa           $(printf '%60s')Oil          $(printf '%91s')Work      $(printf '%30s')"
# Slot 4: record number 4, active, the name and the texts as typed.
expect_hex "$ctl" $((3 * 256)) 04002020 "slot 4 number and status"
expect_bytes "$ctl" $((3 * 256 + 5)) "VAN-2   $texts" "slot 4 name and texts"
# Record 1: the selected vehicle, with no report request.
expect_hex "$ctl" 0 01002044 "record 1 number and status"
expect_bytes "$ctl" 5 "VAN-2   $texts" "record 1 name and texts"
expect_bytes "$ctl" 247 "  " "record 1 report request"
# Slot 5 is still free.
expect_hex "$ctl" $((4 * 256)) 05002044 "slot 5"

gas=$home/VAN-2.GAS
[ "$(stat -c %s "$gas")" = 128 ] || e2e_fatal "VAN-2.GAS is not one record long"
expect_hex "$gas" 0 "00010020200000000000000000$(e2e_text_hex '012345.6 ')$(e2e_zeros_hex 8)59$(e2e_zeros_hex 97)" \
    "the beginning record"
mnt=$home/VAN-2.MNT
[ "$(stat -c %s "$mnt")" = 128 ] || e2e_fatal "VAN-2.MNT is not one record long"
expect_hex "$mnt" 0 "312001002020$(e2e_zeros_hex 122)" "the maintenance placeholder"
for entry in TRV:128:310100202000 TIR:256:31010020 INS:1408:31010020 LON:1408:31010020 \
             IDR:1280:31010020 REM:128:0100202031 SRV:128:0100202031; do
    IFS=: read -r extension length start <<<"$entry"
    file=$home/VAN-2.$extension
    [ -f "$file" ] || e2e_fatal "VAN-2.$extension was not created"
    [ "$(stat -c %s "$file")" = "$length" ] || e2e_fatal "VAN-2.$extension is not $length bytes"
    expect_hex "$file" 0 "$start$(e2e_zeros_hex $((length - ${#start} / 2)))" "record 1 of VAN-2.$extension"
done

e2e_finish
