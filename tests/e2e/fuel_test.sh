#!/usr/bin/env bash
# The fuel-log program on the real terminal. A home is laid out byte by byte: the drive
# file, TML.CFG, TML.CTL whose current vehicle is VAN with two paid-code texts, and
# VAN.GAS holding only its beginning record. tfuel is started there; three fill-ups are
# typed into the add form (one full fill, a partial, a full fill over both stretches), Esc
# leaves add, Shift+F1 shows the totals; the page on the screen and the records in the file
# are checked byte for byte. F10 then hands over to the main menu.
source "$(dirname "$0")/lib.sh"

home=$E2E_TMP/suite
e2e_make_home "$home"

# ---- TML.CTL: records 1-23 in their first state, record 1 naming VAN ----
# control_record NUMBER NAME PAID-TEXTS: number, blank, status "D", reserved blank, the
# name, the six paid texts (90), the maintenance and travel texts (144), no report request.
control_record() {
    printf "\\x$(printf %02x "$1")\\x00 D %-8s%-90s%-144s  %7s" "$2" "$3" "" ""
}
{
    control_record 1 VAN "CASH           VISA CARD"
    printf '\x02\x00 D %-40s%211s' "TARNWICK HAULAGE" ""
    for n in $(seq 3 23); do control_record "$n" "" ""; done
} >"$home/TML.CTL"
[ "$(stat -c %s "$home/TML.CTL")" = $((23 * 256)) ] || e2e_fatal "TML.CTL was not laid out as 23 records"

# ---- VAN.GAS: the beginning record as the vehicle manager writes it ----
{
    printf '\x00\x01\x00  '
    head -c 8 /dev/zero
    printf '001000.0 '
    head -c 8 /dev/zero
    printf 'Y'
    head -c 97 /dev/zero
} >"$home/VAN.GAS"
gas=$home/VAN.GAS

# expect_record K HEX: record K of VAN.GAS, all 128 bytes.
expect_record() {
    e2e_expect_eq "$(e2e_file_hex "$gas" $((($1 - 1) * 128)) 128)" "$2" "record $1 of VAN.GAS"
}
pad() { printf "%-$2s" "$1"; }
# Row N as tmux shows it, without the padding to 80 (the shade and bars are multi-byte).
raw_row() { e2e_tmux capture-pane -p -N -t "$E2E_SESSION" | sed -n "${1}p"; }
row_is() { [ "$(e2e_row "$1")" = "$2" ]; }
wait_row() { e2e_wait_until "row $1 shows \"$2\"" row_is "$1" "$2"; }

E2E_DIR=$home e2e_start main "$TML_BIN_DIR/tfuel" tmux-256color
e2e_wait_for "  DISPLAY FUEL-LOG  "
e2e_wait_for "F10 = RETURN TO MAIN MENU"
e2e_expect_eq "$(e2e_row 3)" "$(pad " REC   DATE    ODOMETER   # GAL   FLL   MPG     COST    PAID     COMMENTS" 80)" \
    "the column headings"
e2e_expect_eq "$(e2e_row 5)" "$(pad "   1             1000.0" 80)" "the beginning record's row"
raw_row 1 | grep -qF "▀▀▀▀ VAN ▀▀▀▀▀" || e2e_fail "the vehicle name is not boxed in the title bar"

# ---- three fill-ups ----
# The form drops keys typed ahead of it, so each record is typed once its form is up: the
# screen is only brought up to date when the program waits for a key, by then after the drop.
e2e_key F1
e2e_wait_for "Esc = CANCEL ADD  "
e2e_wait_for "  ADD FUEL-LOG  "
raw_row 16 | grep -qF "▒▒-▒▒-▒▒  ▒▒▒▒▒▒.▒   ▒▒▒.▒    ▒           ▒▒▒.▒▒    ▒    ▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒" ||
    e2e_fail "row 16 does not show the masks of the fill-up form"

e2e_type "010486""0011000""0100""Y""01250"
# In the paid field the list of the vehicle's paid-code texts is shown.
e2e_wait_for "A = CASH"
e2e_wait_for "B = VISA CARD"
e2e_type "A"
e2e_wait_for "Enter = WRITE ADD"
e2e_screen_has "A = CASH" && e2e_fail "the paid-code list stayed after the paid field"
e2e_type "FIRST"
e2e_key Enter
wait_row 6 "$(pad "   2 01-04-86    1100.0    10.0    Y    10.0    12.50    A    FIRST" 80)"
e2e_wait_for "Esc = CANCEL ADD  "

e2e_type "011086""0011500""0050""n""00600"" ""PARTIAL"
e2e_key Enter
wait_row 7 "$(pad "   3 01-10-86    1150.0     5.0    n             6.00         PARTIAL" 80)"
e2e_wait_for "Esc = CANCEL ADD  "

e2e_type "012086""0013000""0100""Y""01300""c""TRIP"
e2e_key Enter
wait_row 8 "$(pad "   4 01-20-86    1300.0    10.0    Y    13.3    13.00    c    TRIP" 80)"
e2e_wait_for "Esc = CANCEL ADD  "

e2e_key Escape
e2e_wait_for "  DISPLAY FUEL-LOG  "
e2e_wait_for "F1  = ADD"
e2e_expect_eq "$(e2e_row 16)" "$(pad "" 80)" "row 16 after Esc"
e2e_expect_eq "$(e2e_row 5)" "$(pad "   1             1000.0" 80)" "row 5 of the page"
e2e_expect_eq "$(e2e_row 9)" "$(pad "" 80)" "row 9 of the page"
e2e_expect_eq "$(e2e_row 21)" "$(pad " F1  = ADD                       SF1 = AMPG                PgUp = BACK 10" 80)" \
    "the first help line"

# ---- the file ----
e2e_expect_eq "$(stat -c %s "$gas")" 512 "VAN.GAS holds four records"
expect_record 2 "20""02002020$(e2e_text_hex "01-04-86001100.0 010.0   Y 10     012.50  A$(pad FIRST 18)")$(e2e_zeros_hex 62)"
expect_record 3 "20""03002020$(e2e_text_hex "01-10-86001150.0 005.0   n")$(e2e_zeros_hex 8)$(e2e_text_hex "006.00   $(pad PARTIAL 18)")$(e2e_zeros_hex 62)"
# 200 miles over 5.0 + 10.0 gallons: 13.333..., cut to eight characters.
expect_record 4 "20""04002020$(e2e_text_hex "01-20-86001300.0 010.0   Y 13.3333013.00  c$(pad TRIP 18)")$(e2e_zeros_hex 62)"

# ---- totals ----
e2e_key S-F1
e2e_wait_for "AVERAGE MILES PER GALLON =  12.0"
e2e_expect_eq "$(e2e_row 21)" "$(pad "   TOTAL:   MILES =    300.0     GALLONS =     25.0     COST =     \$31.50" 80)" \
    "the totals line"
e2e_expect_eq "$(e2e_row 23)" "$(pad "    AMPG:   MILES =    300.0     GALLONS =     25.0     COST =     \$31.50" 80)" \
    "the average line"
e2e_wait_for "F1  = ADD"

# ---- F10: back to the main menu ----
e2e_key F10
if [ -x "$TML_BIN_DIR/tmenu" ]; then
    e2e_wait_for "**  MAIN MENU  **"
    e2e_key F10
    e2e_wait_dead
    e2e_expect_eq "$(e2e_exit_status)" 0 "the main menu's exit status"
else
    echo "NOTE: tmenu is not built; the hand-over to it fails after the files are closed"
    e2e_wait_dead
    e2e_expect_screen_has "File not found at address"
fi
e2e_expect_eq "$(stat -c %s "$gas")" 512 "VAN.GAS after the hand-over"

e2e_finish
