#!/usr/bin/env bash
# A typical visit, in a shell in tmux, through `tml --home DIR` on a fresh home: the main
# menu; the vehicle manager (two vehicles added, one selected); the fuel log (three
# fill-ups, one changed, the totals, the blank form printed); the maintenance log (three
# records, one changed, one date hidden, one deleted, the blank form printed); the report
# menu with both reports to their files and to the screen and the fuel-log report to the
# printer; back to the main menu and out to the shell. Then the files on disk: the control
# file, every byte of the records typed, the two report files and the printer file line by
# line, every page 66 lines.
source "$(dirname "$0")/lib.sh"

BIN=$TML_BIN_DIR

# ---- bytes of files ----
# The lines of a CR LF text, without their line ends; a report file's text ends at byte 26.
text_lines() { perl -0777 -pe 's/\x1a.*//s; s/\r\n/\n/g' "$1"; }
file_line() { text_lines "$1" | sed -n "${2}p"; }
expect_line() { e2e_expect_eq "$(file_line "$1" "$2")" "$3" "$(basename "$1") line $2"; }
blanks() { printf '%*s' "$1" ''; }
repeat() { local s="" i; for ((i = 0; i < $2; i++)); do s+=$1; done; printf '%s' "$s"; }

home=$E2E_TMP/visit
e2e_start main "PS1='$ ' HISTFILE= ESCDELAY=50 exec bash --norc --noprofile" tmux-256color
e2e_wait_for '$'
e2e_line "stty -g > $E2E_TMP/stty.before; $BIN/tml --home $home; rc=\$?; stty -g > $E2E_TMP/stty.after; echo VISIT-EXIT=\$rc"

# ---- the main menu ----
e2e_wait_for '**  MAIN MENU  **'
e2e_wait_for 'NO VEHICLE SELECTED'

# ---- the vehicle manager: VAN-2 with code texts, TRUCK7 with none; VAN-2 selected ----
e2e_key F1
e2e_wait_for 'F1 = SELECT VEHICLE FOR USE'
e2e_wait_for 'F10 = RETURN TO MAIN MENU'
e2e_key F2
e2e_wait_for 'ENTER VEHICLE NAME:'
e2e_type van-2
e2e_wait_for 'ENTER VEHICLE NAME: VAN-2'
e2e_key Enter
e2e_wait_for '** CREATING CONTROL FILE **'
e2e_type Cash
e2e_key End
e2e_type Visa
e2e_key Enter
e2e_wait_for 'MAINT-CODE G:'
e2e_type Oil
e2e_key End
e2e_type Tires
e2e_key Enter
e2e_wait_for 'TRAVEL-CODE A:'
e2e_type Work
e2e_key Enter
e2e_wait_for 'BEGINNING ODOMETER:'
e2e_type 0123455
e2e_wait_for 'BEGINNING ODOMETER: 012345.5'
e2e_key Enter
e2e_wait_for 'F1 = SELECT VEHICLE FOR USE'

e2e_key F2
e2e_wait_for 'ENTER VEHICLE NAME:'
e2e_type TRUCK7
e2e_wait_for 'ENTER VEHICLE NAME: TRUCK7'
e2e_key Enter
e2e_wait_for 'PAID-CODE A:'
e2e_key Enter
e2e_wait_for 'MAINT-CODE G:'
e2e_key Enter
e2e_wait_for 'TRAVEL-CODE A:'
e2e_key Enter
e2e_wait_for 'BEGINNING ODOMETER:'
e2e_type 0050000
e2e_wait_for 'BEGINNING ODOMETER: 005000.0'
e2e_key Enter
e2e_wait_for 'F1 = SELECT VEHICLE FOR USE'

e2e_key F1
e2e_wait_for 'ENTER VEHICLE NAME:'
e2e_expect_row 3 ' VAN-2' "the vehicle list"
e2e_expect_row 4 ' TRUCK7' "the vehicle list"
e2e_type VAN-2
e2e_key Enter
e2e_wait_for 'F1 = SELECT VEHICLE FOR USE'
e2e_key F10
e2e_wait_for '**  MAIN MENU  **'
e2e_wait_for 'SELECTED VEHICLE:  VAN-2'

# ---- the fuel log ----
FUEL_MASK='     ▒▒-▒▒-▒▒  ▒▒▒▒▒▒.▒   ▒▒▒.▒    ▒           ▒▒▒.▒▒    ▒    ▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒'
e2e_key F2
e2e_wait_for 'DISPLAY FUEL-LOG'
e2e_wait_row 5 '   1            12345.5'
e2e_expect_row 3 ' REC   DATE    ODOMETER   # GAL   FLL   MPG     COST    PAID     COMMENTS' "fuel-log heading"
e2e_key F1
e2e_wait_row 16 "$FUEL_MASK"
# fuel_add DATE ODOMETER GALLONS FILL COST PAID COMMENTS: one fill-up as typed, digits only.
fuel_add() {
    e2e_wait_row 16 "$FUEL_MASK"
    e2e_type "$1"
    e2e_type "$2"
    e2e_type "$3"
    e2e_type "$4"
    e2e_type "$5"
    e2e_wait_for 'A = Cash'
    e2e_type "$6"
    e2e_wait_for 'Enter = WRITE ADD'
    e2e_type "$7"
    e2e_key Enter
}
fuel_add 010586 0125555 0105 Y 01575 a 'first fill'
e2e_wait_row 6 '   2 01-05-86   12555.5    10.5    Y    20.0    15.75    a    first fill'
fuel_add 011986 0126555 0040 n 00600 b 'top up'
e2e_wait_row 7 '   3 01-19-86   12655.5     4.0    n             6.00    b    top up'
fuel_add 020286 0127555 0100 Y 01500 a highway
# 200 miles since the last full fill, on the 4.0 of the partial fill and these 10.0 gallons.
e2e_wait_row 8 '   4 02-02-86   12755.5    10.0    Y    14.3    15.00    a    highway'
e2e_wait_row 16 "$FUEL_MASK"
e2e_key Escape
e2e_wait_for 'F2  = CHANGE'

# The partial fill-up had 6.0 gallons, not 4.0: the next full fill's MPG follows.
e2e_key F2
e2e_wait_for 'ENTER RECORD NUMBER:'
e2e_type 0003
e2e_wait_row 16 '   3 01-19-86   12655.5     4.0    n             6.00    b    top up'
e2e_wait_for 'Enter = WRITE CHANGE'
e2e_key End End
e2e_type 0060
e2e_key Enter
e2e_wait_row 8 '   4 02-02-86   12755.5    10.0    Y    12.5    15.00    a    highway'
e2e_expect_row 7 '   3 01-19-86   12655.5     6.0    n             6.00    b    top up' "the changed fill-up"
e2e_wait_for 'ENTER RECORD NUMBER:'
e2e_key Escape
e2e_wait_for 'F2  = CHANGE'

# Totals: 410.0 miles on 26.5 gallons.
e2e_key S-F1
e2e_wait_for 'AVERAGE MILES PER GALLON'
e2e_expect_row 21 '   TOTAL:   MILES =    410.0     GALLONS =     26.5     COST =     $36.75' "fuel totals"
e2e_expect_row 23 '    AMPG:   MILES =    410.0     GALLONS =     26.5     COST =     $36.75' "fuel averages"
e2e_expect_row 24 '            AVERAGE MILES PER GALLON =  15.5' "fuel average MPG"
# The help lines come back by themselves after the pause.
e2e_wait_for 'F9  = PRINT FORM'

e2e_key F9
e2e_wait_for 'IS PRINTER READY (Y/N):'
e2e_type y
e2e_wait_for 'F9  = PRINT FORM'
e2e_wait_lines "$home/PRINTER.TXT" 66
e2e_key F10
e2e_wait_for '**  MAIN MENU  **'

# ---- the maintenance log ----
MAINT_MASK='      ▒▒-▒▒-▒▒  ▒▒▒▒▒▒  ▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒ ▒▒,▒▒▒.▒▒ ▒▒▒.▒▒            ▒▒▒'
e2e_key F3
e2e_wait_for 'DISPLAY MAINTENANCE'
e2e_wait_row 5 '   1'
e2e_key F1
# maint_add DATE ODOMETER DESCRIPTION COST TAX CODES; an empty odometer is skipped with Tab.
maint_add() {
    e2e_wait_row 16 "$MAINT_MASK"
    e2e_type "$1"
    if [ -n "$2" ]; then e2e_type "$2"; else e2e_key Tab; fi
    e2e_type "$3"
    e2e_key Tab
    e2e_type "$4"
    e2e_type "$5"
    e2e_wait_for 'A = Cash'
    e2e_type "$6"
    e2e_wait_for 'Enter = WRITE ADD'
    e2e_key Enter
}
maint_add 011086 012600 'OIL CHANGE' 0002500 00150 'AG+'
e2e_wait_row 5 '   1  01-10-86   12600  OIL CHANGE                   25.00   1.50     26.50  AG'
maint_add 012586 '' 'WIPER BLADES' 0001200 00072 'bh '
e2e_wait_row 6 '   2  01-25-86          WIPER BLADES                 12.00   0.72     12.72  bh'
maint_add 020186 012700 'LOAN PAYMENT' 0020000 00000 'A *'
e2e_wait_row 7 '   3  02-01-86   12700  LOAN PAYMENT                200.00           200.00  A *'
e2e_wait_row 16 "$MAINT_MASK"
e2e_key Escape
e2e_wait_for 'SF1  = HIDE DATE'

e2e_key F2
e2e_wait_for 'ENTER RECORD NUMBER:'
e2e_type 0002
e2e_wait_for 'Enter = WRITE CHANGE'
e2e_key End End
e2e_type 'WIPERS FRONT'
e2e_key Enter
e2e_wait_row 6 '   2  01-25-86          WIPERS FRONT                 12.00   0.72     12.72  bh'
e2e_wait_for 'ENTER RECORD NUMBER:'
e2e_key Escape
e2e_wait_for 'SF1  = HIDE DATE'

e2e_key S-F1
e2e_wait_for 'ENTER RECORD NUMBER:'
e2e_type 0003
e2e_wait_row 7 '   3             12700  LOAN PAYMENT                200.00           200.00  A *'
e2e_key Escape
e2e_wait_for 'SF1  = HIDE DATE'

e2e_key F3
e2e_wait_for 'ENTER RECORD NUMBER:'
e2e_type 0001
e2e_wait_for '** ARE YOU SURE? **'
e2e_key Enter
e2e_wait_row 5 '   *'
e2e_wait_for 'SF1  = HIDE DATE'
e2e_expect_row 6 '   2  01-25-86          WIPERS FRONT                 12.00   0.72     12.72  bh' "after the delete"

e2e_key F9
e2e_wait_for 'IS PRINTER READY (Y/N):'
e2e_type Y
e2e_wait_for 'SF1  = HIDE DATE'
e2e_wait_lines "$home/PRINTER.TXT" 132
e2e_key F10
e2e_wait_for '**  MAIN MENU  **'

# ---- the reports ----
e2e_key F4
e2e_wait_for '**  REPORT MENU  **'
e2e_wait_for 'SELECTED VEHICLE:  VAN-2'
# report DESTINATION FKEY: the report of FKEY with the options as they come, to DESTINATION.
report() {
    e2e_key "$2"
    e2e_wait_for 'Enter = CONTINUE REPORT'
    e2e_key Enter
    e2e_wait_for 'PRINT TO PRINTER (P), SCREEN (S), OR FILE (F):'
    e2e_type "$1"
}
e2e_key F1
e2e_wait_for 'Enter = CONTINUE REPORT'
e2e_expect_row 4 'FROM: 01-05-86 TO: 02-02-86' "fuel report defaults"
e2e_key Enter
e2e_wait_for 'PRINT TO PRINTER (P), SCREEN (S), OR FILE (F):'
e2e_type F
e2e_wait_for '**  REPORT MENU #1  **'
[ -f "$home/REPORT.GAS" ] || e2e_fatal "the fuel-log report to a file made no REPORT.GAS"

report s F1
e2e_wait_for '** FUEL-LOG **'
e2e_wait_row 9 " $(repeat = 76)"
e2e_expect_row 5 '             12345.5            Y' "fuel screen report, beginning record"
e2e_expect_row 6 ' 01-05-86    12555.5    10.5    Y    20.0    15.75     a   first fill' "fuel screen report"
e2e_expect_row 7 ' 01-19-86    12655.5     6.0    n             6.00     b   top up' "fuel screen report"
e2e_expect_row 8 ' 02-02-86    12755.5    10.0    Y    12.5    15.00     a   highway' "fuel screen report"
e2e_wait_for '- TOTALS -'
e2e_wait_row 16 '       AVG-MPG:  15.5'
e2e_expect_row 3 '** GRAND TOTAL: Miles =       410.0  Gallons =       26.5  Cost =        $36.75' "fuel screen totals"
e2e_expect_row 6 '01-05-86        Cash                 Gallons =       20.5  Cost =        $30.75' "fuel screen totals"
e2e_expect_row 7 '   TO           Visa                 Gallons =        6.0  Cost =         $6.00' "fuel screen totals"
e2e_expect_row 14 '   FOR AVG-MPG: Miles =       410.0  Gallons =       26.5  Cost =        $36.75' "fuel screen totals"
e2e_wait_for '**  REPORT MENU #1  **'

report P F1
e2e_wait_for 'IS PRINTER READY (Y/N):'
e2e_type y
e2e_wait_for '**  REPORT MENU #1  **'
e2e_wait_lines "$home/PRINTER.TXT" 198

e2e_key F3
e2e_wait_for 'Enter = CONTINUE REPORT'
e2e_expect_row 4 'FROM: 01-10-86 TO: 02-01-86' "maintenance report defaults"
e2e_key Enter
e2e_wait_for 'PRINT TO PRINTER (P), SCREEN (S), OR FILE (F):'
e2e_type f
e2e_wait_for '**  REPORT MENU #1  **'
[ -f "$home/REPORT.MNT" ] || e2e_fatal "the maintenance report to a file made no REPORT.MNT"

report S F3
e2e_wait_for '** MAINTENANCE/ACCESSORIES/MISCELLANEOUS-LOG **'
e2e_wait_row 8 " $(repeat = 78)"
e2e_expect_row 5 '' "maintenance screen report, the deleted record"
e2e_expect_row 6 " 01-25-86$(blanks 12)WIPERS FRONT                 12.00    0.72     12.72   bh" "maintenance screen report"
e2e_expect_row 7 "$(blanks 13)12700   LOAN PAYMENT                200.00            200.00   A *" "maintenance screen report"
e2e_wait_for '- TOTALS -'
e2e_wait_row 24 '         LOANS: Cost =       $200.00  Tax =        $0.00  Total =       $200.00'
e2e_expect_row 3 '01-10-86 TO 02-01-86' "maintenance screen totals"
e2e_expect_row 5 '** GRAND TOTAL: Cost =       $212.00  Tax =        $0.72  Total =       $212.72' "maintenance screen totals"
e2e_expect_row 8 'Cash            Cost =       $200.00  Tax =        $0.00  Total =       $200.00' "maintenance screen totals"
e2e_expect_row 9 'Visa            Cost =        $12.00  Tax =        $0.72  Total =        $12.72' "maintenance screen totals"
e2e_expect_row 16 '  Tires         Cost =        $12.00  Tax =        $0.72  Total =        $12.72' "maintenance screen totals"
e2e_wait_for '**  REPORT MENU #1  **'

# ---- back to the report menu, the main menu and the shell ----
e2e_key F10
e2e_wait_for '**  REPORT MENU  **'
e2e_key S-F3
e2e_wait_for '**  MAIN MENU  **'
e2e_key F10
e2e_wait_for 'VISIT-EXIT=0'
cmp -s "$E2E_TMP/stty.before" "$E2E_TMP/stty.after" ||
    e2e_fail "the terminal settings after the visit differ from before it"
e2e_expect_eq "$(e2e_pane '#{alternate_on}')" 0 "the shell is back on its normal screen"

# ---- the control file ----
ctl=$home/TML.CTL
e2e_expect_eq "$(stat -c %s "$ctl")" $((23 * 256)) "TML.CTL holds 23 records"
van_texts="$(printf '%-15s%-15s%60s%-13s%-13s%78s%-10s%30s' Cash Visa '' Oil Tires '' Work '')"
e2e_expect_file_text "$ctl" 5 "VAN-2   $van_texts" "record 1 names VAN-2 with its texts"
e2e_expect_file_text "$ctl" 247 "  " "record 1 holds no report request"
e2e_expect_file_hex "$ctl" $((3 * 256)) 04002020 "slot 4 is active"
e2e_expect_file_text "$ctl" $((3 * 256 + 5)) "VAN-2   $van_texts" "slot 4"
e2e_expect_file_hex "$ctl" $((4 * 256)) 05002020 "slot 5 is active"
e2e_expect_file_text "$ctl" $((4 * 256 + 5)) "TRUCK7  $(blanks 234)" "slot 5: TRUCK7 with the blank global texts"
e2e_expect_file_hex "$ctl" $((5 * 256)) 06002044 "slot 6 is free"

# ---- the fuel logs ----
gas=$home/VAN-2.GAS
e2e_expect_eq "$(stat -c %s "$gas")" 512 "VAN-2.GAS holds four records"
e2e_expect_file_hex "$gas" 0 "0001002020$(e2e_zeros_hex 8)$(e2e_text_hex '012345.5 ')$(e2e_zeros_hex 8)59$(e2e_zeros_hex 97)" \
    "VAN-2.GAS record 1, the beginning record"
# fuel_bytes N DATE ODOMETER GALLONS FILL MPG COST PAID COMMENTS (MPG "" for eight zero bytes)
fuel_bytes() {
    local mpg
    if [ -z "$6" ]; then mpg=$(e2e_zeros_hex 8); else mpg=$(e2e_text_hex "$(printf '%-8s' "$6")"); fi
    printf '%s' "20$(e2e_int_hex "$1")2020$(e2e_text_hex "$(printf '%-8s%-9s%-8s%s' "$2" "$3" "$4" "$5")")$mpg"
    printf '%s' "$(e2e_text_hex "$(printf '%-8s%s%-18s' "$7" "$8" "$9")")$(e2e_zeros_hex 62)"
}
e2e_expect_file_hex "$gas" 128 "$(fuel_bytes 2 01-05-86 012555.5 010.5 Y ' 20' 015.75 a 'first fill')" \
    "VAN-2.GAS record 2, a full fill of 20 MPG"
# Rewritten by the change: the fields left alone in their converted shape, the MPG zero.
e2e_expect_file_hex "$gas" 256 "$(fuel_bytes 3 01-19-86 ' 12655.5' 006.0 n '' ' 6' b 'top up')" \
    "VAN-2.GAS record 3, the changed partial fill"
# Its MPG rewritten after the change: 200 miles on 16 gallons.
e2e_expect_file_hex "$gas" 384 "$(fuel_bytes 4 02-02-86 012755.5 010.0 Y ' 12.5' 015.00 a highway)" \
    "VAN-2.GAS record 4, the next full fill"
truck=$home/TRUCK7.GAS
e2e_expect_eq "$(stat -c %s "$truck")" 128 "TRUCK7.GAS holds its beginning record"
e2e_expect_file_hex "$truck" 0 "0001002020$(e2e_zeros_hex 8)$(e2e_text_hex '005000.0 ')$(e2e_zeros_hex 8)59$(e2e_zeros_hex 97)" \
    "TRUCK7.GAS record 1"

# ---- the maintenance log ----
mnt=$home/VAN-2.MNT
e2e_expect_eq "$(stat -c %s "$mnt")" 384 "VAN-2.MNT holds three records"
# maint_bytes STATUS HIDDEN N DATE ODOMETER DESCRIPTION COST TAX TOTAL CODES
maint_bytes() {
    printf '%s' "$(e2e_text_hex "$1$2")$(e2e_int_hex "$3")2020"
    printf '%s' "$(e2e_text_hex "$(printf '%-8s%-7s%-24s%-9s%-7s%-9s%-3s' "$4" "$5" "$6" "$7" "$8" "$9" "${10}")")"
    printf '%s' "$(e2e_zeros_hex 55)"
}
# The placeholder gave way to the first record; deleting it changed only its status.
e2e_expect_file_hex "$mnt" 0 "$(maint_bytes D ' ' 1 01-10-86 012600 'OIL CHANGE' 00025.00 001.50 ' 26.5' 'AG ')" \
    "VAN-2.MNT record 1, deleted"
# The change kept the untouched odometer, cost and tax in their converted shape.
e2e_expect_file_hex "$mnt" 128 "$(maint_bytes ' ' ' ' 2 01-25-86 ' 0' 'WIPERS FRONT' ' 12' ' .72' ' 12.72' 'bh ')" \
    "VAN-2.MNT record 2, changed"
e2e_expect_file_hex "$mnt" 256 "$(maint_bytes ' ' Y 3 02-01-86 ' 12700' 'LOAN PAYMENT' ' 200' ' 0' ' 200' 'A *')" \
    "VAN-2.MNT record 3, its date hidden"
[ "$(stat -c %s "$home/TRUCK7.MNT")" = 128 ] || e2e_fail "TRUCK7.MNT is not its placeholder alone"

# ---- report files and the printer file ----
# check_text_file FILE LINES LAST: CR LF lines only, LINES of them, no zero byte or form
# feed, and one-blank lines from the one after LAST to the end of the page.
check_text_file() {
    local f=$1 lines=$2 last=$3 name
    name=$(basename "$f")
    e2e_expect_eq "$(text_lines "$f" | wc -l)" "$lines" "$name line count"
    e2e_expect_eq "$(perl -0777 -ne 's/\x1a.*//s; print scalar(() = /\r\n/g), " ", tr/\r//, " ", tr/\n//' "$f")" \
        "$lines $lines $lines" "$name ends every line with CR LF and has no other CR or LF"
    e2e_expect_eq "$(text_lines "$f" | tr -cd '\000\014' | wc -c)" 0 "$name holds no zero byte or form feed"
    e2e_expect_eq "$(text_lines "$f" | sed -n "$((last + 1)),${lines}p" | grep -vcx ' ')" 0 \
        "$name fills its page after line $last with one-blank lines"
}
check_text_file "$home/REPORT.GAS" 66 32
check_text_file "$home/REPORT.MNT" 66 42
for report_file in REPORT.GAS REPORT.MNT; do
    f=$home/$report_file
    # A report file ends with byte 26: it is its last byte, and its only one.
    e2e_expect_eq "$(tail -c 1 "$f" | od -An -tu1 | tr -d ' ')" 26 "$report_file ends with its byte 26"
    e2e_expect_eq "$(tr -cd '\032' <"$f" | wc -c)" 1 "$report_file holds one end byte"
done

gas_report=$home/REPORT.GAS
expect_line "$gas_report" 1 "$(blanks 33)** FUEL-LOG **"
expect_line "$gas_report" 2 "$(blanks 71)VAN-2   "
expect_line "$gas_report" 4 '   DATE     ODOMETER   # GAL  FULL   MPG   COST ($)  PAID      COMMENTS        '
expect_line "$gas_report" 5 ' ========   ========   =====  ====  =====  ========  ====  ==================  '
expect_line "$gas_report" 6 "$(blanks 13)12345.5$(blanks 12)Y$(blanks 44)"
expect_line "$gas_report" 7 ' 01-05-86    12555.5    10.5    Y    20.0    15.75     a   first fill        '
expect_line "$gas_report" 8 ' 01-19-86    12655.5     6.0    n             6.00     b   top up            '
expect_line "$gas_report" 9 ' 02-02-86    12755.5    10.0    Y    12.5    15.00     a   highway           '
expect_line "$gas_report" 10 "$(repeat ' -' 38)  "
expect_line "$gas_report" 12 "$(printf '   PAID CODES:  A = %-15s  B = %-15s  C = %-15s' Cash Visa '')"
expect_line "$gas_report" 14 "$(repeat = 79)"
expect_line "$gas_report" 16 "- TOTALS -$(blanks 23)** FUEL-LOG **$(blanks 24)VAN-2   "
expect_line "$gas_report" 19 '** GRAND TOTAL: Miles =       410.0  Gallons =       26.5  Cost =        $36.75'
expect_line "$gas_report" 22 '01-05-86        Cash                 Gallons =       20.5  Cost =        $30.75'
expect_line "$gas_report" 23 '   TO           Visa                 Gallons =        6.0  Cost =         $6.00'
expect_line "$gas_report" 24 "02-02-86$(blanks 23)      Gallons =        0.0  Cost =         \$0.00"
expect_line "$gas_report" 30 '   FOR AVG-MPG: Miles =       410.0  Gallons =       26.5  Cost =        $36.75'
expect_line "$gas_report" 32 '       AVG-MPG:  15.5'
expect_line "$gas_report" 33 ' '

mnt_report=$home/REPORT.MNT
expect_line "$mnt_report" 1 "$(blanks 18)** MAINTENANCE/ACCESSORIES/MISCELLANEOUS-LOG **"
expect_line "$mnt_report" 4 '   DATE    ODOMETER      DESCRIPTION              COST     TAX     TOTAL   CODE'
expect_line "$mnt_report" 6 ' '
expect_line "$mnt_report" 7 " 01-25-86$(blanks 12)WIPERS FRONT                 12.00    0.72     12.72   bh "
expect_line "$mnt_report" 8 "$(blanks 13)12700   LOAN PAYMENT                200.00            200.00   A *"
expect_line "$mnt_report" 9 "$(repeat ' -' 39)"
expect_line "$mnt_report" 11 "$(printf ' PAID:  A = %-15s%7sB = %-15s  C = %-15s' Cash '' Visa '')"
expect_line "$mnt_report" 13 "$(printf ' MAINT: G = %-13s H = %-13s I = %-13s J = %-13s' Oil Tires '' '')"
expect_line "$mnt_report" 15 ' LOAN:  * = Included In CPM      # = Not Included In CPM'
expect_line "$mnt_report" 16 "$(repeat = 79)"
expect_line "$mnt_report" 18 "- TOTALS -$(blanks 16)** MAINT/ACCESS/MISC-LOG **$(blanks 18)VAN-2   "
expect_line "$mnt_report" 21 '01-10-86 TO 02-01-86'
expect_line "$mnt_report" 23 '** GRAND TOTAL: Cost =       $212.00  Tax =        $0.72  Total =       $212.72'
expect_line "$mnt_report" 26 'Cash            Cost =       $200.00  Tax =        $0.00  Total =       $200.00'
expect_line "$mnt_report" 34 '  Tires         Cost =        $12.00  Tax =        $0.72  Total =        $12.72'
expect_line "$mnt_report" 42 '         LOANS: Cost =       $200.00  Tax =        $0.00  Total =       $200.00'
expect_line "$mnt_report" 43 ' '

# The printer file: the fuel-log form, the maintenance form, the fuel-log report.
printer=$home/PRINTER.TXT
check_text_file "$printer" 198 198
e2e_expect_eq "$(tr -cd '\032' <"$printer" | wc -c)" 0 "PRINTER.TXT holds no end byte"
expect_line "$printer" 2 "$(blanks 33)** FUEL-LOG **"
expect_line "$printer" 4 "$(blanks 69)VAN-2   "
expect_line "$printer" 7 '|=========|============|========|======|==========|=======|==================|'
expect_line "$printer" 8 '|  DATE   |  ODOMETER  | # GAL  | FILL |   COST   | PAID  |    COMMENTS      |'
expect_line "$printer" 50 '|         |            |        |      |          |       |                  |'
expect_line "$printer" 51 '|=========|============|========|======|==========|=======|==================|'
expect_line "$printer" 54 "$(printf '   PAID CODES:  A = %-15s  B = %-15s  C = %-15s' Cash Visa '')"
expect_line "$printer" 66 ' '
expect_line "$printer" 68 "$(blanks 22)** MAINTENANCE/ACCESSORIES/MISC.-LOG **"
expect_line "$printer" 70 "$(blanks 69)VAN-2   "
expect_line "$printer" 74 '|  DATE   | ODOMETER |       DESCRIPTION        |   COST   |   TAX   | CODE |'
expect_line "$printer" 117 '|=========|==========|==========================|==========|=========|======|'
expect_line "$printer" 119 '** PAID & MAINTENANCE CODES **'
expect_line "$printer" 122 "$(printf '        PAID A = %-15s     B = %-15s  C = %-15s' Cash Visa '')"
expect_line "$printer" 126 "$(printf 'MAINT G = %-13s H = %-13s I = %-13s J = %-13s' Oil Tires '' '')"
expect_line "$printer" 132 ' '
# The printed report is the report file's page, line for line.
e2e_expect_eq "$(text_lines "$printer" | sed -n '133,198p' | md5sum)" "$(text_lines "$gas_report" | md5sum)" \
    "the printed fuel-log report equals REPORT.GAS"
# Each page is padded to its 66th line with one-blank lines.
e2e_expect_eq "$(text_lines "$printer" | sed -n '56,66p' | grep -vcx ' ')" 0 "the fuel-log form ends with blank lines"
e2e_expect_eq "$(text_lines "$printer" | sed -n '62,66p;128,132p' | grep -vcx ' ')" 0 "the forms end their pages"

e2e_finish
