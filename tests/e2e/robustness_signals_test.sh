#!/usr/bin/env bash
# Signals and the keys that raise them in a cooked terminal. SIGTERM, SIGHUP and SIGINT sent
# to a program that is half-way through a fill-up, a terminal that hangs up under it (with
# SIGHUP delivered, and with SIGHUP ignored as under nohup), and a stop from outside with
# the shell's fg after it: the terminal is always left as the shell had it (`stty`, the
# normal screen, the cursor shown), every record written before is on disk as typed and
# nothing of the half-typed one, and the next start of the suite finds the home free. In
# raw mode Ctrl+C, Ctrl+\, Ctrl+Z, Ctrl+S and Ctrl+Q are ordinary keys: they end, stop or
# freeze nothing, and a field refuses them as characters.
source "$(dirname "$0")/lib.sh"

BIN=$TML_BIN_DIR

# ---- a home with one vehicle, VAN-2, selected, and three fill-ups ----
pristine=$E2E_TMP/pristine
e2e_make_vehicle_home "$pristine"
fresh_home() { rm -rf "$1"; cp -a "$pristine" "$1"; }

gone() { [ ! -e "/proc/$1" ] || [ "$(awk '{ print $3 }' "/proc/$1/stat" 2>/dev/null)" = Z ]; }
process_state() { awk '{ print $3 }' "/proc/$1/stat"; }

FUEL_MASK='     ▒▒-▒▒-▒▒  ▒▒▒▒▒▒.▒   ▒▒▒.▒    ▒           ▒▒▒.▒▒    ▒    ▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒'
LAST_ROW='   4 02-02-86   12755.5    10.0    Y    12.5    15.00    a    highway'
# The fill-up every case writes before it is cut short: 45.0 miles on 11.2 gallons.
new_row() { printf '   5 02-03-86   12800.5    11.2    Y     4.0    17.33    a    %s' "$1"; }
new_record_hex() {
    printf '%s' "20$(e2e_int_hex 5)2020"
    e2e_text_hex "$(printf '%-8s%-9s%-8s%s%-8s%-8s%s%-18s' 02-03-86 012800.5 011.2 Y ' 4.01785' 017.33 a "$1")"
    e2e_zeros_hex 62
}
# From the main menu into the fuel log; the fill-up written; the next one begun.
write_fill_up_and_begin_another() {  # comment
    e2e_wait_for '**  MAIN MENU  **'
    e2e_key F2
    e2e_wait_row 8 "$LAST_ROW"
    e2e_key F1
    e2e_wait_row 16 "$FUEL_MASK"
    e2e_type 020386
    e2e_type_fill_up_after_date
    e2e_type "$1"
    e2e_key Enter
    e2e_wait_row 9 "$(new_row "$1")"
    e2e_wait_row 16 "$FUEL_MASK"
    e2e_type 020486
    e2e_type 01290
    e2e_wait_row 16 '     02-04-86  01290▒.▒   ▒▒▒.▒    ▒           ▒▒▒.▒▒    ▒    ▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒'
}
# The log holds the four records it had and the fill-up written, nothing of the one begun.
check_log() {  # home comment what
    local gas=$1/VAN-2.GAS
    e2e_expect_eq "$(stat -c %s "$gas")" 640 "$3: VAN-2.GAS holds five records"
    cmp -s -n 512 "$gas" "$pristine/VAN-2.GAS" || e2e_fail "$3: records 1-4 changed"
    e2e_expect_file_hex "$gas" 512 "$(new_record_hex "$2")" "$3: record 5 as typed"
}
# The terminal as the shell keeps it.
check_terminal() {  # stty -g file, stty -a file, what
    cmp -s "$E2E_TMP/stty.sane" "$1" || e2e_fail "$3: stty -g differs from the shell's settings"
    local flag
    for flag in icanon echo isig icrnl ixon opost; do
        grep -qE "(^|[ ;])$flag([ ;]|\$)" "$2" || e2e_fail "$3: the terminal is left without $flag"
    done
    e2e_expect_eq "$(e2e_pane '#{alternate_on}')" 0 "$3: the shell is back on the normal screen"
    e2e_expect_eq "$(e2e_pane '#{cursor_flag}')" 1 "$3: the cursor is shown"
}
# The home is free again and shows the fill-up: the next start runs and leaves.
check_next_start() {  # home comment what
    e2e_line "clear; $BIN/tml --home $1; echo NEXT=\$?"
    e2e_wait_for '**  MAIN MENU  **'
    e2e_key F2
    e2e_wait_until "$3: the next start shows the fill-up" e2e_row_is 9 "$(new_row "$2")"
    e2e_key F10
    e2e_wait_for '**  MAIN MENU  **'
    e2e_key F10
    e2e_wait_for 'NEXT=0'
}

e2e_start main "PS1='$ ' HISTFILE= ESCDELAY=50 exec bash --norc --noprofile" tmux-256color
e2e_wait_for '$'
e2e_line "stty -g > $E2E_TMP/stty.sane"
e2e_wait_lines "$E2E_TMP/stty.sane" 1

# ---- SIGTERM, SIGHUP, SIGINT from outside ----
# signal, the status a shell sees, the TERM of the program, what the fill-up is called.
for case in "TERM:143:tmux-256color:before SIGTERM" "HUP:129:tmux-256color:before SIGHUP" \
            "INT:130:tmux-256color:before SIGINT" "TERM:143:linux:SIGTERM on linux" \
            "HUP:129:xterm-256color:SIGHUP on xterm"; do
    IFS=: read -r sig status term comment <<<"$case"
    label="SIG$sig under TERM=$term"
    home=$E2E_TMP/home-$sig-$term
    fresh_home "$home"
    # In a subshell: an interactive bash abandons the rest of a command line whose job died
    # of SIGINT, and the status would never be seen.
    e2e_line "clear; ( TERM=$term $BIN/tml --home $home; echo EXIT-$sig=\$? ); stty -g > $E2E_TMP/stty.$sig-$term; stty -a > $E2E_TMP/stty-a.$sig-$term"
    write_fill_up_and_begin_another "$comment"
    pid=$(e2e_pane_program_pid)
    e2e_expect_eq "$(readlink "/proc/$pid/exe")" "$BIN/tfuel" "$label goes to the fuel log"
    kill -"$sig" "$pid"
    e2e_wait_for "EXIT-$sig=$status"
    e2e_wait_lines "$E2E_TMP/stty-a.$sig-$term" 1
    check_terminal "$E2E_TMP/stty.$sig-$term" "$E2E_TMP/stty-a.$sig-$term" "$label"
    check_log "$home" "$comment" "$label"
    check_next_start "$home" "$comment" "$label"
done

# ---- control keys are keys ----
home=$E2E_TMP/home-keys
fresh_home "$home"
e2e_line "clear; $BIN/tml --home $home; echo EXIT-KEYS=\$?; stty -g > $E2E_TMP/stty.keys; stty -a > $E2E_TMP/stty-a.keys"
e2e_wait_for '**  MAIN MENU  **'
pid=$(e2e_pane_program_pid)
e2e_key F2
e2e_wait_row 8 "$LAST_ROW"
page=$(e2e_screen)
for k in C-c 'C-\' C-z C-s C-q C-c; do
    e2e_key "$k"
    # Time for the key to do harm, then until the fuel log has taken it.
    sleep 0.3
    e2e_settle
    [ -e "/proc/$pid" ] || e2e_fatal "$k ended the fuel log"
    # Sleeping in its poll, running between two polls or paging in on a busy machine, but
    # not stopped.
    case $(process_state "$pid") in
        S | R | D) ;;
        *) e2e_fail "$k: the fuel log is in state $(process_state "$pid")" ;;
    esac
    e2e_expect_eq "$(e2e_screen)" "$page" "$k changes nothing on the fuel-log page"
done
e2e_expect_eq "$(readlink "/proc/$pid/exe")" "$BIN/tfuel" "the fuel log still runs after the control keys"
# After Ctrl+S the output still flows: the add form appears.
e2e_key C-s F1
e2e_wait_row 16 "$FUEL_MASK"
# In a field Ctrl+C is a character, refused like any other.
e2e_key C-c
e2e_wait_for '* INVALID DATE *'
e2e_expect_row 16 "$FUEL_MASK" "Ctrl+C typed nothing into the date"
e2e_type 020386
e2e_type_fill_up_after_date
e2e_type 'keys '
e2e_key C-c
e2e_wait_for '* INVALID CHARACTER *'
e2e_key 'C-\' C-z
e2e_type 'are keys'
e2e_key Enter
e2e_wait_row 9 "$(new_row 'keys are keys')"
e2e_key Escape
e2e_wait_for 'F2  = CHANGE'
e2e_key F10
e2e_wait_for '**  MAIN MENU  **'
e2e_key F10
e2e_wait_for 'EXIT-KEYS=0'
e2e_wait_lines "$E2E_TMP/stty-a.keys" 1
check_terminal "$E2E_TMP/stty.keys" "$E2E_TMP/stty-a.keys" "control keys"
check_log "$home" 'keys are keys' "control keys"

# ---- stopped from outside, continued with fg ----
home=$E2E_TMP/home-stop
fresh_home "$home"
# A command of its own: the shell's fg then waits for it, and $? after fg is its status.
e2e_line clear
e2e_line "$BIN/tml --home $home"
write_fill_up_and_begin_another 'before the stop'
form=$(e2e_screen)
pid=$(e2e_pane_program_pid)
kill -TSTP "$pid"
e2e_wait_for 'Stopped'
e2e_expect_eq "$(process_state "$pid")" T "SIGTSTP stops the fuel log"
e2e_line "stty -g > $E2E_TMP/stty.stopped; stty -a > $E2E_TMP/stty-a.stopped"
e2e_wait_lines "$E2E_TMP/stty-a.stopped" 1
check_terminal "$E2E_TMP/stty.stopped" "$E2E_TMP/stty-a.stopped" "stopped"
e2e_line fg
screen_is() { [ "$(e2e_screen)" = "$1" ]; }
e2e_wait_until "fg brings the add form back as it was" screen_is "$form"
# The entry goes on where it stood.
e2e_type 50
e2e_type 0050
e2e_wait_row 16 '     02-04-86  012905.0   005.0    ▒           ▒▒▒.▒▒    ▒    ▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒'
e2e_key Escape
e2e_wait_for 'F2  = CHANGE'
e2e_key F10
e2e_wait_for '**  MAIN MENU  **'
e2e_key F10
# The shell reads the next line only once the suite has left the terminal to it.
e2e_wait_gone 'MAIN MENU'
e2e_wait_command bash
e2e_line "echo EXIT-STOP=\$?"
e2e_wait_for 'EXIT-STOP=0'
check_log "$home" 'before the stop' "stop and fg"

# ---- the terminal hangs up under the program ----
HUNG_UP=()
# Once its terminal is gone nothing else would stop a program that failed to end. Only a
# fuel log still running is killed: the number of one that ended may be another's by now.
kill_hung_up() {
    local pid
    for pid in "${HUNG_UP[@]}"; do
        if [ "$(readlink "/proc/$pid/exe" 2>/dev/null)" = "$BIN/tfuel" ]; then kill -KILL "$pid"; fi
    done
}
e2e_at_exit kill_hung_up
# hang_up LABEL COMMAND-PREFIX: a session of its own running tml, closed under the fuel log.
hang_up() {
    local label=$1 prefix=$2 home=$E2E_TMP/home-$1
    fresh_home "$home"
    e2e_start "$label" "${prefix}ESCDELAY=50 exec $BIN/tml --home $home" tmux-256color
    write_fill_up_and_begin_another "before $label"
    pid=$(e2e_pane_program_pid)
    e2e_expect_eq "$(readlink "/proc/$pid/exe")" "$BIN/tfuel" "$label: the fuel log runs"
    HUNG_UP+=("$pid")
    e2e_tmux kill-session -t "$label"
    e2e_wait_until "$label: the fuel log ends" gone "$pid"
    e2e_use main
    check_log "$home" "before $label" "$label"
    check_next_start "$home" "before $label" "$label"
}
hang_up hangup ''
# Under nohup SIGHUP is ignored; the hang-up still brings SIGCONT, whose repaint fails.
hang_up nohup "trap '' HUP; "
# With SIGCONT ignored as well only the read that fails is left to end the program.
hang_up nohup-cont "trap '' HUP CONT; "

e2e_finish
