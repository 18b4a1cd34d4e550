#!/usr/bin/env bash
# The report menu on the real terminal: Shift+F2 selects a second vehicle with the vehicle
# manager's list and prompt, the status line shows it, and Shift+F1 writes REPORT.CPM, the
# cost per mile of that vehicle's books.
E2E_TIMEOUT=${E2E_TIMEOUT:-15}
source "$(dirname "$0")/lib.sh"

BIN=$TML_BIN_DIR
home=$E2E_TMP/suite
e2e_make_vehicle_home "$home"

# TRUCK in slot 5: two fill-ups and one maintenance record in March 2026.
texts=$(printf '%-15s%-15s%60s%-13s%-13s%78s%-10s%30s' Cash Visa '' Brakes Tires '' Work '')
e2e_control_record "$home/TML.CTL" 5 ' ' TRUCK "$texts"
gas=$home/TRUCK.GAS
head -c 384 /dev/zero >"$gas"
e2e_put_hex "$gas" 1 "$(e2e_int_hex 1)2020"
e2e_put "$gas" 13 "050000.0 "
e2e_put "$gas" 30 Y
e2e_fuel_record "$gas" 2 03-01-26 050300.0 010.0 Y ' 30' 040.00 A ''
e2e_fuel_record "$gas" 3 03-15-26 050600.0 012.0 Y ' 25' 048.00 A ''
mnt=$home/TRUCK.MNT
head -c 128 /dev/zero >"$mnt"
e2e_put "$mnt" 0 "  "
e2e_put_hex "$mnt" 2 "$(e2e_int_hex 1)2020"
e2e_put "$mnt" 6 "$(printf '%-8s%-7s%-24s%-9s%-7s%-9s%-3s' 03-10-26 050450 'BRAKE PADS' 00120.00 007.20 ' 127.2' 'AG ')"

e2e_start_shell main
e2e_line "cd $home && $BIN/tlmenu; echo TML-EXIT=\$?"
e2e_wait_for '**  REPORT MENU  **'
e2e_wait_for 'SELECTED VEHICLE:  VAN-2'
grep -qF 'SF2   SELECT VEHICLE' <<<"$(e2e_row 8)" || e2e_fatal "the select item has no key: $(e2e_row_trimmed 8)"

# ---- Shift+F2: the vehicle list and the name prompt ----
e2e_key S-F2
e2e_wait_for 'ENTER VEHICLE NAME:'
e2e_expect_row 3 ' VAN-2' 'the first vehicle of the list'
e2e_expect_row 4 ' TRUCK' 'the second vehicle of the list'
e2e_expect_screen_has 'Esc = CANCEL SELECT'
e2e_type truck
e2e_wait_for 'Enter = SELECT VEHICLE'
e2e_key Enter
e2e_wait_for '**  REPORT MENU  **'
e2e_wait_for 'SELECTED VEHICLE:  TRUCK'
ctl=$home/TML.CTL
e2e_expect_file_text "$ctl" 5 'TRUCK   ' 'record 1 names TRUCK'
e2e_expect_file_text "$ctl" 103 "$(printf '%-13s' Brakes)" "record 1 carries TRUCK's code texts"

# ---- Esc leaves the selection as it is ----
before=$(e2e_file_hex "$ctl" 0 256)
e2e_key S-F2
e2e_wait_for 'ENTER VEHICLE NAME:'
e2e_type VAN
e2e_key Escape
e2e_wait_for '**  REPORT MENU  **'
e2e_wait_for 'SELECTED VEHICLE:  TRUCK'
e2e_expect_eq "$(e2e_file_hex "$ctl" 0 256)" "$before" 'Esc leaves record 1 as it was'

# ---- Shift+F1: the cost per mile of TRUCK to REPORT.CPM ----
e2e_key S-F1
e2e_wait_for 'PRINT COST PER MILE'
grep -qF 'FROM: 03-01-26 TO: 03-15-26' <<<"$(e2e_row 4)" || e2e_fatal "cost options row 4: $(e2e_row_trimmed 4)"
grep -qF ' TRUCK ' <<<"$(e2e_row 1)" || e2e_fail "the bar does not name TRUCK: $(e2e_row_trimmed 1)"
e2e_key Enter
e2e_wait_for 'PRINT TO PRINTER (P), SCREEN (S), OR FILE (F):'
e2e_key F
e2e_wait_for '**  REPORT MENU #1  **'
report=$home/REPORT.CPM
[ -f "$report" ] || e2e_fatal "no REPORT.CPM"
end=$(LC_ALL=C grep -abo $'\032' "$report" | head -1 | cut -d: -f1)
[ -n "$end" ] && [ $((end + 1)) = "$(stat -c %s "$report")" ] || e2e_fatal "REPORT.CPM does not end with its byte 26"
lines=$(head -c "$end" "$report" | grep -c $'\r$' || true)
[ "$lines" = 66 ] || e2e_fatal "REPORT.CPM holds $lines lines, not one page of 66"
expect_line() { grep -qF "$1" "$report" || e2e_fail "REPORT.CPM lacks \"$1\""; }
expect_line "$(printf '%-71s%s' 'Tarnwick Haulage' 'TRUCK   ')"
expect_line '   ODOMETER:    50,000.0   TO    50,600.0   MILES DRIVEN =       600.0'
expect_line '   FUEL                               $88.00      $0.147'
expect_line '   MAINTENANCE                       $127.20      $0.212'
expect_line '   INSURANCE (NO POLICY CARD)          $0.00      $0.000'
expect_line '   ALL                               $215.20      $0.359'
expect_line '   G = Brakes                        $127.20      $0.212'
grep -qF 'VAN-2' "$report" && e2e_fail "REPORT.CPM names VAN-2"

# ---- back to the report menu, then to the shell ----
e2e_key F10
e2e_wait_for '**  REPORT MENU  **'
e2e_wait_for 'SELECTED VEHICLE:  TRUCK'
e2e_key S-F4
e2e_wait_for 'TML-EXIT=0'
e2e_expect_file_text "$ctl" 5 'TRUCK   ' 'TRUCK stays the current vehicle'

e2e_finish
