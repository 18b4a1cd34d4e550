#!/usr/bin/env bash
# A day-first home on the real terminal: tsetup's "/" turns the home's dates to day first
# (TML.CFG keeps "dates = dmy"), then the maintenance log takes 31-01-27 typed day first,
# shows it so on its page and stores 01-31-27; the next record's blank date takes the last
# date's digits in their day-first cells.
source "$(dirname "$0")/lib.sh"

home=$E2E_TMP/home-suite
e2e_make_home "$home"

pad() { printf '%-*s' "$2" "$1"; }
{
    printf '\001\000 D\000'
    pad VAN 8
    pad CASH 15; pad '' 75
    pad ENGINE 13; pad '' 91
    pad '' 40
    pad '' 2
    head -c 7 /dev/zero
    printf '\002\000 D\000'
    pad 'TARNWICK HAULAGE' 40
    head -c 211 /dev/zero
} >"$home/TML.CTL"
{ printf '1 \001\000  '; head -c 122 /dev/zero; } >"$home/VAN.MNT"
[ "$(wc -c <"$home/TML.CTL")" -eq 512 ] || e2e_fatal "fixture TML.CTL is not two records"

row_starts() { [[ "$(e2e_row "$1")" == "$2"* ]]; }
wait_row() { e2e_wait_until "row $1 starts with \"$2\"" row_starts "$1" "$2"; }

# ---- tsetup: "/" before the drive letter ----
E2E_DIR=$home e2e_start setup "exec $TML_BIN_DIR/tsetup"
e2e_wait_for 'ENTER THE DRIVE:'
e2e_screen_lacks 'DATES:' || e2e_fail "a month-first home's setup screen shows no DATES line"
e2e_type /
e2e_wait_for 'DATES: DD-MM-YY (DAY FIRST)'
e2e_type C
e2e_wait_dead
grep -q '^dates = dmy' "$home/TML.CFG" || e2e_fail "TML.CFG does not say dates = dmy: $(cat "$home/TML.CFG")"
grep -q '^C = \.' "$home/TML.CFG" || e2e_fail "TML.CFG lost its drive line"

# ---- the maintenance log, day first ----
E2E_DIR=$home e2e_start main "ESCDELAY=50 exec $TML_BIN_DIR/tmaint" tmux-256color
e2e_wait_for "DISPLAY MAINTENANCE"
e2e_key F1
e2e_wait_for "ADD MAINTENANCE"
e2e_type "310127045000BRAKES"
e2e_key Tab
e2e_type "0012500""00750"
e2e_wait_for "A = CASH"
e2e_type "A  "
e2e_key Enter
wait_row 5 "   1  31-01-27   45000  BRAKES"
e2e_expect_file_text "$home/VAN.MNT" 6 "01-31-27" "the date is stored month first"
# The next record: six blanks take 31-01-27 cell by cell.
e2e_wait_for "ADD MAINTENANCE"
e2e_type "      046000WIPERS"
e2e_key Tab
e2e_type "0001000""00000""A  "
e2e_key Enter
wait_row 6 "   2  31-01-27   46000  WIPERS"
e2e_expect_file_text "$home/VAN.MNT" $((128 + 6)) "01-31-27" "the default date is stored month first"
e2e_finish
