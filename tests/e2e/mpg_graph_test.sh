#!/usr/bin/env bash
# The fuel log's MPG chart on the real terminal: Shift+F2 (as tmux sends it) draws the two
# full fills of the one-vehicle home as bars of block characters beside the scale, with the
# average and the dates; any key brings the page back; in the C locale the blocks fall back
# to their ASCII stand-ins.
source "$(dirname "$0")/lib.sh"

BIN=$TML_BIN_DIR
home=$E2E_TMP/suite
e2e_make_vehicle_home "$home"

check_graph() {
    local full=$1 rule=$2
    e2e_wait_for 'MPG GRAPH'
    # 20.0 MPG (record 2) and 12.5 MPG (record 4, over the partial fill before it).
    e2e_expect_row 3 "20${full}" 'the top of the scale and the full bar of 20 MPG'
    e2e_expect_row 10 "16${full}" 'the middle of the scale'
    # 12.5 MPG is two steps of the 30 from 12 to 20: one full cell.
    e2e_expect_row 17 "12${full}${full}" 'the bottom of the scale and the bar of 12.5 MPG'
    # The average (15.5, 13 steps up) crosses the low bar's column on row 11.
    e2e_expect_row 11 "  ${full}${rule}" 'the average line beside the high bar'
    e2e_expect_row 18 '  01-05-86  02-02-86' 'the dates under the chart'
    grep -qF 'AVG-MPG =  15.5' <<<"$(e2e_row 21)" || e2e_fail "the average: $(e2e_row_trimmed 21)"
    grep -qF '2 FULL FILLS' <<<"$(e2e_row 21)" || e2e_fail "the count: $(e2e_row_trimmed 21)"
    e2e_expect_row 22 ' ANY KEY = RETURN TO FUEL-LOG' 'the way back'
}

e2e_start_shell main
e2e_line "cd $home && $BIN/tfuel; echo TML-EXIT=\$?"
e2e_wait_for 'DISPLAY FUEL-LOG'
grep -qF 'SF2 = GRAPH' <<<"$(e2e_row 22)" || e2e_fatal "no SF2 help line: $(e2e_row_trimmed 22)"
page=$(e2e_screen)

e2e_key S-F2
check_graph '█' '─'
e2e_key x
e2e_wait_for 'DISPLAY FUEL-LOG'
e2e_expect_eq "$(e2e_screen)" "$page" 'the page as it was'
e2e_key F10
e2e_wait_for '**  MAIN MENU  **'
e2e_key F10
e2e_wait_for 'TML-EXIT=0'

# In the C locale the full block is "#" and the average's rule "-".
e2e_line "cd $home && LC_ALL=C $BIN/tfuel; echo TML-EXIT=\$?"
e2e_wait_for 'DISPLAY FUEL-LOG'
e2e_key S-F2
check_graph '#' '-'
e2e_key Enter
e2e_wait_for 'DISPLAY FUEL-LOG'

e2e_finish
