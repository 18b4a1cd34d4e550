#!/usr/bin/env bash
# The report menu and the report generator on the real terminal: from the main menu to the
# report menu, both reports to REPORT.GAS / REPORT.MNT and to the screen, then back to the
# report menu and the main menu. The vehicle's two logs are written field by field into a
# home that tml has made.
set -euo pipefail

BIN=${TML_BIN_DIR:?TML_BIN_DIR names the directory of the built programs}
SOCKET=tml-e2e-reports-$$
WORK=$(mktemp -d /tmp/tml-e2e-reports-XXXXXX)

tm() { tmux -L "$SOCKET" "$@"; }
cleanup() {
    tm kill-server 2>/dev/null || true
    rm -rf "$WORK" 2>/dev/null || { sleep 0.5; rm -rf "$WORK" || true; }
}
trap cleanup EXIT
screen() { tm capture-pane -p -J -t main | sed "s/ *$//"; }
fail() {
    echo "FAIL: $*" >&2
    echo "--- the pane:" >&2
    screen >&2 || true
    exit 1
}
start_shell() {
    mkdir -p "$WORK/user"
    tm -f /dev/null new-session -d -s main -x 80 -y 25 \
        "env -i HOME=$WORK/user HISTFILE= PATH=/usr/bin:/bin TERM=tmux-256color LC_ALL=C.UTF-8 ESCDELAY=50 PS1='$ ' bash --norc --noprofile"
    tm set -g status off
}
type_line() { tm send-keys -t main -l "$1"; tm send-keys -t main Enter; }
key() { tm send-keys -t main "$1"; sleep 0.1; }
# Waits (up to 15 s: the screen reports pause a few seconds a page) for the text.
wait_for() {
    local i
    for i in $(seq 300); do
        screen | grep -qF -- "$1" && return 0
        sleep 0.05
    done
    fail "the pane never showed: $1"
}
pane_row() { screen | sed -n "${1}p"; }

# ---- writing records field by field ----
# put FILE OFFSET TEXT: the text's bytes at the offset, the rest of the file as it is.
put() { printf '%s' "$3" | dd of="$1" bs=1 seek="$2" conv=notrunc status=none; }
# put_hex FILE OFFSET HEX
put_hex() { printf "$(printf '%s' "$3" | sed 's/../\\x&/g')" | dd of="$1" bs=1 seek="$2" conv=notrunc status=none; }
# zero_records FILE N: N records of 128 zero bytes.
zero_records() { head -c $((128 * $2)) /dev/zero >"$1"; }
number_hex() { printf '%02x002020' "$1"; }

# fuel_record FILE K DATE ODOMETER GALLONS FILL MPG COST PAID COMMENTS
fuel_record() {
    local f=$1 base=$((($2 - 1) * 128))
    put "$f" "$base" " "
    put_hex "$f" $((base + 1)) "$(number_hex "$2")"
    put "$f" $((base + 5)) "$(printf '%-8s%-9s%-8s%s%-8s%-8s%s%-18s' "$3" "$4" "$5" "$6" "$7" "$8" "$9" "${10}")"
}
# maint_record FILE N DATE ODOMETER DESCRIPTION COST TAX TOTAL CODES
maint_record() {
    local f=$1 base=$((($2 - 1) * 128))
    put "$f" "$base" "  "
    put_hex "$f" $((base + 2)) "$(number_hex "$2")"
    put "$f" $((base + 6)) "$(printf '%-8s%-7s%-24s%-9s%-7s%-9s%-3s' "$3" "$4" "$5" "$6" "$7" "$8" "$9")"
}

home=$WORK/home
start_shell
if [ -x "$BIN/tml" ] && [ -x "$BIN/tmenu" ]; then
    # The first start makes the home; F10 leaves the main menu again.
    type_line "$BIN/tml --home $home; echo TML-EXIT=\$?"
    wait_for '**  MAIN MENU  **'
    key F10
    wait_for 'TML-EXIT=0'
    direct=no
else
    echo "NOTE: tml or tmenu is not built; the report menu is started directly"
    mkdir -p "$home"
    { printf '\001\000\040\040C'; head -c 123 /dev/zero; } >"$home/TDRIVE.CTL"
    printf 'C = .\nprinter = PRINTER.TXT\n' >"$home/TML.CFG"
    # TML.CTL in its first state is enough here: record 1 is filled in below.
    head -c $((23 * 256)) /dev/zero >"$home/TML.CTL"
    direct=yes
fi

# ---- the selected vehicle and its logs ----
ctl=$home/TML.CTL
put "$ctl" 5 "$(printf '%-8s%-15s%-15s%-15s' VAN-2 CASH VISA CHECK)"
put "$ctl" $((5 + 8 + 6 * 15)) "$(printf '%-13s' OIL)"
put "$ctl" 247 "  "
put "$ctl" $((256 + 5)) "$(printf '%-40s' 'TARNWICK HAULAGE LTD')"

gas=$home/VAN-2.GAS
zero_records "$gas" 3
put_hex "$gas" 1 "$(number_hex 1)"
put "$gas" 13 "001000.0 "
put "$gas" 30 Y
fuel_record "$gas" 2 01-05-99 001250.0 010.0 Y " 25" 012.50 A "FIRST FILL"
fuel_record "$gas" 3 01-04-00 001500.0 010.0 Y " 25" 014.50 C "NEW YEAR"

mnt=$home/VAN-2.MNT
zero_records "$mnt" 2
maint_record "$mnt" 1 01-10-99 012000 "OIL CHANGE" 00025.00 001.50 " 26.5" "AG "
maint_record "$mnt" 2 01-03-00 012400 "LOAN PAYMENT" 00300.00 000.00 " 300" "B *"

if [ "$direct" = no ]; then
    type_line "$BIN/tml --home $home; echo TML-EXIT=\$?"
    wait_for '**  MAIN MENU  **'
    key F4
else
    type_line "cd $home && $BIN/tlmenu; echo TML-EXIT=\$?"
fi

# ---- the report menu ----
wait_for '**  REPORT MENU  **'
wait_for 'SELECTED VEHICLE:  VAN-2'
pane_row 24 | grep -qE 'SELECTED VEHICLE:  VAN-2 +DRIVE:  C' || fail "status line: $(pane_row 24)"

# ---- fuel-log report to REPORT.GAS ----
key F1
wait_for 'PRINT FUEL-LOG'
pane_row 4 | grep -qF 'FROM: 01-05-99 TO: 01-04-00' || fail "fuel options row 4: $(pane_row 4)"
key Enter
wait_for 'PRINT TO PRINTER (P), SCREEN (S), OR FILE (F):'
key F
wait_for '**  REPORT MENU #1  **'
report=$home/REPORT.GAS
[ -f "$report" ] || fail "no REPORT.GAS"
size=$(stat -c %s "$report")
[ $((size % 128)) = 0 ] || fail "REPORT.GAS is $size bytes, not whole blocks"
# The text ends at the first byte 26; what follows it fills the last block.
end=$(LC_ALL=C grep -abo $'\032' "$report" | head -1 | cut -d: -f1)
[ -n "$end" ] || fail "REPORT.GAS has no byte 26"
[ $((end + 128)) -gt "$size" ] || fail "REPORT.GAS has more than one block after its byte 26"
lines=$(head -c "$end" "$report" | grep -c $'\r$' || true)
[ "$lines" = 66 ] || fail "REPORT.GAS holds $lines lines, not one page of 66"
grep -qF ' 01-05-99     1250.0    10.0    Y    25.0    12.50     A   FIRST FILL' "$report" ||
    fail "REPORT.GAS lacks the first fill-up"
grep -qF '** GRAND TOTAL: Miles =       500.0  Gallons =       20.0  Cost =        $27.00' "$report" ||
    fail "REPORT.GAS lacks the grand total"
grep -qF '       AVG-MPG:  25.0' "$report" || fail "REPORT.GAS lacks the average"

# ---- maintenance report to REPORT.MNT ----
key F3
wait_for 'PRINT MAINT/ACCESS/MISC-LOG'
key Enter
wait_for 'PRINT TO PRINTER (P), SCREEN (S), OR FILE (F):'
key f
wait_for '**  REPORT MENU #1  **'
report=$home/REPORT.MNT
[ -f "$report" ] || fail "no REPORT.MNT"
[ $(($(stat -c %s "$report") % 128)) = 0 ] || fail "REPORT.MNT is not whole blocks"
grep -qF ' 01-03-00    12400   LOAN PAYMENT                300.00            300.00   B *' "$report" ||
    fail "REPORT.MNT lacks the loan payment"
grep -qF '         LOANS: Cost =       $300.00  Tax =        $0.00  Total =       $300.00' "$report" ||
    fail "REPORT.MNT lacks the loan total"

# ---- both reports to the screen ----
key F1
wait_for 'PRINT FUEL-LOG'
key Enter
wait_for 'PRINT TO PRINTER (P), SCREEN (S), OR FILE (F):'
key S
wait_for '** FUEL-LOG **'
wait_for ' 01-04-00     1500.0    10.0    Y    25.0    14.50     C   NEW YEAR'
wait_for '- TOTALS -'
wait_for 'AVG-MPG:  25.0'
wait_for '**  REPORT MENU #1  **'

key F3
wait_for 'PRINT MAINT/ACCESS/MISC-LOG'
key Enter
wait_for 'PRINT TO PRINTER (P), SCREEN (S), OR FILE (F):'
key s
wait_for '** MAINTENANCE/ACCESSORIES/MISCELLANEOUS-LOG **'
wait_for ' 01-10-99    12000   OIL CHANGE                   25.00    1.50     26.50   AG'
wait_for 'LOANS: Cost =       $300.00'
wait_for '**  REPORT MENU #1  **'

# ---- back to the report menu and the main menu ----
key F10
wait_for '**  REPORT MENU  **'
if [ "$direct" = no ]; then
    key S-F3
    wait_for '**  MAIN MENU  **'
    key F10
    wait_for 'TML-EXIT=0'
else
    key S-F4
    wait_for 'TML-EXIT=0'
fi
[ "$(dd if="$ctl" bs=1 skip=247 count=2 status=none)" = "  " ] || fail "the report request is not two blanks"

echo "PASS reports"
