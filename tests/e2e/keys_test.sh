#!/usr/bin/env bash
# Every key of the scan table, Shift+F1-F10 and the ordinary keys typed into tml-keytest on
# the real terminal, under the TERM values the suite meets: what tmux sets by itself, tmux's
# own entry, xterm's, and the Linux console's with the console's own byte sequences typed
# raw. Each key's code must arrive exactly once, with nothing else before the next key.
source "$(dirname "$0")/lib.sh"

KEYTEST=$TML_BIN_DIR/tml-keytest

# tmux key name, then the code the suite expects.
TMUX_KEYS=(
    "F1:00 3B" "F2:00 3C" "F3:00 3D" "F4:00 3E" "F5:00 3F"
    "F6:00 40" "F7:00 41" "F8:00 42" "F9:00 43" "F10:00 44"
    "S-F1:00 54" "S-F2:00 55" "S-F3:00 56" "S-F4:00 57" "S-F5:00 58"
    "S-F6:00 59" "S-F7:00 5A" "S-F8:00 5B" "S-F9:00 5C" "S-F10:00 5D"
    "Home:00 47" "End:00 4F" "Up:00 48" "Down:00 50" "PPage:00 49" "NPage:00 51"
    "Left:00 4B" "Right:00 4D" "IC:00 52" "DC:00 53"
    "Enter:0D" "Escape:1B" "BSpace:08" "Tab:09" "C-c:03" "a:61" "Z:5A" "Space:20"
)

# Bytes in hex as a key sends them, then the code expected.
LINUX_CONSOLE_KEYS=(
    "1b 5b 5b 41:00 3B" "1b 5b 5b 42:00 3C" "1b 5b 5b 43:00 3D" "1b 5b 5b 44:00 3E"
    "1b 5b 5b 45:00 3F" "1b 5b 31 37 7e:00 40" "1b 5b 31 38 7e:00 41" "1b 5b 31 39 7e:00 42"
    "1b 5b 32 30 7e:00 43" "1b 5b 32 31 7e:00 44"
    "1b 5b 32 33 7e:00 54" "1b 5b 32 34 7e:00 55" "1b 5b 32 35 7e:00 56" "1b 5b 32 36 7e:00 57"
    "1b 5b 32 38 7e:00 58" "1b 5b 32 39 7e:00 59" "1b 5b 33 31 7e:00 5A" "1b 5b 33 32 7e:00 5B"
    "1b 5b 33 33 7e:00 5C" "1b 5b 33 34 7e:00 5D"
    "1b 5b 31 7e:00 47" "1b 5b 34 7e:00 4F" "1b 5b 41:00 48" "1b 5b 42:00 50"
    "1b 5b 35 7e:00 49" "1b 5b 36 7e:00 51" "1b 5b 44:00 4B" "1b 5b 43:00 4D"
    "1b 5b 32 7e:00 52" "1b 5b 33 7e:00 53"
    "0d:0D" "1b:1B" "7f:08" "09:09" "03:03"
)

# What a real xterm sends where tmux sends something else, and UTF-8 input.
XTERM_RAW_KEYS=(
    "1b 5b 48:00 47" "1b 5b 46:00 4F" "1b 4f 48:00 47" "1b 4f 46:00 4F"
    "1b 4f 41:00 48" "1b 4f 44:00 4B" "08:08"
    "c3 a9:82"
)

# keys_run LABEL TERM HOW KEY-TABLE...: types every key of the table (HOW is "name" for
# tmux key names, "hex" for raw bytes) and compares the codes that arrive.
keys_run() {
    local label=$1 term=$2 how=$3
    shift 3
    local out=$E2E_TMP/keys-$label
    e2e_start "$label" "ESCDELAY=50 exec $KEYTEST $out" "$term"
    e2e_wait_lines "$out" 1
    e2e_wait_for "TML KEYTEST"
    local n=1 entry key code line
    for entry in "$@"; do
        key=${entry%%:*}
        code=${entry#*:}
        if [ "$how" = hex ]; then
            # shellcheck disable=SC2086
            e2e_tmux send-keys -t "$label" -H $key
        else
            e2e_tmux send-keys -t "$label" "$key"
        fi
        n=$((n + 1))
        e2e_wait_until "$label: the code of $key arrives" e2e_file_lines_at_least "$out" "$n"
        line=$(sed -n "${n}p" "$out")
        e2e_expect_eq "$line" "KEY $code" "$label: $key"
        if [ "$line" != "KEY $code" ]; then
            # Whatever else arrived would shift every later comparison.
            e2e_fatal "$label: stopping after the first wrong key"
        fi
    done
    e2e_wait_for "KEY $code"
    e2e_tmux send-keys -t "$label" F10
    e2e_tmux send-keys -t "$label" F10
    e2e_tmux send-keys -t "$label" F10
    e2e_wait_dead
    e2e_expect_eq "$(tail -n 1 "$out")" "END" "$label: F10 three times ends the key test"
    e2e_expect_eq "$(e2e_exit_status)" 0 "$label: the key test ends with status 0"
    e2e_expect_eq "$(grep -c '^KEY' "$out")" "$(($# + 3))" "$label: one code per key, no more"
}

keys_run tmux-default "" name "${TMUX_KEYS[@]}"
keys_run tmux-256color tmux-256color name "${TMUX_KEYS[@]}"
keys_run xterm xterm-256color name "${TMUX_KEYS[@]}" 
keys_run xterm-raw xterm-256color hex "${XTERM_RAW_KEYS[@]}"
keys_run linux linux hex "${LINUX_CONSOLE_KEYS[@]}"
keys_run linux-tmux-keys linux name "${TMUX_KEYS[@]}"

e2e_finish
