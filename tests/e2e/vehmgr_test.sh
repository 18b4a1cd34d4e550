#!/usr/bin/env bash
# The vehicle manager on the real terminal, reached the way a user reaches it: tml starts
# the main menu, F1 the vehicle manager. A vehicle is added with code texts and a beginning
# odometer, selected, and F10 goes back to the main menu; then the control file and the
# vehicle's nine files on disk are checked byte by byte.
set -euo pipefail

BIN=${TML_BIN_DIR:?TML_BIN_DIR names the directory of the built programs}
SOCKET=tml-e2e-vehmgr-$$
WORK=$(mktemp -d /tmp/tml-e2e-vehmgr-XXXXXX)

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
text() { tm send-keys -t main -l "$1"; sleep 0.1; }
# Waits (up to 10 s) until the pane shows the text.
wait_for() {
    local i
    for i in $(seq 200); do
        screen | grep -qF -- "$1" && return 0
        sleep 0.05
    done
    fail "the pane never showed: $1"
}
# Row n (1-25) of the pane.
pane_row() { screen | sed -n "${1}p"; }
# Hex of count bytes of a file from offset.
hex() { od -An -v -tx1 -j "$2" -N "$3" "$1" | tr -d ' \n'; }
text_hex() { printf '%s' "$1" | od -An -v -tx1 | tr -d ' \n'; }
expect_bytes() {  # file offset expected-text what
    local got want
    got=$(hex "$1" "$2" "${#3}")
    want=$(text_hex "$3")
    [ "$got" = "$want" ] || fail "$4: bytes $2.. of $(basename "$1") are $got, not $want"
}
expect_hex() {  # file offset hex what
    local got
    got=$(hex "$1" "$2" $((${#3} / 2)))
    [ "$got" = "$3" ] || fail "$4: bytes $2.. of $(basename "$1") are $got, not $3"
}
zeros_hex() { printf '%0*d' $(($1 * 2)) 0; }

home=$WORK/home
start_shell
if [ -x "$BIN/tml" ] && [ -x "$BIN/tmenu" ]; then
    type_line "$BIN/tml --home $home; echo TML-EXIT=\$?"
    wait_for '**  MAIN MENU  **'
    key F1
else
    # Without the launcher and the menu: a home holding only the drive file and the
    # configuration; the vehicle manager makes TML.CTL itself.
    echo "NOTE: tml or tmenu is not built; the vehicle manager is started directly"
    mkdir -p "$home"
    { printf '\001\000\040\040C'; head -c 123 /dev/zero; } >"$home/TDRIVE.CTL"
    printf 'C = .\nprinter = PRINTER.TXT\n' >"$home/TML.CFG"
    type_line "cd $home && $BIN/tvehmgr; echo TML-EXIT=\$?"
fi

wait_for 'F1 = SELECT VEHICLE FOR USE'
wait_for 'F10 = RETURN TO MAIN MENU'
screen | grep -qF 'Tarnwick Motor Ledger' || fail "no product line on the title screen"

# ---- add VAN-2 ----
key F2
wait_for 'ENTER VEHICLE NAME:'
pane_row 1 | grep -qF 'ADD NEW VEHICLE' || fail "no add heading on row 1"
text van-2
wait_for 'ENTER VEHICLE NAME: VAN-2'
wait_for 'Enter = ADD NEW VEHICLE'
key Enter
wait_for '** CREATING CONTROL FILE **'
wait_for 'VEHICLE NAME: VAN-2'
text Cash
key End
text Visa
key Enter
wait_for 'MAINT-CODE G:'
text Oil
key Enter
wait_for 'TRAVEL-CODE A:'
text Work
key Enter
wait_for '** CREATING FUEL-LOG FILE **'
wait_for 'BEGINNING ODOMETER:'
text 0123456
wait_for 'BEGINNING ODOMETER: 012345.6'
wait_for 'Enter = ADD NEW VEHICLE'
key Enter
wait_for 'F1 = SELECT VEHICLE FOR USE'

# ---- select it ----
key F1
wait_for 'ENTER VEHICLE NAME:'
pane_row 1 | grep -qF 'SELECT VEHICLE' || fail "no select heading on row 1"
pane_row 3 | grep -qE '^ VAN-2$' || fail "the vehicle list does not show VAN-2 on row 3"
text VAN-2
key Enter
wait_for 'F1 = SELECT VEHICLE FOR USE'

# ---- F10 back ----
key F10
if [ -x "$BIN/tmenu" ]; then
    wait_for '**  MAIN MENU  **'
    key F10
    wait_for 'TML-EXIT=0'
else
    # No main menu to hand over to: the hand-over itself fails, after every file is written.
    wait_for 'TML-EXIT=1'
    screen | grep -qE '^File not found at address' || fail "F10 without tmenu did not say File not found"
fi

# ---- the files on disk ----
ctl=$home/TML.CTL
[ "$(stat -c %s "$ctl")" = $((23 * 256)) ] || fail "TML.CTL is not 23 records long"
texts="Cash           Visa           $(printf '%60s')Oil          $(printf '%91s')Work      $(printf '%30s')"
# Slot 4: record number 4, active, the name and the texts as typed.
expect_hex "$ctl" $((3 * 256)) 04002020 "slot 4 number and status"
expect_bytes "$ctl" $((3 * 256 + 5)) "VAN-2   $texts" "slot 4 name and texts"
# Record 1: the selected vehicle, with no report request.
expect_hex "$ctl" 0 01002044 "record 1 number and status"
expect_bytes "$ctl" 5 "VAN-2   $texts" "record 1 name and texts"
expect_bytes "$ctl" 247 "  " "record 1 report request"
# Slot 5 is still free.
expect_hex "$ctl" $((4 * 256)) 05002044 "slot 5"

gas=$home/VAN-2.GAS
[ "$(stat -c %s "$gas")" = 128 ] || fail "VAN-2.GAS is not one record long"
expect_hex "$gas" 0 "00010020200000000000000000$(text_hex '012345.6 ')$(zeros_hex 8)59$(zeros_hex 97)" \
    "the beginning record"
mnt=$home/VAN-2.MNT
[ "$(stat -c %s "$mnt")" = 128 ] || fail "VAN-2.MNT is not one record long"
expect_hex "$mnt" 0 "312001002020$(zeros_hex 122)" "the maintenance placeholder"
for entry in TRV:128:310100202000 TIR:256:31010020 INS:1408:31010020 LON:1408:31010020 \
             IDR:1280:31010020 REM:128:0100202031 SRV:128:0100202031; do
    IFS=: read -r extension length start <<<"$entry"
    file=$home/VAN-2.$extension
    [ -f "$file" ] || fail "VAN-2.$extension was not created"
    [ "$(stat -c %s "$file")" = "$length" ] || fail "VAN-2.$extension is not $length bytes"
    expect_hex "$file" 0 "$start$(zeros_hex $((length - ${#start} / 2)))" "record 1 of VAN-2.$extension"
done

echo "PASS vehmgr"
