# Shared helpers of the end-to-end tests. A test sources this file once:
#
#   source "$(dirname "$0")/lib.sh"
#   e2e_start main "$TML_BIN_DIR/tml-keytest $E2E_TMP/keys"
#   e2e_wait_for "TML KEYTEST"
#   e2e_key F1
#   e2e_expect_eq "$(e2e_row 6)" "  KEY 00 3B ..." "F1 shows its code"
#   e2e_finish
#
# Each test runs its own tmux server on a private socket (tml-<pid>-<test name>) that is
# killed when the test ends, however it ends, and its socket file removed, together with
# the test's temporary directory E2E_TMP. HOME points into E2E_TMP, so nothing of the
# user's own home is touched. Sessions are 80 x 25 with the status line off; a pane stays
# on the screen after its program ends (remain-on-exit), so a test can still read the last
# picture and the exit status.
#
# Environment: TML_BIN_DIR (the built programs) and TML_SOURCE_DIR, set by CTest.
# E2E_KEY_DELAY (seconds between keys, default 0.1) and E2E_TIMEOUT (seconds any wait
# lasts before it fails, default 60) may be set. The timeout is long because a busy machine
# can hold a program back for seconds; a wait still fails at once when the program in the
# pane has ended and the screen no longer changes.
# E2E_CHECK_WAITS names a file that collects the screen waits proving nothing (see below).

set -euo pipefail

: "${TML_BIN_DIR:?TML_BIN_DIR must name the directory of the built programs}"
TML_SOURCE_DIR=${TML_SOURCE_DIR:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)}
E2E_NAME=${E2E_NAME:-$(basename "${BASH_SOURCE[1]:-$0}" .sh)}
E2E_SOCKET="tml-$$-$E2E_NAME"
E2E_TMP=$(mktemp -d "${TMPDIR:-/tmp}/tml-e2e-$E2E_NAME.XXXXXX")
E2E_KEY_DELAY=${E2E_KEY_DELAY:-0.1}
E2E_TIMEOUT=${E2E_TIMEOUT:-60}
E2E_SESSION=main
E2E_FAILURES=0
export HOME="$E2E_TMP/home"
mkdir -p "$HOME"
# Nothing passed between programs of the suite may leak in from whatever runs the tests.
unset TML_TTY_STATE TML_LOCK_FD TMUX

e2e_tmux() { tmux -L "$E2E_SOCKET" -f /dev/null "$@"; }

# e2e_at_exit COMMAND...: a step of the test's own to run when it ends, however it ends,
# before the server and the temporary directory go. Registered rather than put in a trap
# of its own, so that nothing a test adds can keep the cleanup from running.
E2E_EXIT_STEPS=()
e2e_at_exit() { E2E_EXIT_STEPS+=("$(printf '%q ' "$@")"); }

e2e_cleanup() {
    # Everything is tried whatever fails on the way: a failing step would otherwise end the
    # trap under set -e, leave the server running and turn a passed test into a failed one.
    set +e
    local step
    for step in "${E2E_EXIT_STEPS[@]}"; do eval "$step"; done
    # A killed server leaves its socket file behind: it is asked where that is while it
    # still runs, and the file goes with it.
    local socket
    socket=$(e2e_tmux display -p '#{socket_path}' 2>/dev/null) ||
        socket=${TMUX_TMPDIR:-/tmp}/tmux-$(id -u)/$E2E_SOCKET
    e2e_tmux kill-server >/dev/null 2>&1 || true
    if [ "${socket##*/}" = "$E2E_SOCKET" ]; then rm -f -- "$socket"; fi
    rm -rf "$E2E_TMP" 2>/dev/null || { sleep 0.5; rm -rf "$E2E_TMP" || true; }
}
trap e2e_cleanup EXIT
# A server answering under this name was left by an earlier test of the same process number
# that was killed before its cleanup (a test timeout): its sessions would stand in the way.
e2e_tmux kill-server >/dev/null 2>&1 || true

# e2e_start SESSION COMMAND [TERM]: starts COMMAND (a shell command line) in a new 80 x 25
# session and makes it the current session of the other helpers. TERM is what tmux sets
# (its default-terminal, "screen" unless changed) unless given; the locale is C.UTF-8
# unless E2E_LC_ALL says otherwise.
e2e_start() {
    local session=$1 command=$2 term=${3:-}
    if ! e2e_tmux has-session -t e2e-keep 2>/dev/null; then
        # A session that only keeps the server up, so that the options below are in place
        # before any program starts.
        e2e_tmux new-session -d -s e2e-keep -x 80 -y 25 "sleep 100000"
        e2e_tmux set -g status off
        e2e_tmux set -g remain-on-exit on
    fi
    local env_words="LC_ALL=$(e2e_quote "${E2E_LC_ALL:-C.UTF-8}") HOME=$(e2e_quote "$HOME")"
    if [ -n "$term" ]; then env_words="TERM=$(e2e_quote "$term") $env_words"; fi
    local status_file=$E2E_TMP/.status-$session
    rm -f "$status_file"
    # The exit status goes to a file: tmux does not always learn it.
    e2e_tmux new-session -d -s "$session" -x 80 -y 25 -c "${E2E_DIR:-$E2E_TMP}" \
        "env $env_words sh -c 'sh -c \"\$1\"; echo \$? >\"\$2\"' e2e $(e2e_quote "$command") $(e2e_quote "$status_file")"
    E2E_SESSION=$session
}
# A word quoted for sh.
e2e_quote() { printf "'%s'" "${1//\'/\'\\\'\'}"; }

# e2e_start_shell SESSION [HOME]: a session running an interactive bash that has nothing of
# the test run's environment but what a user's shell would have: HOME (the test's own unless
# given), PATH=/usr/bin:/bin, TERM=tmux-256color, LC_ALL=C.UTF-8, ESCDELAY=50, no history
# file and the prompt "$ ". Returns once the prompt shows.
e2e_start_shell() {
    local session=$1 home=${2:-$HOME}
    e2e_start "$session" "exec env -i HOME=$(e2e_quote "$home") HISTFILE= PATH=/usr/bin:/bin \
TERM=tmux-256color LC_ALL=C.UTF-8 ESCDELAY=50 PS1='\$ ' bash --norc --noprofile"
    e2e_wait_for '$'
}

# e2e_use SESSION: makes SESSION the current one.
e2e_use() { E2E_SESSION=$1; }

# Keys: tmux key names (F1, S-F1, PPage, NPage, IC, DC, BSpace, Escape, C-c, BTab, ...), one
# send-keys per key with a pause after each; literal text; raw bytes in hex.
e2e_key() {
    local key
    e2e_keys_sent "$@"
    for key in "$@"; do
        e2e_tmux send-keys -t "$E2E_SESSION" "$key"
        sleep "$E2E_KEY_DELAY"
    done
}
e2e_type() { e2e_keys_sent "$1"; e2e_tmux send-keys -t "$E2E_SESSION" -l "$1"; sleep "$E2E_KEY_DELAY"; }
e2e_hex() { e2e_keys_sent "$@"; e2e_tmux send-keys -t "$E2E_SESSION" -H "$@"; sleep "$E2E_KEY_DELAY"; }
# A command line for a shell in the pane: the text, then Enter.
e2e_line() { e2e_type "$1"; e2e_key Enter; }

# The screen as 25 lines of exactly 80 characters (tmux drops trailing blanks).
e2e_screen() {
    if [ -n "${E2E_CHECKED_SCREEN:-}" ]; then printf '%s\n' "$E2E_CHECKED_SCREEN"; return; fi
    local LC_ALL=C.UTF-8 line n=0
    while IFS= read -r line && [ $n -lt 25 ]; do
        printf '%s%*s\n' "$line" $((80 - ${#line} > 0 ? 80 - ${#line} : 0)) ""
        n=$((n + 1))
    done < <(e2e_tmux capture-pane -p -N -t "$E2E_SESSION")
    while [ $n -lt 25 ]; do
        printf '%80s\n' ""
        n=$((n + 1))
    done
}
# Row N (1-25) of the screen.
e2e_row() {
    local screen
    screen=$(e2e_screen)
    sed -n "${1}p" <<<"$screen"
}
# Row N without its trailing blanks.
e2e_row_trimmed() { e2e_row "$1" | sed 's/ *$//'; }
# e2e_screen_matches ERE: some row, without its trailing blanks, matches the extended
# regular expression.
e2e_screen_matches() {
    local screen
    screen=$(e2e_screen | sed 's/ *$//')
    grep -qE -- "$1" <<<"$screen"
}
# The screen with SGR colour codes (as ESC [ ... m), one line per row.
e2e_screen_colours() { e2e_tmux capture-pane -p -e -N -t "$E2E_SESSION"; }
# tmux's view of the pane: e2e_pane '#{cursor_flag}', '#{alternate_on}', '#{pane_pid}'.
e2e_pane() { e2e_tmux display -p -t "$E2E_SESSION" "$1"; }
# Ended: the command of e2e_start has finished and its exit status is known (a signal N
# that ended it shows as 128 + N).
e2e_pane_dead() { [ -s "$E2E_TMP/.status-$E2E_SESSION" ]; }
e2e_exit_status() { cat "$E2E_TMP/.status-$E2E_SESSION" 2>/dev/null; }
# The last process of the pane's chain: the program a shell in the pane runs, or the
# pane's own command while it has no child.
e2e_pane_program_pid() {
    local pid children
    pid=$(e2e_pane '#{pane_pid}')
    # The kernel's list of a process's children (ps would read every process of the machine).
    # (It ends without a line end, so read fails on a list it has read.)
    while children=; read -r children _ 2>/dev/null <"/proc/$pid/task/$pid/children"; [ -n "$children" ]; do
        pid=$children
    done
    echo "$pid"
}
# The name of the program in the terminal's foreground (a shell's job, or the shell).
e2e_pane_command_is() { [ "$(e2e_pane '#{pane_current_command}')" = "$1" ]; }
e2e_resize() { e2e_tmux resize-window -t "$E2E_SESSION" -x "$1" -y "$2"; }

e2e_show_screen() {
    echo "--- screen of $E2E_SESSION ($(e2e_pane 'pane dead #{pane_dead}, status #{pane_dead_status}, signal #{pane_dead_signal}, pid #{pane_pid}' 2>&1)):" >&2
    e2e_screen >&2 || true
    echo "---" >&2
}

# e2e_wait_until DESCRIPTION COMMAND...: retries COMMAND until it succeeds, then lets the
# program in the pane finish what it is drawing (e2e_settle). The test fails (and stops)
# with the screen shown after E2E_TIMEOUT seconds, or at once when the pane's command has
# ended without COMMAND succeeding: nothing in it will change any more.
e2e_wait_until() {
    local what=$1
    shift
    E2E_KEYS_UNSEEN=
    local deadline=$((SECONDS + E2E_TIMEOUT))
    until "$@"; do
        if e2e_pane_dead && [ "$(e2e_pane '#{pane_dead}' 2>/dev/null)" = 1 ]; then
            # The last output may still be on its way to the pane.
            sleep 0.2
            "$@" && break
            e2e_fatal "the program in $E2E_SESSION ended with status $(e2e_exit_status) before $what"
        fi
        if [ "$SECONDS" -ge "$deadline" ]; then
            e2e_fatal "timed out waiting until $what"
        fi
        sleep 0.05
    done
    e2e_settle
}

# ---- a program at rest ----
# A program writes a picture with one write, but tmux may take it in pieces and answer a
# capture in between: a wait met by the first rows of a picture does not show that the last
# ones are there. A program that has gone back to waiting (for a key, a pause, a child, or
# in the shell's prompt) has written all of it; one more request to the server after that
# reads it whole. e2e_pane_at_rest tells from the system call the pane's program sleeps in
# (/proc/PID/syscall, x86-64 and AArch64 numbers); elsewhere, or for a process that is gone,
# it says yes.
case $(uname -m) in
    x86_64) E2E_REST_CALLS=" 0 7 23 34 35 61 130 230 232 247 270 271 281 " ;;
    aarch64) E2E_REST_CALLS=" 22 63 72 73 95 101 115 133 260 " ;;
    *) E2E_REST_CALLS= ;;
esac
e2e_pane_at_rest() {
    [ -n "$E2E_REST_CALLS" ] || return 0
    local pid stat call
    pid=$(e2e_pane_program_pid 2>/dev/null) && [ -n "$pid" ] || return 0
    read -r stat 2>/dev/null <"/proc/$pid/stat" || return 0
    # Stopped or ended: it draws nothing more. (The state follows the name in parentheses.)
    stat=${stat##*) }
    case ${stat%% *} in T | t | Z | X) return 0 ;; esac
    read -r call _ 2>/dev/null <"/proc/$pid/syscall" || return 0
    [[ "$E2E_REST_CALLS" == *" $call "* ]]
}
# e2e_settle: until the pane's program is at rest (a few seconds at most: a program busy
# for longer is left to the next wait), then a round trip to the server.
e2e_settle() {
    local deadline=$((SECONDS + 5))
    until e2e_pane_at_rest || [ "$SECONDS" -ge "$deadline" ]; do sleep 0.02; done
    e2e_tmux display -p '' >/dev/null 2>&1 || true
}
# (The screen is read whole first: grep -q ending early would fail the pipe.)
e2e_screen_has() {
    local screen
    screen=$(e2e_screen)
    grep -qF -- "$1" <<<"$screen"
}
e2e_screen_lacks() { ! e2e_screen_has "$1"; }
e2e_wait_for() {
    e2e_check_wait "the screen shows \"$1\"" e2e_screen_has "$1"
    e2e_wait_until "the screen shows \"$1\"" e2e_screen_has "$1"
}
e2e_wait_gone() {
    e2e_check_wait "the screen no longer shows \"$1\"" e2e_screen_lacks "$1"
    e2e_wait_until "the screen no longer shows \"$1\"" e2e_screen_lacks "$1"
}
e2e_wait_dead() { e2e_wait_until "the program in $E2E_SESSION ends" e2e_pane_dead; }
e2e_wait_command() { e2e_wait_until "the pane runs $1" e2e_pane_command_is "$1"; }
# Bells: after e2e_count_bells every bell a pane of the test's server rings is counted;
# e2e_bells is how many have rung since, e2e_wait_bells N waits until N have.
e2e_count_bells() { e2e_tmux set-hook -g alert-bell "run-shell 'echo bell >> $E2E_TMP/.bells'"; }
e2e_bells() { if [ -f "$E2E_TMP/.bells" ]; then wc -l <"$E2E_TMP/.bells"; else echo 0; fi; }
e2e_bells_at_least() { [ "$(e2e_bells)" -ge "$1" ]; }
e2e_wait_bells() { e2e_wait_until "$1 bell(s) have rung" e2e_bells_at_least "$1"; }
e2e_file_lines_at_least() { [ -f "$1" ] && [ "$(wc -l <"$1")" -ge "$2" ]; }
# e2e_wait_lines FILE N: until FILE has at least N lines.
e2e_wait_lines() { e2e_wait_until "$1 has $2 lines" e2e_file_lines_at_least "$1" "$2"; }

# ---- waits that prove nothing ----
# A wait for the screen after keys shows that the program has taken them only when the
# screen did not already look so before them; otherwise it ends at once and the next key
# or check runs ahead of the program, which a loaded machine then shows as a flaky failure.
# With E2E_CHECK_WAITS naming a file, the first of a run of keys keeps the screen it was
# sent to, and every e2e_wait_for, e2e_wait_gone and e2e_wait_row already met on that
# screen is written to the file with the test's line.
E2E_KEYS_UNSEEN=
e2e_keys_sent() {
    [ -n "${E2E_CHECK_WAITS:-}" ] || return 0
    if [ -z "$E2E_KEYS_UNSEEN" ]; then
        E2E_SCREEN_BEFORE_KEYS=$(e2e_screen)
        E2E_SESSION_OF_KEYS=$E2E_SESSION
    fi
    E2E_KEYS_UNSEEN+=" $*"
}
# e2e_check_wait DESCRIPTION COMMAND...: notes the wait if COMMAND held before the keys.
e2e_check_wait() {
    [ -n "${E2E_CHECK_WAITS:-}" ] && [ -n "$E2E_KEYS_UNSEEN" ] || return 0
    [ "$E2E_SESSION_OF_KEYS" = "$E2E_SESSION" ] || return 0
    local what=$1
    shift
    if E2E_CHECKED_SCREEN=$E2E_SCREEN_BEFORE_KEYS "$@"; then
        echo "${BASH_SOURCE[2]##*/}:${BASH_LINENO[1]}: $what already before the keys$E2E_KEYS_UNSEEN" >>"$E2E_CHECK_WAITS"
    fi
}

# Checks record a failure and go on; e2e_fatal stops at once; e2e_finish ends the test.
e2e_fail() {
    echo "FAIL: $*" >&2
    E2E_FAILURES=$((E2E_FAILURES + 1))
}
e2e_fatal() {
    echo "FAIL: $*" >&2
    e2e_show_screen
    exit 1
}
e2e_expect_eq() {
    if [ "$1" != "$2" ]; then
        e2e_fail "$3"
        printf '  expected: %q\n  actual:   %q\n' "$2" "$1" >&2
    fi
}
e2e_expect_screen_has() { e2e_screen_has "$1" || { e2e_fail "the screen does not show \"$1\""; e2e_show_screen; }; }
e2e_finish() {
    if [ "$E2E_FAILURES" -gt 0 ]; then
        echo "$E2E_NAME: $E2E_FAILURES check(s) failed" >&2
        exit 1
    fi
    echo "$E2E_NAME: passed"
}

# e2e_make_home DIR: a suite home whose TDRIVE.CTL names drive C, with TML.CFG mapping
# drive C to the home and the printer to PRINTER.TXT. TML.CTL is left to the programs.
e2e_make_home() {
    mkdir -p "$1"
    { printf '\001\000\040\040C'; head -c 123 /dev/zero; } >"$1/TDRIVE.CTL"
    printf 'C = .\nprinter = PRINTER.TXT\n' >"$1/TML.CFG"
}

# ---- bytes of files ----
# e2e_file_hex FILE [OFFSET COUNT]: the bytes of FILE, all or COUNT from OFFSET, as hex.
e2e_file_hex() {
    if [ $# -ge 3 ]; then od -An -v -tx1 -j "$2" -N "$3" "$1"; else od -An -v -tx1 "$1"; fi | tr -d ' \n'
}
# The bytes of a text, and N zero bytes, as hex.
e2e_text_hex() { printf '%s' "$1" | od -An -v -tx1 | tr -d ' \n'; }
e2e_zeros_hex() { printf '%0*d' $(($1 * 2)) 0; }
# e2e_expect_file_hex FILE OFFSET HEX WHAT: the bytes of FILE from OFFSET are HEX.
e2e_expect_file_hex() { e2e_expect_eq "$(e2e_file_hex "$1" "$2" $((${#3} / 2)))" "$3" "$4"; }
# e2e_expect_file_text FILE OFFSET TEXT WHAT: the bytes of FILE from OFFSET are those of TEXT.
e2e_expect_file_text() { e2e_expect_file_hex "$1" "$2" "$(e2e_text_hex "$3")" "$4"; }
# e2e_put FILE OFFSET TEXT, e2e_put_hex FILE OFFSET HEX: those bytes written at OFFSET, the
# rest of the file as it was.
e2e_put() { printf '%s' "$3" | dd of="$1" bs=1 seek="$2" conv=notrunc status=none; }
e2e_put_hex() {
    printf "$(printf '%s' "$3" | sed 's/../\\x&/g')" | dd of="$1" bs=1 seek="$2" conv=notrunc status=none
}

# ---- rows of the screen ----
# e2e_row_is N TEXT: row N, without its trailing blanks, is TEXT; e2e_wait_row waits until
# it is, e2e_expect_row N TEXT WHAT checks it once.
e2e_row_is() { [ "$(e2e_row_trimmed "$1")" = "$2" ]; }
e2e_wait_row() {
    e2e_check_wait "row $1 reads \"$2\"" e2e_row_is "$1" "$2"
    e2e_wait_until "row $1 reads \"$2\"" e2e_row_is "$1" "$2"
}
e2e_expect_row() { e2e_expect_eq "$(e2e_row_trimmed "$1")" "$2" "$3 (row $1)"; }

# ---- a home with one vehicle ----
# A number as the two bytes of a record number, low byte first, in hex.
e2e_int_hex() { printf '%02x%02x' $(($1 & 255)) $(($1 >> 8)); }
# e2e_control_record FILE N STATUS NAME TEXTS: record N of a TML.CTL, its vehicle NAME
# with the code TEXTS (234 characters, padded) and no report request.
e2e_control_record() {
    local base=$((($2 - 1) * 256))
    e2e_put_hex "$1" "$base" "$(e2e_int_hex "$2")"
    e2e_put "$1" $((base + 2)) "$(printf ' %s %-8s%-234s  %7s' "$3" "$4" "$5" '')"
}
# e2e_fuel_record FILE N DATE ODOMETER GALLONS FILL MPG COST PAID COMMENTS: fill-up N of a
# fuel log (MPG "" leaves its eight bytes zero).
e2e_fuel_record() {
    local base=$((($2 - 1) * 128))
    e2e_put "$1" "$base" " "
    e2e_put_hex "$1" $((base + 1)) "$(e2e_int_hex "$2")2020"
    e2e_put "$1" $((base + 5)) "$(printf '%-8s%-9s%-8s%s' "$3" "$4" "$5" "$6")"
    [ -z "$7" ] || e2e_put "$1" $((base + 31)) "$(printf '%-8s' "$7")"
    e2e_put "$1" $((base + 39)) "$(printf '%-8s%s%-18s' "$8" "$9" "${10}")"
}
# e2e_make_vehicle_home DIR: a suite home (e2e_make_home) whose only vehicle, VAN-2, is
# selected, of the company "Tarnwick Haulage", with paid codes Cash and Visa, maintenance
# codes Oil and Tires and travel code Work; its fuel log holds the beginning record at
# 12345.5 and three fill-ups (shown as rows 6-8 of the fuel-log page, the last
# "   4 02-02-86   12755.5    10.0    Y    12.5    15.00    a    highway"), its
# maintenance log the placeholder alone.
e2e_make_vehicle_home() {
    local home=$1 texts r
    e2e_make_home "$home"
    texts=$(printf '%-15s%-15s%60s%-13s%-13s%78s%-10s%30s' Cash Visa '' Oil Tires '' Work '')
    head -c $((23 * 256)) /dev/zero >"$home/TML.CTL"
    e2e_control_record "$home/TML.CTL" 1 D VAN-2 "$texts"
    e2e_put_hex "$home/TML.CTL" 256 "$(e2e_int_hex 2)"
    e2e_put "$home/TML.CTL" 258 "$(printf ' D %-40s%211s' 'Tarnwick Haulage' '')"
    e2e_control_record "$home/TML.CTL" 3 D '' ''
    e2e_control_record "$home/TML.CTL" 4 ' ' VAN-2 "$texts"
    for r in $(seq 5 23); do e2e_control_record "$home/TML.CTL" "$r" D '' ''; done
    head -c 512 /dev/zero >"$home/VAN-2.GAS"
    e2e_put_hex "$home/VAN-2.GAS" 1 "$(e2e_int_hex 1)2020"
    e2e_put "$home/VAN-2.GAS" 13 "012345.5 "
    e2e_put "$home/VAN-2.GAS" 30 Y
    e2e_fuel_record "$home/VAN-2.GAS" 2 01-05-86 012555.5 010.5 Y ' 20' 015.75 a 'first fill'
    e2e_fuel_record "$home/VAN-2.GAS" 3 01-19-86 012655.5 006.0 n '' 006.00 b 'top up'
    e2e_fuel_record "$home/VAN-2.GAS" 4 02-02-86 012755.5 010.0 Y ' 12.5' 015.00 a highway
    head -c 128 /dev/zero >"$home/VAN-2.MNT"
    e2e_put "$home/VAN-2.MNT" 0 1
    e2e_put_hex "$home/VAN-2.MNT" 1 "20$(e2e_int_hex 1)2020"
}
# e2e_type_fill_up_after_date: in the fuel log's add form, once the date is typed, an
# odometer of 12800.5, 11.2 gallons, a full fill, 17.33 paid in cash; the form then waits
# at the comments.
e2e_type_fill_up_after_date() {
    e2e_type 0128005
    e2e_type 0112
    e2e_type Y
    e2e_type 01733
    e2e_wait_for 'A = Cash'
    e2e_type a
    e2e_wait_for 'Enter = WRITE ADD'
}
