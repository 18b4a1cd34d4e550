#!/usr/bin/env bash
# tml, the command a user types: its options, the first start that makes a home with exactly
# the drive file, the configuration and the control file, a second start that changes none
# of them, the default home, and the terminal as it was found once the suite is left.
set -euo pipefail

BIN=${TML_BIN_DIR:?TML_BIN_DIR names the directory of the built programs}
SOCKET=tml-e2e-launcher-$$
WORK=$(mktemp -d /tmp/tml-e2e-launcher-XXXXXX)

# Small local helpers: one tmux server on a private socket, one 80x25 pane running a shell.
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
# Waits (up to 10 s) until the pane shows the text.
wait_for() {
    local i
    for i in $(seq 200); do
        screen | grep -qF -- "$1" && return 0
        sleep 0.05
    done
    fail "the pane never showed: $1"
}
bytes() { od -An -v -tx1 "$1" | tr -d ' \n'; }

# ---- options, outside tmux ----
out=$("$BIN/tml" --help) || fail "--help exited $?"
grep -qF 'Usage: tml [--home DIR]' <<<"$out" || fail "--help: $out"
grep -qF -- '--version' <<<"$out" || fail "--help does not name --version"
out=$("$BIN/tml" --version) || fail "--version exited $?"
grep -qE '^tml \(Tarnwick Motor Ledger\) [0-9]+\.[0-9]+' <<<"$out" || fail "--version: $out"
for bad in --bogus -x extra "--home"; do
    rc=0
    "$BIN/tml" $bad >"$WORK/out" 2>"$WORK/err" || rc=$?
    [ "$rc" = 2 ] || fail "tml $bad exited $rc, not 2"
    [ ! -s "$WORK/out" ] || fail "tml $bad wrote to stdout"
    grep -qF 'Usage: tml' "$WORK/err" || fail "tml $bad printed no usage on stderr"
done
[ ! -e "$WORK/user/.local" ] || fail "a refused command line made a home"

# ---- first start in an empty directory ----
start_shell
home=$WORK/empty
mkdir "$home"
type_line "stty -g > $WORK/stty.before; $BIN/tml --home $home; rc=\$?; stty -g > $WORK/stty.after; echo TML-EXIT=\$rc"
wait_for '**  MAIN MENU  **'
wait_for 'NO VEHICLE SELECTED'
screen | grep -qE 'DRIVE: +C' || fail "the status line does not show drive C"
[ "$(ls -A "$home" | sort | tr '\n' ' ')" = "TDRIVE.CTL TML.CFG TML.CTL " ] \
    || fail "the home holds: $(ls -A "$home" | tr '\n' ' ')"
expected_drive="0100202043$(printf '00%.0s' $(seq 123))"
[ "$(bytes "$home/TDRIVE.CTL")" = "$expected_drive" ] || fail "TDRIVE.CTL is $(bytes "$home/TDRIVE.CTL")"
[ "$(stat -c %s "$home/TML.CTL")" = 5888 ] || fail "TML.CTL is not 23 records of 256 bytes"
grep -qx 'C = \.' "$home/TML.CFG" || fail "TML.CFG maps no drive C"
grep -qx 'printer = PRINTER.TXT' "$home/TML.CFG" || fail "TML.CFG names no printer"
grep -qx '# printer = | lpr' "$home/TML.CFG" || fail "TML.CFG has no printer command example"
key F10
wait_for 'TML-EXIT=0'
cmp -s "$WORK/stty.before" "$WORK/stty.after" || fail "the terminal settings changed: $(cat "$WORK/stty.before") -> $(cat "$WORK/stty.after")"

# ---- a second start changes nothing ----
(cd "$home" && md5sum TDRIVE.CTL TML.CFG TML.CTL) >"$WORK/sums"
type_line "clear; $BIN/tml --home $home; echo SECOND-EXIT=\$?"
wait_for '**  MAIN MENU  **'
key F10
wait_for 'SECOND-EXIT=0'
(cd "$home" && md5sum -c --quiet "$WORK/sums") || fail "a second start changed the home"
[ "$(ls -A "$home" | wc -l)" = 3 ] || fail "a second start added files"

# ---- the default home ----
type_line "clear; $BIN/tml; echo DEFAULT-EXIT=\$?"
wait_for '**  MAIN MENU  **'
key F10
wait_for 'DEFAULT-EXIT=0'
default=$WORK/user/.local/share/tml
[ "$(ls -A "$default" | sort | tr '\n' ' ')" = "TDRIVE.CTL TML.CFG TML.CTL " ] \
    || fail "the default home holds: $(ls -A "$default" 2>&1 | tr '\n' ' ')"
type_line "clear; XDG_DATA_HOME=$WORK/xdg $BIN/tml; echo XDG-EXIT=\$?"
wait_for '**  MAIN MENU  **'
key F10
wait_for 'XDG-EXIT=0'
[ -f "$WORK/xdg/tml/TML.CTL" ] || fail "XDG_DATA_HOME was not followed"

echo "PASS launcher"
