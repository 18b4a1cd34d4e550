#!/usr/bin/env bash
# The record cards on the real terminal: from the main menu, F8 opens the identification
# cards of a new vehicle (its book only the vehicle manager's placeholder); a card added
# with a registration that expires 20 days from today replaces the placeholder,
# and the service program (F6) lists the registration as DUE SOON. F9 opens the insurance
# cards; a policy card added there is printed (F9, C, Y) to PRINTER.TXT on a page of 66
# lines.
source "$(dirname "$0")/lib.sh"

home=$E2E_TMP/home
e2e_make_vehicle_home "$home"
# The vehicle manager's record 1 of each card book: "1", the record number 1 and a blank.
placeholder() { { printf '1\001\000 '; head -c $(($2 - 4)) /dev/zero; } >"$home/VAN-2.$1"; }
placeholder IDR 1280
placeholder INS 1408
placeholder LON 1408
placeholder TIR 256
# The service books with their record 1 alone: nothing scheduled, no reminders.
for book in SRV REM; do { printf '\001\000  1'; head -c 123 /dev/zero; } >"$home/VAN-2.$book"; done

# DUE SOON means within a month, and the shortest month has 28 days: 20 days from today is
# inside the window on every day of the year.
expires=$(date -d "+20 days" +%m%d%y)
expires_text=$(date -d "+20 days" +%m-%d-%y)

E2E_DIR=$home e2e_start main "ESCDELAY=50 exec $TML_BIN_DIR/tmenu" tmux-256color
e2e_wait_for '**  MAIN MENU  **'

e2e_key F8
e2e_wait_for 'NO CARDS YET - F1 = ADD A CARD'
e2e_key F1
e2e_wait_for 'Esc   = CANCEL ADD'
# Year, make, then Tab past model, body, colour and VIN to the plate; Tab past the state,
# title and registration numbers to the expiry date; Tab past the purchase date, price and
# odometer; Enter in the seller writes the card.
e2e_type 2020
e2e_type TARNWICK
e2e_key Tab Tab Tab Tab Tab
e2e_type 'ABC 123'
e2e_key Tab Tab Tab Tab
e2e_type "$expires"
e2e_key Tab Tab Tab
e2e_type 'CORNER MOTORS'
e2e_key Enter
e2e_wait_for 'CARD 1'
e2e_expect_row 3 " YEAR 2020   MAKE TARNWICK            MODEL" "the card's first row"
e2e_expect_row 8 " REGISTRATION NUMBER                          EXPIRES $expires_text" "the expiry date"
[ "$(wc -c <"$home/VAN-2.IDR")" -eq 1280 ] || e2e_fail "the first card does not replace the placeholder"
e2e_expect_file_hex "$home/VAN-2.IDR" 0 "200100" "record 1 is a live card numbered 1"
e2e_expect_file_text "$home/VAN-2.IDR" 136 "$expires_text" "the expiry date is stored as typed"

e2e_key F10
e2e_wait_for '**  MAIN MENU  **'
e2e_key F6
e2e_wait_for 'REGISTRATION EXPIRES ABC 123'
e2e_screen | grep -A1 'REGISTRATION EXPIRES ABC 123' | grep -q 'DUE SOON' \
    || { e2e_fail "the registration is not DUE SOON"; e2e_show_screen; }

e2e_key F10
e2e_wait_for '**  MAIN MENU  **'
e2e_key F9
e2e_wait_for 'NO CARDS YET - F1 = ADD A CARD'
e2e_key F1
e2e_wait_for 'Esc   = CANCEL ADD'
e2e_type 'ACME MUTUAL'
e2e_key Enter
e2e_wait_for 'CARD 1'
e2e_key F9
e2e_wait_for 'PRINT THIS CARD (C) OR A BLANK CARD (B):'
e2e_type C
e2e_wait_for 'IS PRINTER READY (Y/N):'
e2e_type Y
e2e_wait_lines "$home/PRINTER.TXT" 66
sleep 0.3
e2e_settle
[ "$(wc -l <"$home/PRINTER.TXT")" -eq 66 ] || e2e_fail "the printed card is not one page of 66 lines"
tr -d '\r' <"$home/PRINTER.TXT" | grep -qx ' COMPANY ACME MUTUAL                     AGENT' \
    || e2e_fail "the printed card does not show the company"
tr -d '\r' <"$home/PRINTER.TXT" | sed -n 2p | grep -qx ' *\*\* INSURANCE \*\*' \
    || e2e_fail "the printed card has no title"

e2e_key F10
e2e_wait_for '**  MAIN MENU  **'
e2e_finish
