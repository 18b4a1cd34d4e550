#!/usr/bin/env bash
# A pound home on the real terminal: tsetup's "$" offers the next currency (TML.CFG then
# says "currency = GBP", its other lines kept), and tml report writes the maintenance
# report's amounts with the pound in UTF-8 for the terminal, as byte 156 with --dos.
source "$(dirname "$0")/lib.sh"

home=$E2E_TMP/home-suite
e2e_make_vehicle_home "$home"

# ---- tsetup: "$" before the drive letter ----
E2E_DIR=$home e2e_start setup "exec $TML_BIN_DIR/tsetup"
e2e_wait_for 'ENTER THE DRIVE:'
e2e_screen_lacks 'CURRENCY:' || e2e_fail "a dollar home's setup screen shows no CURRENCY line"
e2e_type '$'
e2e_wait_for '(POUND)'
e2e_screen_lacks 'DATES:' || e2e_fail "the currency key shows no DATES line"
e2e_type C
e2e_wait_dead
grep -q '^currency = GBP' "$home/TML.CFG" || e2e_fail "TML.CFG does not say currency = GBP: $(cat "$home/TML.CFG")"
grep -q '^C = \.' "$home/TML.CFG" || e2e_fail "TML.CFG lost its drive line"
grep -q '^printer = PRINTER.TXT' "$home/TML.CFG" || e2e_fail "TML.CFG lost its printer line"

# ---- tml report: UTF-8 for the terminal, the file's bytes with --dos ----
"$TML_BIN_DIR/tml" add maintenance --home "$home" --vehicle VAN-2 --date 01-10-27 --description WASH --cost 25.00 \
    >/dev/null || e2e_fail "tml add maintenance failed"
terminal=$("$TML_BIN_DIR/tml" report maint --home "$home" --vehicle VAN-2) || e2e_fail "tml report maint failed"
grep -q $'Cost =        \xC2\xA325.00' <<<"$terminal" || e2e_fail "the report's total is not in UTF-8 pounds: $terminal"
dos_hex=$("$TML_BIN_DIR/tml" report maint --home "$home" --vehicle VAN-2 --dos | od -An -v -tx1 | tr -d ' \n')
[[ "$dos_hex" == *"$(e2e_text_hex 'Cost =        ')9c"* ]] || e2e_fail "the --dos report's pound is not byte 156"
e2e_finish
