#!/usr/bin/env bash
# A metric vehicle end to end, the way a user keeps one: tml makes the home, the vehicle
# manager adds VAN and CAR in km and litres (U beside the odometer), the fuel log takes
# three fill-ups of VAN and shows L/100 km on the page, in the totals and in the help, the
# maintenance log heads its odometers in km, the report generator writes REPORT.GAS in km
# and litres, and tml export --format lubelogger of VAN imported into CAR gives CAR the
# same bytes as VAN.
E2E_TIMEOUT=${E2E_TIMEOUT:-20}
source "$(dirname "$0")/lib.sh"

BIN=$TML_BIN_DIR
[ -x "$BIN/tml" ] && [ -x "$BIN/tmenu" ] || { echo "SKIP: tml or tmenu is not built"; exit 0; }

home=$E2E_TMP/suite
pad() { printf "%-$2s" "$1"; }
row_is() { [ "$(e2e_row "$1")" = "$2" ]; }
wait_row() { e2e_wait_until "row $1 shows \"$2\"" row_is "$1" "$2"; }

e2e_start_shell main
e2e_line "$BIN/tml --home $home; echo TML-EXIT=\$?"
e2e_wait_for '**  MAIN MENU  **'
e2e_key F1
e2e_wait_for 'F1 = SELECT VEHICLE FOR USE'

# ---- add_metric NAME: the code texts as they come, METRIC beside the odometer ----
add_metric() {
    e2e_key F2
    e2e_wait_for 'ENTER VEHICLE NAME:'
    e2e_type "$1"
    e2e_wait_for 'Enter = ADD NEW VEHICLE'
    e2e_key Enter
    e2e_wait_for '** CREATING CONTROL FILE **'
    e2e_type Cash
    e2e_key Enter
    e2e_wait_for 'MAINT-CODE G:'
    e2e_key Enter
    e2e_wait_for 'TRAVEL-CODE A:'
    e2e_key Enter
    e2e_wait_for '** CREATING FUEL-LOG FILE **'
    e2e_wait_for 'UNITS:              US (MILES, GALLONS, MPG)  U = CHANGE'
    e2e_type u
    e2e_wait_for 'UK (MILES, LITRES, MPG)'
    e2e_type u
    e2e_wait_for 'METRIC (KM, LITRES, L/100KM)'
    e2e_type 0010000
    e2e_wait_for 'BEGINNING ODOMETER: 001000.0'
    e2e_key Enter
    e2e_wait_for 'F1 = SELECT VEHICLE FOR USE'
}
add_metric VAN
add_metric CAR
e2e_expect_eq "$(cat "$home/UNITS.CFG")" \
    "$(printf '# The units of each vehicle: us, uk, metric, metric-kml, electric or electric-metric.\nVAN = metric\nCAR = metric')" \
    "UNITS.CFG after the two vehicles"

e2e_key F1
e2e_wait_for 'ENTER VEHICLE NAME:'
e2e_type VAN
e2e_key Enter
e2e_wait_for 'F1 = SELECT VEHICLE FOR USE'
e2e_key F10
e2e_wait_for '**  MAIN MENU  **'

# ---- three fill-ups in km and litres ----
e2e_key F2
e2e_wait_for '  DISPLAY FUEL-LOG  '
e2e_expect_eq "$(e2e_row 3)" "$(pad " REC   DATE    ODOMETER   LITRE   FLL L/100KM   COST    PAID     COMMENTS" 80)" \
    "the column headings of a metric vehicle"
e2e_key F1
e2e_wait_for 'Esc = CANCEL ADD  '
# 300 km on a partial 20 L, 300 km more on 22 L to fill (42 L over 600 km), 500 km on 40 L.
e2e_type "010427""0013000""0200""N""02500""A"
e2e_key Enter
wait_row 6 "$(pad "   2 01-04-27    1300.0    20.0    N            25.00    A" 80)"
e2e_wait_for 'Esc = CANCEL ADD  '
e2e_type "010527""0016000""0220""Y""02750""A"
e2e_key Enter
wait_row 7 "$(pad "   3 01-05-27    1600.0    22.0    Y     7.0    27.50    A" 80)"
e2e_wait_for 'Esc = CANCEL ADD  '
e2e_type "010627""0021000""0400""Y""05000""A""LONG"
e2e_key Enter
wait_row 8 "$(pad "   4 01-06-27    2100.0    40.0    Y     8.0    50.00    A    LONG" 80)"
e2e_wait_for 'Esc = CANCEL ADD  '
e2e_key Escape
e2e_wait_for 'F1  = ADD'

e2e_key S-F1
e2e_wait_for 'AVERAGE LITRES PER 100 KM =   7.5'
e2e_expect_eq "$(e2e_row 21)" "$(pad "   TOTAL:   KM    =   1100.0     LITRES  =     82.0     COST =    \$102.50" 80)" \
    "the totals in km and litres"
e2e_wait_for 'F1  = ADD'
wait_row 21 "$(pad " F1  = ADD                       SF1 = AVG L/100KM         PgUp = BACK 10" 80)"
e2e_key F10
e2e_wait_for '**  MAIN MENU  **'

# ---- the maintenance log heads its odometers in km ----
e2e_key F3
e2e_wait_for '  DISPLAY MAINTENANCE  '
e2e_expect_eq "$(e2e_row 3)" "$(pad " REC    DATE   ODOM. KM     DESCRIPTION              COST    TAX     TOTAL  CODE" 80)" \
    "the maintenance log's headings of a metric vehicle"
e2e_key F10
e2e_wait_for '**  MAIN MENU  **'

# ---- REPORT.GAS ----
e2e_key F4
e2e_wait_for '**  REPORT MENU  **'
e2e_key F1
e2e_wait_for 'PRINT FUEL-LOG'
e2e_key Enter
e2e_wait_for 'PRINT TO PRINTER (P), SCREEN (S), OR FILE (F):'
e2e_key F
e2e_wait_for '**  REPORT MENU #1  **'
report=$home/REPORT.GAS
[ -f "$report" ] || e2e_fatal "no REPORT.GAS"
for line in '   DATE     ODOMETER   LITRE  FULL L/100KM COST ($)  PAID      COMMENTS' \
            ' 01-05-27     1600.0    22.0    Y     7.0    27.50     A' \
            '** GRAND TOTAL: Km    =     1,100.0  Litres  =       82.0  Cost =       $102.50' \
            '   AVG-L/100KM:   7.5'; do
    grep -qF "$line" "$report" || e2e_fail "REPORT.GAS lacks \"$line\""
done
e2e_key F10
e2e_wait_for '**  REPORT MENU  **'
e2e_key S-F3
e2e_wait_for '**  MAIN MENU  **'
e2e_key F10
e2e_wait_for 'TML-EXIT=0'

# ---- LubeLogger out of VAN, into CAR ----
csv=$E2E_TMP/van.csv
e2e_line "$BIN/tml export fuel --home $home --vehicle VAN --format lubelogger -o $csv; echo EXPORT-EXIT=\$?"
e2e_wait_for 'EXPORT-EXIT=0'
grep -qF '2027-01-05,1600,22,27.50,7,True,False,,Cash' "$csv" || e2e_fail "the export is not in km, litres and L/100 km"
e2e_line "$BIN/tml import $csv --home $home --vehicle CAR; echo IMPORT-EXIT=\$?"
e2e_wait_for 'IMPORT-EXIT=0'
cmp -s "$home/VAN.GAS" "$home/CAR.GAS" || e2e_fail "CAR.GAS is not VAN.GAS byte for byte"

e2e_finish
