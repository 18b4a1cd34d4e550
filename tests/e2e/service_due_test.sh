#!/usr/bin/env bash
# The service schedule on the real terminal: a vehicle whose oil was changed 5,000 miles
# ago on a 3,000-mile schedule shows "SERVICE DUE: 1" on the main menu; F6 opens the
# service program on its due list with the oil change OVERDUE; deleting the line there
# (F3, Enter) writes its deletion mark, and back on the main menu the notice is gone.
source "$(dirname "$0")/lib.sh"

home=$E2E_TMP/home
e2e_make_vehicle_home "$home"
# A fill-up at 17,755.5; the oil changed at 12,755, 5,000 miles before.
e2e_fuel_record "$home/VAN-2.GAS" 5 03-01-86 017755.5 010.0 Y ' 20' 015.00 a 'after the trip'
truncate -s 640 "$home/VAN-2.GAS"  # the record's unused bytes, zero
{
    printf ' \040'; printf '\001\000  '
    printf '%-8s%-7s%-24s%-9s%-7s%-9s%-3s' 02-02-86 '012755 ' 'OIL CHANGE' '00025.00 ' '001.50 ' ' 26.5' 'AG '
    head -c 55 /dev/zero
} >"$home/VAN-2.MNT"
# The schedule: oil every 3,000 miles; no reminders (the vehicle manager's record 1).
{ printf '\001\000   G'; printf '%-24s%-6s%-3s' 'OIL CHANGE' '03000 ' ''; head -c 89 /dev/zero; } >"$home/VAN-2.SRV"
{ printf '\001\000  1'; head -c 123 /dev/zero; } >"$home/VAN-2.REM"
[ "$(wc -c <"$home/VAN-2.MNT")" -eq 128 ] && [ "$(wc -c <"$home/VAN-2.SRV")" -eq 128 ] \
    || e2e_fatal "the fixture's records are not 128 bytes"

E2E_DIR=$home e2e_start main "ESCDELAY=50 exec $TML_BIN_DIR/tmenu" tmux-256color
e2e_wait_for '**  MAIN MENU  **'
e2e_wait_for 'SERVICE DUE: 1'
e2e_expect_row 24 "  SELECTED VEHICLE:  VAN-2                 DRIVE:  C     SERVICE DUE: 1" "the notice on the status line"
e2e_screen_colours | sed -n 24p | grep -q $'\e\\[[0-9;]*91m''SERVICE DUE: 1' \
    || e2e_fail "the notice is not in bright red (colour 12)"

# The list is dated the day it is drawn: the day before F6 or, past midnight, the one after.
day_before=$(date +%m-%d-%y)
e2e_key F6
e2e_wait_for 'SERVICE DUE LIST'
e2e_wait_for 'OVERDUE'
as_of_row=$(e2e_row_trimmed 2)
day_after=$(date +%m-%d-%y)
[ "$as_of_row" = " AS OF $day_before   ODOMETER  17,756   1 OVERDUE OR DUE SOON" ] \
    || e2e_expect_eq "$as_of_row" " AS OF $day_after   ODOMETER  17,756   1 OVERDUE OR DUE SOON" \
        "the day and the reading it counts from (row 2)"
[[ "$(e2e_row 5)" == *"G  OIL CHANGE                3,000 MI        02-02-86  12,755           15,755"* ]] \
    || e2e_fail "row 5 shows the oil change with its last and next odometer: $(e2e_row 5)"
e2e_expect_row 6 "    OVERDUE" "the oil change is overdue"

e2e_key F3
e2e_wait_for '** ARE YOU SURE? **'
e2e_key Enter
e2e_wait_for 'NO SERVICES SCHEDULED AND NO OPEN REMINDERS'
e2e_expect_file_text "$home/VAN-2.SRV" 4 "DG" "the line is marked deleted"

e2e_key F10
e2e_wait_for '**  MAIN MENU  **'
sleep 0.3
e2e_expect_row 24 "  SELECTED VEHICLE:  VAN-2                 DRIVE:  C" "no notice once nothing is due"

e2e_finish
