#!/usr/bin/env bash
# The maintenance-log program on the real terminal: on a new vehicle's log two records are
# added, one is changed, the date of another hidden and one deleted, each through the keys a
# user presses; the screen is read after every step and the bytes of VAN.MNT at the end.
# F10 hands back to the main menu.
source "$(dirname "$0")/lib.sh"

home=$E2E_TMP/home-suite
e2e_make_home "$home"

# TML.CTL with the current vehicle VAN (record 1) and the company (record 2).
pad() { printf '%-*s' "$2" "$1"; }
{
    printf '\001\000 D\000'
    pad VAN 8
    pad CASH 15; pad '' 15; pad 'VISA CARD' 15; pad '' 45
    pad ENGINE 13; pad TYRES 13; pad '' 78
    pad '' 40
    pad '' 2
    head -c 7 /dev/zero
    printf '\002\000 D\000'
    pad 'TARNWICK HAULAGE' 40
    head -c 211 /dev/zero
} >"$home/TML.CTL"
# The log of a new vehicle: the placeholder record alone.
{ printf '1 \001\000  '; head -c 122 /dev/zero; } >"$home/VAN.MNT"
[ "$(wc -c <"$home/TML.CTL")" -eq 512 ] || e2e_fatal "fixture TML.CTL is not two records"

# expect_bytes OFFSET TEXT WHAT, expect_hex OFFSET HEX WHAT: bytes of VAN.MNT from OFFSET.
expect_bytes() { e2e_expect_file_text "$home/VAN.MNT" "$1" "$2" "$3"; }
expect_hex() { e2e_expect_file_hex "$home/VAN.MNT" "$1" "$2" "$3"; }
row_starts() { [[ "$(e2e_row "$1")" == "$2"* ]]; }
wait_row() { e2e_wait_until "row $1 starts with \"$2\"" row_starts "$1" "$2"; }

E2E_DIR=$home e2e_start main "ESCDELAY=50 exec $TML_BIN_DIR/tmaint" tmux-256color
e2e_wait_for "DISPLAY MAINTENANCE"
e2e_expect_eq "$(e2e_row 5)" "$(printf '%-80s' '   1')" "a new log shows record 1 alone"
e2e_expect_screen_has "F10 = RETURN TO MAIN MENU"
row_starts 1 "▀▀▀▀ VAN ▀" || e2e_fail "the title bar names the vehicle"

# ---- Add two records ----
e2e_key F1
e2e_wait_for "ADD MAINTENANCE"
e2e_wait_for "▒▒-▒▒-▒▒  ▒▒▒▒▒▒  ▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒ ▒▒,▒▒▒.▒▒ ▒▒▒.▒▒            ▒▒▒"
e2e_type "031586045000BRAKES"
e2e_key Tab
e2e_type "0012500"
e2e_type "00750"
e2e_wait_for "A = CASH"
e2e_type "Bh*"
e2e_wait_for "Enter = WRITE ADD"
e2e_key Enter
wait_row 5 "   1  03-15-86   45000  BRAKES"
e2e_type "041586046000TYRES"
e2e_key Tab
e2e_type "002000001000c +"
e2e_key Enter
wait_row 6 "   2  04-15-86   46000  TYRES"
e2e_key Escape
e2e_wait_for "DISPLAY MAINTENANCE"
e2e_expect_eq "$(e2e_row 5)" \
    "   1  03-15-86   45000  BRAKES                      125.00   7.50    132.50  Bh*" "record 1 on the page"
e2e_expect_eq "$(wc -c <"$home/VAN.MNT")" 256 "two records in the log"
expect_hex 0 "202001002020" "record 1 replaced the placeholder"
expect_bytes 6 "03-15-86045000 $(pad BRAKES 24)00125.00 007.50  132.5   Bh*" "record 1"
expect_hex 73 "$(printf '%0110d' 0)" "record 1 unused bytes"
expect_bytes 128 "  " "record 2 status and flag"
expect_bytes 134 "04-15-86046000 $(pad TYRES 24)00200.00 010.00  210     c  " "record 2"

# ---- Change record 2's description ----
e2e_key F2
e2e_wait_for "ENTER RECORD NUMBER:"
e2e_type "0002"
e2e_wait_for "Enter = WRITE CHANGE"
e2e_key End End
e2e_type "REAR TYRES"
e2e_key Enter
wait_row 6 "   2  04-15-86   46000  REAR TYRES"
e2e_key Escape
e2e_wait_for "DISPLAY MAINTENANCE"
expect_bytes 134 "04-15-86 46000 $(pad 'REAR TYRES' 24)$(pad ' 200' 9)$(pad ' 10' 7)$(pad ' 210' 9)c  " \
    "record 2 changed: the numbers not typed in their converted shape"

# ---- Change record 2's odometer, correcting a digit with Backspace ----
e2e_key F2
e2e_wait_for "ENTER RECORD NUMBER:"
e2e_type "0002"
e2e_wait_for "Enter = WRITE CHANGE"
e2e_key End
e2e_type "04"
e2e_key BSpace
e2e_wait_for "   2  04-15-86  0▒▒▒▒▒  REAR TYRES"
e2e_type "46500"
e2e_key Enter
wait_row 6 "   2  04-15-86   46500  REAR TYRES"
e2e_key Escape
e2e_wait_for "DISPLAY MAINTENANCE"
expect_bytes 134 "04-15-86046500 $(pad 'REAR TYRES' 24)" "record 2's odometer retyped after a Backspace"

# ---- Hide the date of record 1 ----
e2e_key S-F1
e2e_wait_for "CHANGE MAINTENANCE"
e2e_wait_for "ENTER RECORD NUMBER:"
e2e_type "0001"
wait_row 5 "   1             45000  BRAKES"
e2e_key Escape
e2e_wait_for "DISPLAY MAINTENANCE"
expect_bytes 0 " Y" "record 1's date hidden"

# ---- Delete record 2 ----
e2e_key F3
e2e_wait_for "DELETE MAINTENANCE"
e2e_type "0002"
e2e_wait_for "** ARE YOU SURE? **"
e2e_key Enter
wait_row 6 "   *   "
e2e_wait_for "DISPLAY MAINTENANCE"
e2e_expect_eq "$(e2e_row 6)" "$(printf '%-80s' '   *')" "a deleted record is a blank row with its star"
expect_bytes 128 "D " "record 2 deleted"
expect_bytes 134 "04-15-86046500 REAR TYRES" "the deleted record keeps its fields"

# A deleted record cannot be deleted again.
e2e_key F3
e2e_wait_for "ENTER RECORD NUMBER:"
e2e_type "0002"
e2e_wait_for "* INVALID RECORD NUMBER *"
e2e_key Escape
e2e_wait_for "DISPLAY MAINTENANCE"

# ---- Back to the main menu ----
e2e_key F10
e2e_wait_for "**  MAIN MENU  **"
e2e_expect_eq "$(wc -c <"$home/VAN.MNT")" 256 "the log keeps its two records"
e2e_finish
