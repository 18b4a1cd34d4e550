#!/usr/bin/env bash
# The terminal is left as it was found: after a normal end, after each signal that ends a
# program, after a chain of hand-overs (the shell's settings pass from program to program),
# and on the Linux console's TERM without a second screen. A shell records `stty -a` before
# and after tml-keytest runs; the two must be the same, the cursor shown, the alternate
# screen left and the shell's own text back. A hung-up terminal ends the program.
source "$(dirname "$0")/lib.sh"

KEYTEST=$TML_BIN_DIR/tml-keytest

# restore_start LABEL TERM [HAND-OVERS] [SHELL-PREFIX]
restore_start() {
    local label=$1 term=$2 hand_overs=${3:-0} prefix=${4:-}
    local dir=$E2E_TMP/$label
    mkdir -p "$dir"
    e2e_start "$label" "cd $dir && ulimit -c 0 && $prefix stty -a >before && echo SHELL-BEFORE &&
        $KEYTEST keys $hand_overs; status=\$?; stty -a >after; echo \$status >keytest-status;
        echo SHELL-AFTER; exec sleep 100000" "$term"
    e2e_wait_lines "$dir/keys" 1
    e2e_wait_for "TML KEYTEST"
}
keytest_pid() { sed -n 's/^READY .* pid=//p' "$E2E_TMP/$1/keys" | tail -n 1; }
f10_three_times() {
    e2e_key F10 F10 F10
}

# The shell has gone on after the key test (and stays, so that tmux still shows its pane
# as the shell left it).
shell_went_on() { e2e_wait_for "SHELL-AFTER"; }

# restore_check LABEL STATUS: the key test's exit status, then the shell's view.
restore_check() {
    local label=$1 status=$2 dir=$E2E_TMP/$1
    shell_went_on
    e2e_expect_eq "$(cat "$dir/keytest-status")" "$status" "$label: exit status"
    if ! diff "$dir/before" "$dir/after" >&2; then
        e2e_fail "$label: the terminal settings changed (above: before < > after)"
    fi
    e2e_expect_eq "$(e2e_pane '#{alternate_on}')" 0 "$label: back on the normal screen"
    e2e_expect_eq "$(e2e_pane '#{cursor_flag}')" 1 "$label: cursor shown"
}

# A normal end.
restore_start normal ""
e2e_expect_eq "$(e2e_pane '#{alternate_on}')" 1 "normal: the program runs on the alternate screen"
e2e_expect_eq "$(e2e_pane '#{cursor_flag}')" 0 "normal: the key test hides the cursor"
running=$(stty -a -F "$(e2e_pane '#{pane_tty}')")
for setting in -icanon -echo -isig -icrnl -ixon; do
    grep -qw -- "$setting" <<<"$running" || e2e_fail "normal: $setting not set while the program runs"
done
f10_three_times
restore_check normal 0
e2e_expect_screen_has "SHELL-BEFORE"
if e2e_screen_has "TML KEYTEST"; then e2e_fail "normal: the program's picture is still up"; fi

# Every signal that ends a program restores the terminal before the program dies.
signal_number() { kill -l "$1"; }
for sig in TERM HUP INT QUIT SEGV ABRT BUS FPE; do
    label=signal-$sig
    restore_start "$label" ""
    kill -s "$sig" "$(keytest_pid "$label")"
    restore_check "$label" $((128 + $(signal_number "$sig")))
done

# Hand-overs: the picture stays, the alternate screen is never left, and the program that
# finally ends restores what the first one found.
restore_start chain "" 2
f10_three_times
e2e_wait_for "hand-overs left 1"
e2e_expect_eq "$(grep -c '^HANDOVER' "$E2E_TMP/chain/keys")" 1 "chain: first hand-over"
e2e_expect_eq "$(e2e_pane '#{alternate_on}')" 1 "chain: still on the alternate screen after a hand-over"
e2e_key a
e2e_wait_for "KEY 61"
f10_three_times
e2e_wait_for "hand-overs left 0"
f10_three_times
restore_check chain 0
e2e_expect_eq "$(grep -c '^READY' "$E2E_TMP/chain/keys")" 3 "chain: three programs ran"

# A signal in a later program of a chain also restores the first program's settings.
restore_start chain-signal "" 1
f10_three_times
e2e_wait_for "hand-overs left 0"
kill -s TERM "$(keytest_pid chain-signal)"
restore_check chain-signal 143

# The Linux console's entry has no second screen: the picture stays, the shell goes on below.
restore_start linux linux
e2e_expect_eq "$(e2e_pane '#{alternate_on}')" 0 "linux: no alternate screen"
f10_three_times
shell_went_on
dir=$E2E_TMP/linux
e2e_expect_eq "$(cat "$dir/keytest-status")" 0 "linux: exit status"
diff "$dir/before" "$dir/after" >&2 || e2e_fail "linux: the terminal settings changed"
e2e_expect_eq "$(e2e_pane '#{cursor_flag}')" 1 "linux: cursor shown"
e2e_expect_screen_has "F10 three times ends."

# A hang-up while SIGHUP is ignored (nohup): the key read finds the terminal gone and the
# program ends with the suite's error, instead of spinning.
restore_start hangup-ignored "" 0 "trap '' HUP;"
e2e_tmux kill-session -t hangup-ignored
e2e_wait_until "the key test sees the hang-up" test -s "$E2E_TMP/hangup-ignored/keytest-status"
e2e_expect_eq "$(cat "$E2E_TMP/hangup-ignored/keytest-status")" 1 "hang-up: exit status"
e2e_expect_eq "$(tail -n 1 "$E2E_TMP/hangup-ignored/keys")" "FAILED Device I/O Error" "hang-up: the error"

# An ordinary hang-up ends the program (by the signal, or by the failing read when that
# comes first).
restore_start hangup "" 0
pid=$(keytest_pid hangup)
e2e_tmux kill-session -t hangup
e2e_wait_until "the key test ends on the hang-up" eval "! kill -0 $pid 2>/dev/null"
if grep -q '^END' "$E2E_TMP/hangup/keys"; then e2e_fail "hang-up: the program ended as if F10 ended it"; fi

e2e_finish
