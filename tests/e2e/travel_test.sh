#!/usr/bin/env bash
# The travel log on the real terminal: the main menu's F5 opens it on a new vehicle's log,
# two trips are added with the keys a user presses (the second starting at the first's end
# by Tab), F10 goes back to the main menu; then the report menu's F2 writes REPORT.TRV.
# The bytes of VAN-2.TRV and the lines of REPORT.TRV are checked at the end.
E2E_TIMEOUT=${E2E_TIMEOUT:-15}
source "$(dirname "$0")/lib.sh"

BIN=$TML_BIN_DIR
home=$E2E_TMP/home-suite
e2e_make_vehicle_home "$home"
# The travel log of a new vehicle: the placeholder alone, as the vehicle manager makes it.
trv=$home/VAN-2.TRV
head -c 128 /dev/zero >"$trv"
e2e_put "$trv" 0 1
e2e_put_hex "$trv" 1 "$(e2e_int_hex 1)2020"

pad() { printf '%-*s' "$2" "$1"; }
row_starts() { [[ "$(e2e_row "$1")" == "$2"* ]]; }
wait_row() { e2e_wait_until "row $1 starts with \"$2\"" row_starts "$1" "$2"; }

E2E_DIR=$home e2e_start main "ESCDELAY=50 exec $BIN/tmenu" tmux-256color
e2e_wait_for '**  MAIN MENU  **'
e2e_expect_screen_has 'F5   TRAVEL-LOG'
e2e_key F5
e2e_wait_for 'DISPLAY TRAVEL-LOG'
e2e_expect_eq "$(e2e_row 5)" "$(printf '%-80s' '   1')" "a new log shows record 1 alone"
e2e_expect_screen_has 'SF1 = TOTALS'

# ---- two trips ----
e2e_key F1
e2e_wait_for 'ADD TRAVEL-LOG'
e2e_type '010425'
e2e_type '0100000'
e2e_type '0100425'
e2e_wait_for 'A = Work'
e2e_type 'A'
e2e_type 'HARBOUR OFFICE'
e2e_key Tab
e2e_type 'SITE MEETING'
e2e_key Tab
e2e_type '00450'
wait_row 5 '   1 01-04-25  10000.0  10042.5    42.5  A   HARBOUR OFFICE'
# The date's blanks take the last trip's; Tab in START takes its end.
e2e_type '  06  '
e2e_wait_for 'Tab = START AT 010042.5'
e2e_key Tab
e2e_type '0100600'
e2e_type 'a'
e2e_type 'NORTH DEPOT'
e2e_key Tab
e2e_type 'COMMUTE'
e2e_key Tab
e2e_key Tab
wait_row 6 '   2 01-06-25  10042.5  10060.0    17.5  a   NORTH DEPOT'
e2e_key Escape
e2e_wait_for 'F1  = ADD'
e2e_expect_row 6 '   2 01-06-25  10042.5  10060.0    17.5  a   NORTH DEPOT     COMMUTE' "trip 2 on the page"
e2e_key F10
e2e_wait_for '**  MAIN MENU  **'

e2e_expect_eq "$(wc -c <"$trv")" 256 "two whole records in the log"
e2e_expect_file_hex "$trv" 0 "20$(e2e_int_hex 1)2020" "trip 1 replaced the placeholder"
e2e_expect_file_text "$trv" 5 "01-04-25010000.0 010042.5 A$(pad 'HARBOUR OFFICE' 24)$(pad 'SITE MEETING' 24)004.50  " "trip 1"
e2e_expect_file_hex "$trv" 88 "$(e2e_zeros_hex 40)" "trip 1 unused bytes"
e2e_expect_file_hex "$trv" 128 "20$(e2e_int_hex 2)2020" "trip 2 status and number"
e2e_expect_file_text "$trv" 133 "01-06-25010042.5 010060.0 a$(pad 'NORTH DEPOT' 24)$(pad COMMUTE 24)000.00  " "trip 2"

# ---- the report to REPORT.TRV ----
e2e_key F4
e2e_wait_for '**  REPORT MENU  **'
e2e_expect_screen_has 'F2   TRAVEL-LOG'
e2e_key F2
e2e_wait_for 'PRINT TRAVEL-LOG'
e2e_expect_screen_has 'FROM: 01-04-25 TO: 01-06-25'
e2e_expect_screen_has 'TRAVEL CODES:  A = Work'
e2e_key Enter
e2e_wait_for 'PRINT TO PRINTER (P), SCREEN (S), OR FILE (F):'
e2e_type F
e2e_wait_for '**  REPORT MENU #1  **'
report=$home/REPORT.TRV
[ -f "$report" ] || e2e_fatal "no REPORT.TRV"
# Its lines, CR LF ended, up to the byte 26 that ends the file.
lines=$(tr -d '\032' <"$report" | sed 's/\r$//')
e2e_expect_eq "$(printf '%s\n' "$lines" | wc -l)" 66 "one page of 66 lines"
e2e_expect_eq "$(tail -c 1 "$report" | od -An -tx1 | tr -d ' ')" 1a "the file ends with byte 26"
e2e_expect_eq "$(printf '%s\n' "$lines" | sed -n 6p)" \
    " 01-04-25   10000.0   10042.5     42.5   A  $(pad 'HARBOUR OFFICE' 24)     4.50" "trip 1's line"
e2e_expect_eq "$(printf '%s\n' "$lines" | sed -n 7p)" "$(pad '' 44)$(pad 'SITE MEETING' 24)" "trip 1's purpose"
e2e_expect_eq "$(printf '%s\n' "$lines" | sed -n 8p | cut -c1-45)" \
    " 01-06-25   10042.5   10060.0     17.5   a  N" "trip 2's line"
grep -q '^   A = Work             2          60.0  100.0%          \$4.50' <<<"$lines" \
    || e2e_fail "code A's totals: $(grep '^   A = ' <<<"$lines")"
grep -q '^   ALL TRIPS            2          60.0  100.0%          \$4.50' <<<"$lines" \
    || e2e_fail "the totals of all trips: $(grep 'ALL TRIPS' <<<"$lines")"

e2e_key F10
e2e_wait_for '**  REPORT MENU  **'
e2e_key S-F3
e2e_wait_for '**  MAIN MENU  **'
e2e_key F10
e2e_wait_dead
e2e_expect_eq "$(e2e_exit_status)" 0 "the suite ends with status 0"
e2e_finish
