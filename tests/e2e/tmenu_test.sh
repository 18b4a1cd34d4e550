#!/usr/bin/env bash
# The main menu's hand-overs on the real terminal. A copy of tmenu runs from a directory of
# stand-in programs, so that each function key is seen to start its sibling executable,
# with the menu's loading message still on the screen, the terminal settings back to normal
# and the lock passed on; a program missing there is "File not found". Then the real
# programs, as far as they are built: F1 to the vehicle manager and F10 back to the menu.
set -euo pipefail

BIN=${TML_BIN_DIR:?TML_BIN_DIR names the directory of the built programs}
SOCKET=tml-e2e-tmenu-$$
WORK=$(mktemp -d /tmp/tml-e2e-tmenu-XXXXXX)

tm() { tmux -L "$SOCKET" "$@"; }
cleanup() { tm kill-server 2>/dev/null || true; rm -rf "$WORK"; }
trap cleanup EXIT
screen() { tm capture-pane -p -J -t main | sed "s/ *$//"; }
fail() {
    echo "FAIL: $*" >&2
    echo "--- the pane:" >&2
    screen >&2 || true
    exit 1
}
start_shell() {
    tm -f /dev/null new-session -d -s main -x 80 -y 25 \
        "env -i HOME=$WORK PATH=/usr/bin:/bin TERM=tmux-256color LC_ALL=C.UTF-8 ESCDELAY=50 PS1='$ ' bash --norc --noprofile"
    tm set -g status off
}
type_line() { tm send-keys -t main -l "$1"; tm send-keys -t main Enter; }
key() { tm send-keys -t main "$1"; sleep 0.1; }
wait_for() {
    local i
    for i in $(seq 200); do
        screen | grep -qF -- "$1" && return 0
        sleep 0.05
    done
    fail "the pane never showed: $1"
}
# A home with drive C in it; tmenu makes TML.CTL itself.
make_home() {
    mkdir -p "$1"
    { printf '\001\000\040\040C'; head -c 123 /dev/zero; } >"$1/TDRIVE.CTL"
    printf 'C = .\nprinter = PRINTER.TXT\n' >"$1/TML.CFG"
}

home=$WORK/home
make_home "$home"

# The stand-ins report how they were started: their name, the current directory, the
# terminal settings at that moment and whether a lock descriptor came with them.
stand_ins=$WORK/bin
mkdir "$stand_ins"
cp "$BIN/tmenu" "$stand_ins/tmenu"
for program in tvehmgr tmaint tlmenu; do
    cat >"$stand_ins/$program" <<EOF
#!/bin/sh
stty -g > "$WORK/$program.stty"
[ -n "\${TML_LOCK_FD:-}" ] && [ -e "/proc/self/fd/\$TML_LOCK_FD" ] && lock=passed || lock=none
echo "STARTED $program IN \$PWD LOCK \$lock ARGS \$#"
EOF
    chmod +x "$stand_ins/$program"
done

start_shell
type_line "cd $home && stty -g > $WORK/stty.before"
for case in "F1 tvehmgr VEHICLE MANAGER" "F3 tmaint MAINT/ACCESS/MISC-LOG" "F4 tlmenu REPORT MENU"; do
    read -r fkey program title <<<"$case"
    type_line "clear; $stand_ins/tmenu; echo RC=\$?"
    wait_for '**  MAIN MENU  **'
    key "$fkey"
    wait_for "STARTED $program IN $home LOCK passed ARGS 0"
    wait_for 'RC=0'
    screen | grep -qF "LOADING $title PROGRAM - PLEASE WAIT" \
        || fail "$fkey: the loading message did not stay on the screen"
    cmp -s "$WORK/stty.before" "$WORK/$program.stty" \
        || fail "$fkey: $program found the terminal settings changed"
done

# F2's program is missing from the stand-ins' directory.
type_line "clear; $stand_ins/tmenu; echo RC=\$?"
wait_for '**  MAIN MENU  **'
key F2
wait_for 'RC=1'
screen | grep -qE '^File not found at address [0-9A-F]{4}:[0-9A-F]{4}$' || fail "F2: no File not found line"
type_line "stty -g > $WORK/stty.after; echo SAVED-1"
wait_for SAVED-1
cmp -s "$WORK/stty.before" "$WORK/stty.after" || fail "the terminal settings changed after File not found"

# Any other function key beeps and the menu stays.
type_line "clear; $BIN/tmenu; echo RC=\$?"
wait_for '**  MAIN MENU  **'
key F7
key S-F2
key x
screen | grep -qF '**  MAIN MENU  **' || fail "a key without an action left the menu"
key F10
wait_for 'RC=0'

# The real programs, where they have been built.
if [ -x "$BIN/tvehmgr" ]; then
    type_line "clear; $BIN/tmenu; echo RC=\$?"
    wait_for '**  MAIN MENU  **'
    key F1
    for i in $(seq 100); do
        [ "$(tm display -p -t main '#{pane_current_command}')" = tvehmgr ] && break
        sleep 0.05
    done
    [ "$(tm display -p -t main '#{pane_current_command}')" = tvehmgr ] || fail "F1 did not start tvehmgr"
    sleep 0.5
    key F10
    wait_for '**  MAIN MENU  **'
    key F10
    wait_for 'RC=0'
    type_line "stty -g > $WORK/stty.after; echo SAVED-2"
    wait_for SAVED-2
    cmp -s "$WORK/stty.before" "$WORK/stty.after" || fail "the terminal settings changed after the round trip"
else
    echo "SKIP: tvehmgr is not built; the round trip to the vehicle manager was not tried"
fi

echo "PASS tmenu"
