#!/usr/bin/env bash
# The report menu and the report generator on the real terminal: from the main menu to the
# report menu, both reports to REPORT.GAS / REPORT.MNT and to the screen, then back to the
# report menu and the main menu. The vehicle's two logs are written field by field into a
# home that tml has made.
# A wait lasts up to 15 s unless told otherwise: the screen reports pause a few seconds a page.
E2E_TIMEOUT=${E2E_TIMEOUT:-15}
source "$(dirname "$0")/lib.sh"

BIN=$TML_BIN_DIR

# ---- writing records field by field ----
# zero_records FILE N: N records of 128 zero bytes.
zero_records() { head -c $((128 * $2)) /dev/zero >"$1"; }
number_hex() { printf '%02x002020' "$1"; }

# fuel_record FILE K DATE ODOMETER GALLONS FILL MPG COST PAID COMMENTS
fuel_record() {
    local f=$1 base=$((($2 - 1) * 128))
    e2e_put "$f" "$base" " "
    e2e_put_hex "$f" $((base + 1)) "$(number_hex "$2")"
    e2e_put "$f" $((base + 5)) "$(printf '%-8s%-9s%-8s%s%-8s%-8s%s%-18s' "$3" "$4" "$5" "$6" "$7" "$8" "$9" "${10}")"
}
# maint_record FILE N DATE ODOMETER DESCRIPTION COST TAX TOTAL CODES
maint_record() {
    local f=$1 base=$((($2 - 1) * 128))
    e2e_put "$f" "$base" "  "
    e2e_put_hex "$f" $((base + 2)) "$(number_hex "$2")"
    e2e_put "$f" $((base + 6)) "$(printf '%-8s%-7s%-24s%-9s%-7s%-9s%-3s' "$3" "$4" "$5" "$6" "$7" "$8" "$9")"
}

home=$E2E_TMP/suite
e2e_start_shell main
if [ -x "$BIN/tml" ] && [ -x "$BIN/tmenu" ]; then
    # The first start makes the home; F10 leaves the main menu again.
    e2e_line "$BIN/tml --home $home; echo TML-EXIT=\$?"
    e2e_wait_for '**  MAIN MENU  **'
    e2e_key F10
    e2e_wait_for 'TML-EXIT=0'
    direct=no
else
    echo "NOTE: tml or tmenu is not built; the report menu is started directly"
    e2e_make_home "$home"
    # TML.CTL in its first state is enough here: record 1 is filled in below.
    head -c $((23 * 256)) /dev/zero >"$home/TML.CTL"
    direct=yes
fi

# ---- the selected vehicle and its logs ----
ctl=$home/TML.CTL
e2e_put "$ctl" 5 "$(printf '%-8s%-15s%-15s%-15s' VAN-2 CASH VISA CHECK)"
e2e_put "$ctl" $((5 + 8 + 6 * 15)) "$(printf '%-13s' OIL)"
e2e_put "$ctl" 247 "  "
e2e_put "$ctl" $((256 + 5)) "$(printf '%-40s' 'TARNWICK HAULAGE LTD')"

gas=$home/VAN-2.GAS
zero_records "$gas" 3
e2e_put_hex "$gas" 1 "$(number_hex 1)"
e2e_put "$gas" 13 "001000.0 "
e2e_put "$gas" 30 Y
fuel_record "$gas" 2 01-05-99 001250.0 010.0 Y " 25" 012.50 A "FIRST FILL"
fuel_record "$gas" 3 01-04-00 001500.0 010.0 Y " 25" 014.50 C "NEW YEAR"

mnt=$home/VAN-2.MNT
zero_records "$mnt" 2
maint_record "$mnt" 1 01-10-99 012000 "OIL CHANGE" 00025.00 001.50 " 26.5" "AG "
maint_record "$mnt" 2 01-03-00 012400 "LOAN PAYMENT" 00300.00 000.00 " 300" "B *"

if [ "$direct" = no ]; then
    e2e_line "$BIN/tml --home $home; echo TML-EXIT=\$?"
    e2e_wait_for '**  MAIN MENU  **'
    e2e_key F4
else
    e2e_line "cd $home && $BIN/tlmenu; echo TML-EXIT=\$?"
fi

# ---- the report menu ----
e2e_wait_for '**  REPORT MENU  **'
e2e_wait_for 'SELECTED VEHICLE:  VAN-2'
grep -qE 'SELECTED VEHICLE:  VAN-2 +DRIVE:  C' <<<"$(e2e_row 24)" || e2e_fatal "status line: $(e2e_row_trimmed 24)"

# ---- fuel-log report to REPORT.GAS ----
e2e_key F1
e2e_wait_for 'PRINT FUEL-LOG'
grep -qF 'FROM: 01-05-99 TO: 01-04-00' <<<"$(e2e_row 4)" || e2e_fatal "fuel options row 4: $(e2e_row_trimmed 4)"
e2e_key Enter
e2e_wait_for 'PRINT TO PRINTER (P), SCREEN (S), OR FILE (F):'
e2e_key F
e2e_wait_for '**  REPORT MENU #1  **'
report=$home/REPORT.GAS
[ -f "$report" ] || e2e_fatal "no REPORT.GAS"
size=$(stat -c %s "$report")
# The text ends at the first byte 26, the file's last byte: cat shows every line once.
end=$(LC_ALL=C grep -abo $'\032' "$report" | head -1 | cut -d: -f1)
[ -n "$end" ] || e2e_fatal "REPORT.GAS has no byte 26"
[ $((end + 1)) = "$size" ] || e2e_fatal "REPORT.GAS goes on for $((size - end - 1)) bytes after its byte 26"
lines=$(head -c "$end" "$report" | grep -c $'\r$' || true)
[ "$lines" = 66 ] || e2e_fatal "REPORT.GAS holds $lines lines, not one page of 66"
grep -qF ' 01-05-99     1250.0    10.0    Y    25.0    12.50     A   FIRST FILL' "$report" ||
    e2e_fatal "REPORT.GAS lacks the first fill-up"
grep -qF '** GRAND TOTAL: Miles =       500.0  Gallons =       20.0  Cost =        $27.00' "$report" ||
    e2e_fatal "REPORT.GAS lacks the grand total"
grep -qF '       AVG-MPG:  25.0' "$report" || e2e_fatal "REPORT.GAS lacks the average"

# ---- maintenance report to REPORT.MNT ----
e2e_key F3
e2e_wait_for 'PRINT MAINT/ACCESS/MISC-LOG'
e2e_key Enter
e2e_wait_for 'PRINT TO PRINTER (P), SCREEN (S), OR FILE (F):'
e2e_key f
e2e_wait_for '**  REPORT MENU #1  **'
report=$home/REPORT.MNT
[ -f "$report" ] || e2e_fatal "no REPORT.MNT"
[ "$(tail -c 1 "$report" | od -An -tu1 | tr -d ' ')" = 26 ] || e2e_fatal "REPORT.MNT does not end with its byte 26"
[ "$(LC_ALL=C tr -cd '\032' <"$report" | wc -c)" = 1 ] || e2e_fatal "REPORT.MNT holds more than one byte 26"
grep -qF ' 01-03-00    12400   LOAN PAYMENT                300.00            300.00   B *' "$report" ||
    e2e_fatal "REPORT.MNT lacks the loan payment"
grep -qF '         LOANS: Cost =       $300.00  Tax =        $0.00  Total =       $300.00' "$report" ||
    e2e_fatal "REPORT.MNT lacks the loan total"

# ---- both reports to the screen ----
e2e_key F1
e2e_wait_for 'PRINT FUEL-LOG'
e2e_key Enter
e2e_wait_for 'PRINT TO PRINTER (P), SCREEN (S), OR FILE (F):'
e2e_key S
e2e_wait_for '** FUEL-LOG **'
e2e_wait_for ' 01-04-00     1500.0    10.0    Y    25.0    14.50     C   NEW YEAR'
e2e_wait_for '- TOTALS -'
e2e_wait_for 'AVG-MPG:  25.0'
e2e_wait_for '**  REPORT MENU #1  **'

e2e_key F3
e2e_wait_for 'PRINT MAINT/ACCESS/MISC-LOG'
e2e_key Enter
e2e_wait_for 'PRINT TO PRINTER (P), SCREEN (S), OR FILE (F):'
e2e_key s
e2e_wait_for '** MAINTENANCE/ACCESSORIES/MISCELLANEOUS-LOG **'
e2e_wait_for ' 01-10-99    12000   OIL CHANGE                   25.00    1.50     26.50   AG'
e2e_wait_for 'LOANS: Cost =       $300.00'
e2e_wait_for '**  REPORT MENU #1  **'

# ---- back to the report menu and the main menu ----
e2e_key F10
e2e_wait_for '**  REPORT MENU  **'
if [ "$direct" = no ]; then
    e2e_key S-F3
    e2e_wait_for '**  MAIN MENU  **'
    e2e_key F10
    e2e_wait_for 'TML-EXIT=0'
else
    e2e_key S-F4
    e2e_wait_for 'TML-EXIT=0'
fi
[ "$(dd if="$ctl" bs=1 skip=247 count=2 status=none)" = "  " ] || e2e_fatal "the report request is not two blanks"

e2e_finish
