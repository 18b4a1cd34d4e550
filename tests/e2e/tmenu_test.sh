#!/usr/bin/env bash
# The main menu's hand-overs on the real terminal. A copy of tmenu runs from a directory of
# stand-in programs, so that each function key is seen to replace the menu by its sibling
# executable, in the home, without arguments, with the lock passed on, and the terminal
# settings are as they were once the suite is left; a program missing there is "File not
# found". Keys without an action beep. Then the real programs, as far as they are built:
# F1 to the vehicle manager and its F10 back to the menu.
set -euo pipefail

BIN=${TML_BIN_DIR:?TML_BIN_DIR names the directory of the built programs}
SOCKET=tml-e2e-tmenu-$$
WORK=$(mktemp -d /tmp/tml-e2e-tmenu-XXXXXX)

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
    tm -f /dev/null new-session -d -s main -x 80 -y 25 \
        "env -i HOME=$WORK HISTFILE= PATH=/usr/bin:/bin TERM=tmux-256color LC_ALL=C.UTF-8 ESCDELAY=50 PS1='$ ' bash --norc --noprofile"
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

# The stand-ins are copies of tmenu under the names of the programs it starts: each is a
# program of the suite that takes the terminal and the lock over, so the test sees what
# process runs, from where, with which arguments and descriptors, and that F10 then leaves
# the terminal as it was found.
stand_ins=$WORK/bin
mkdir "$stand_ins"
for program in tmenu tvehmgr tmaint tlmenu; do cp "$BIN/tmenu" "$stand_ins/$program"; done
pane_command() { tm display -p -t main '#{pane_current_command}'; }
pane_child() { ps -o pid= --ppid "$(tm display -p -t main '#{pane_pid}')" | tr -d ' '; }

start_shell
type_line "cd $home && stty -g > $WORK/stty.before"
n=0
for case in "F1 tvehmgr" "F3 tmaint" "F4 tlmenu"; do
    read -r fkey program <<<"$case"
    n=$((n + 1))
    type_line "clear; $stand_ins/tmenu; rc=\$?; stty -g > $WORK/stty.after; echo RC-$n=\$rc"
    wait_for '**  MAIN MENU  **'
    pid=$(pane_child)
    [ -n "$pid" ] || fail "no menu process under the shell"
    key "$fkey"
    for i in $(seq 100); do
        [ "$(pane_command)" = "$program" ] && break
        sleep 0.05
    done
    [ "$(pane_command)" = "$program" ] || fail "$fkey started $(pane_command), not $program"
    # The same process, replaced: no child was left waiting behind it.
    [ "$(readlink "/proc/$pid/exe")" = "$stand_ins/$program" ] || fail "$fkey: process $pid is $(readlink "/proc/$pid/exe")"
    [ "$(readlink "/proc/$pid/cwd")" = "$home" ] || fail "$fkey: $program runs in $(readlink "/proc/$pid/cwd")"
    [ "$(tr '\0' ' ' <"/proc/$pid/cmdline")" = "$stand_ins/$program " ] \
        || fail "$fkey: $program was started as: $(tr '\0' ' ' <"/proc/$pid/cmdline")"
    ls -l "/proc/$pid/fd" | grep -qF "$home/TML.CTL" || fail "$fkey: $program holds no descriptor of TML.CTL"
    wait_for '**  MAIN MENU  **'
    key F10
    wait_for "RC-$n=0"
    cmp -s "$WORK/stty.before" "$WORK/stty.after" || fail "$fkey: the terminal settings changed"
done

# F2's program is missing from the stand-ins' directory.
type_line "clear; $stand_ins/tmenu; rc=\$?; stty -g > $WORK/stty.after; echo RC-F2=\$rc"
wait_for '**  MAIN MENU  **'
key F2
wait_for 'RC-F2=1'
screen | grep -qE '^File not found at address [0-9A-F]{4}:[0-9A-F]{4}$' || fail "F2: no File not found line"
cmp -s "$WORK/stty.before" "$WORK/stty.after" || fail "the terminal settings changed after File not found"

# Any other function key beeps and the menu stays; ordinary keys do nothing.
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
type_line "clear; $BIN/tmenu; echo RC-KEYS=\$?"
wait_for '**  MAIN MENU  **'
key F7
wait_for_bells 1
key x
key Enter
key S-F2
wait_for_bells 2
screen | grep -qF '**  MAIN MENU  **' || fail "a key without an action left the menu"
key F10
wait_for 'RC-KEYS=0'
[ "$(bell_count)" = 2 ] || fail "$(bell_count) beeps for two keys without an action"

# The real programs, where they have been built.
if [ -x "$BIN/tvehmgr" ]; then
    type_line "clear; $BIN/tmenu; echo RC-REAL=\$?"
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
    wait_for 'RC-REAL=0'
    type_line "stty -g > $WORK/stty.after; echo SAVED-2"
    wait_for SAVED-2
    cmp -s "$WORK/stty.before" "$WORK/stty.after" || fail "the terminal settings changed after the round trip"
else
    echo "SKIP: tvehmgr is not built; the round trip to the vehicle manager was not tried"
fi

echo "PASS tmenu"
