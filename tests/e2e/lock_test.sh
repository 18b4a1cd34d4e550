#!/usr/bin/env bash
# One program of the suite at a time: a second one started on the same control file while
# the main menu runs says so and writes nothing, also after the menu has handed over to
# the next program, and starts normally once the first has ended.
set -euo pipefail

BIN=${TML_BIN_DIR:?TML_BIN_DIR names the directory of the built programs}
SOCKET=tml-e2e-lock-$$
WORK=$(mktemp -d /tmp/tml-e2e-lock-XXXXXX)

tm() { tmux -L "$SOCKET" "$@"; }
cleanup() {
    tm kill-server 2>/dev/null || true
    rm -rf "$WORK" 2>/dev/null || { sleep 0.5; rm -rf "$WORK" || true; }
}
trap cleanup EXIT
screen() { tm capture-pane -p -J -t "$1" | sed "s/ *$//"; }
fail() {
    echo "FAIL: $*" >&2
    for w in first second; do
        echo "--- window $w:" >&2
        screen "$w" >&2 || true
    done
    exit 1
}
shell_command="env -i HOME=$WORK HISTFILE= PATH=/usr/bin:/bin TERM=tmux-256color LC_ALL=C.UTF-8 ESCDELAY=50 PS1='$ ' bash --norc --noprofile"
type_line() { tm send-keys -t "$1" -l "$2"; tm send-keys -t "$1" Enter; }
key() { tm send-keys -t "$1" "$2"; sleep 0.1; }
wait_for() {
    local i
    for i in $(seq 200); do
        screen "$1" | grep -qF -- "$2" && return 0
        sleep 0.05
    done
    fail "window $1 never showed: $2"
}
snapshot() { (cd "$home" && ls -A --full-time && md5sum ./*) ; }

home=$WORK/home
mkdir -p "$home"
{ printf '\001\000\040\040C'; head -c 123 /dev/zero; } >"$home/TDRIVE.CTL"
printf 'C = .\nprinter = PRINTER.TXT\n' >"$home/TML.CFG"

# The menu runs from a directory where its vehicle manager is another copy of tmenu: a
# program of the suite that adopts the lock it is handed.
stand_ins=$WORK/bin
mkdir "$stand_ins"
cp "$BIN/tmenu" "$stand_ins/tmenu"
cp "$BIN/tmenu" "$stand_ins/tvehmgr"

tm -f /dev/null new-session -d -s lock -n first -x 80 -y 25 "$shell_command"
tm set -g status off
tm new-window -d -t lock -n second "$shell_command"
type_line first "cd $home"
type_line second "cd $home"

type_line first "$stand_ins/tmenu; echo FIRST-RC=\$?"
wait_for first '**  MAIN MENU  **'
snapshot >"$WORK/before"

# A second main menu, and a vehicle manager, while the first menu runs.
type_line second "$BIN/tmenu; echo SECOND-RC=\$?"
wait_for second 'SECOND-RC=1'
screen second | grep -qF 'only one may run at a time' || fail "the second menu did not say why it stopped"
if [ -x "$BIN/tvehmgr" ]; then
    type_line second "clear; $BIN/tvehmgr; echo VEHMGR-RC=\$?"
    wait_for second 'VEHMGR-RC=1'
    screen second | grep -qF 'only one may run at a time' || fail "tvehmgr did not say why it stopped"
fi
snapshot >"$WORK/after"
diff "$WORK/before" "$WORK/after" >&2 || fail "a refused program changed the home"

# After the hand-over the lock travels with the next program.
key first F1
for i in $(seq 100); do
    [ "$(tm display -p -t first '#{pane_current_command}')" = tvehmgr ] && break
    sleep 0.05
done
[ "$(tm display -p -t first '#{pane_current_command}')" = tvehmgr ] || fail "F1 did not hand over"
wait_for first '**  MAIN MENU  **'
type_line second "clear; $BIN/tmenu; echo THIRD-RC=\$?"
wait_for second 'THIRD-RC=1'
screen second | grep -qF 'only one may run at a time' || fail "the lock was lost in the hand-over"
snapshot >"$WORK/after"
diff "$WORK/before" "$WORK/after" >&2 || fail "a refused program changed the home"

# Once the first has ended, a new one starts.
key first F10
wait_for first 'FIRST-RC=0'
type_line second "clear; $BIN/tmenu; echo FOURTH-RC=\$?"
wait_for second '**  MAIN MENU  **'
key second F10
wait_for second 'FOURTH-RC=0'

echo "PASS lock"
