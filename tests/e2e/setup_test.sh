#!/usr/bin/env bash
# The drive setup on the real terminal: a lower-case letter and F1 refused with the message,
# the capital written as 01 00 20 20 43 with the rest of the record kept, one beep for each
# refused key and one for the letter; an empty drive file made one whole record; no drive
# file at all is "File not found" and nothing is created; the terminal settings are as they
# were afterwards.
set -euo pipefail

BIN=${TML_BIN_DIR:?TML_BIN_DIR names the directory of the built programs}
SOCKET=tml-e2e-setup-$$
WORK=$(mktemp -d /tmp/tml-e2e-setup-XXXXXX)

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
type_line() { tm send-keys -t main -l "$1"; tm send-keys -t main Enter; }
key() { tm send-keys -t main "$@"; sleep 0.1; }
wait_for() {
    local i
    for i in $(seq 200); do
        screen | grep -qF -- "$1" && return 0
        sleep 0.05
    done
    fail "the pane never showed: $1"
}
bytes() { od -An -v -tx1 "$1" | tr -d ' \n'; }
# Bytes 5-127 of a drive file carry a pattern, so that a rewrite that loses them shows.
patterned_drive_file() {
    printf '\001\000\040\040D'
    local i
    for i in $(seq 5 127); do printf "\\$(printf %03o $(((i * 7 + 3) % 256)))"; done
}

tm -f /dev/null new-session -d -s main -x 80 -y 25 \
    "env -i HOME=$WORK HISTFILE= PATH=/usr/bin:/bin TERM=tmux-256color LC_ALL=C.UTF-8 ESCDELAY=50 PS1='$ ' bash --norc --noprofile"
tm set -g status off
# Every bell the pane rings is one line of this file.
tm set-hook -g alert-bell "run-shell 'echo bell >> $WORK/bells'"
bell_count() { cat "$WORK/bells" 2>/dev/null | wc -l; }
wait_for_bells() {
    local i
    for i in $(seq 100); do
        [ "$(bell_count)" -ge "$1" ] && return 0
        sleep 0.05
    done
    fail "expected $1 beeps, heard $(bell_count)"
}
type_line "stty -g > $WORK/stty.before"

# ---- refusal, then the capital letter ----
mkdir "$WORK/kept"
patterned_drive_file >"$WORK/kept/TDRIVE.CTL"
original=$(bytes "$WORK/kept/TDRIVE.CTL")
[ ${#original} = 256 ] || fail "the drive file fixture is not 128 bytes"
type_line "clear; cd $WORK/kept && $BIN/tsetup; rc=\$?; stty -g > $WORK/stty.after; echo RC=\$rc"
wait_for 'ENTER THE DRIVE:'
screen | head -1 | grep -qx 'TDRIVE  .CTL' || fail "row 1 is not the listing of TDRIVE.CTL"
key c
wait_for '* INVALID CHARACTER - VALID CHARACTERS ARE:  A - Z (CAPS) *'
wait_for_bells 1
[ "$(bytes "$WORK/kept/TDRIVE.CTL")" = "$original" ] || fail "a refused key changed the drive file"
key F1
wait_for_bells 2
screen | sed -n 18p | grep -qx '    ENTER THE DRIVE: .' || fail "F1 changed the prompt row"
key C
wait_for 'RC=0'
wait_for_bells 3
sleep 0.3
[ "$(bell_count)" = 3 ] || fail "$(bell_count) beeps for two refused keys and the accepted letter"
[ "$(bytes "$WORK/kept/TDRIVE.CTL")" = "0100202043${original:10}" ] \
    || fail "TDRIVE.CTL is $(bytes "$WORK/kept/TDRIVE.CTL")"
cmp -s "$WORK/stty.before" "$WORK/stty.after" || fail "the terminal settings changed"

# ---- an empty drive file ----
mkdir "$WORK/empty-file"
: >"$WORK/empty-file/TDRIVE.CTL"
type_line "clear; cd $WORK/empty-file && $BIN/tsetup; echo RC=\$?"
wait_for 'ENTER THE DRIVE:'
key Q
wait_for 'RC=0'
[ "$(bytes "$WORK/empty-file/TDRIVE.CTL")" = "0100202051$(printf '00%.0s' $(seq 123))" ] \
    || fail "the empty drive file became $(bytes "$WORK/empty-file/TDRIVE.CTL")"

# ---- no drive file ----
mkdir "$WORK/none"
type_line "clear; cd $WORK/none && $BIN/tsetup; rc=\$?; stty -g > $WORK/stty.after; echo RC=\$rc"
wait_for 'RC=1'
screen | grep -qE '^File not found at address [0-9A-F]{4}:[0-9A-F]{4}$' || fail "no File not found line"
screen | grep -qF 'ENTER THE DRIVE' && fail "the prompt was shown without a drive file"
[ -z "$(ls -A "$WORK/none")" ] || fail "tsetup left files behind: $(ls -A "$WORK/none")"
cmp -s "$WORK/stty.before" "$WORK/stty.after" || fail "the terminal settings changed after the failure"

echo "PASS setup"
