#!/usr/bin/env bash
# The shared e2e helpers themselves, on plain shell commands in panes: a wait for text to go
# waits for it; a wait ends only once the program has finished drawing; a wait on a pane
# whose command has ended fails at once and says so; a test's own end step runs, and one
# that fails neither fails a passed test nor keeps its server from being ended.
source "$(dirname "$0")/lib.sh"

# ---- e2e_wait_gone waits until the text has gone ----
e2e_start gone "echo GOING; sleep 1; clear; echo GONE; exec sleep 100000"
e2e_wait_for GOING
e2e_wait_gone GOING
e2e_expect_screen_has GONE

# ---- a wait ends with the pane's program at rest ----
# The first line, then a third of a second or so of work before the second.
e2e_start busy "echo FIRST; i=0; while [ \$i -lt 200000 ]; do i=\$((i + 1)); done; echo SECOND; exec sleep 100000"
e2e_wait_for FIRST
e2e_expect_screen_has SECOND

# ---- a wait on an ended pane fails at once ----
began=$SECONDS
rc=0
(
    E2E_TIMEOUT=60
    e2e_start short "echo ENDING; sleep 0.5; exit 4"
    e2e_wait_for NEVER
) 2>"$E2E_TMP/ended.err" || rc=$?
e2e_expect_eq "$rc" 1 "a wait on an ended pane fails the test"
[ $((SECONDS - began)) -lt 20 ] || e2e_fail "the wait on an ended pane took $((SECONDS - began)) s"
grep -qF 'FAIL: the program in short ended with status 4 before the screen shows "NEVER"' "$E2E_TMP/ended.err" ||
    e2e_fail "the failure does not say that the program ended: $(head -1 "$E2E_TMP/ended.err")"

# ---- a test's own end steps ----
# A test of its own: its end steps, the second failing, then a pass.
cat >"$E2E_TMP/steps_test.sh" <<EOF
source "$TML_SOURCE_DIR/tests/e2e/lib.sh"
e2e_start main "exec sleep 100000"
echo "\$E2E_SOCKET" >"$E2E_TMP/steps.socket"
e2e_at_exit touch "$E2E_TMP/steps.first"
e2e_at_exit false
e2e_at_exit touch "$E2E_TMP/steps.third"
e2e_finish
EOF
rc=0
bash "$E2E_TMP/steps_test.sh" >"$E2E_TMP/steps.out" 2>&1 || rc=$?
e2e_expect_eq "$rc" 0 "a passed test whose end step fails still passes ($(cat "$E2E_TMP/steps.out"))"
[ -e "$E2E_TMP/steps.first" ] && [ -e "$E2E_TMP/steps.third" ] || e2e_fail "not every end step ran"
if tmux -L "$(cat "$E2E_TMP/steps.socket")" has-session 2>/dev/null; then
    tmux -L "$(cat "$E2E_TMP/steps.socket")" kill-server
    e2e_fail "the test's server outlived it"
fi

e2e_finish
