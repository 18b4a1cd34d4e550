#!/usr/bin/env bash
# The real fuel-log program meets a failing disk: a file-size limit (a full disk), a
# write-protected data drive, and the data drive's directory removed while the program
# waits for the fill-up's Enter. Each time the program ends with the suite's error line on
# the normal screen and exit status 1, the terminal's settings are as the shell had them,
# and the fuel log holds exactly what it held before.
source "$(dirname "$0")/lib.sh"

BIN=$TML_BIN_DIR

# Little-endian 2-byte record number as printf escapes.
number() { printf '\\x%02x\\x%02x' $(($1 & 255)) $(($1 >> 8)); }
zeros() { head -c "$1" /dev/zero; }
blanks() { printf "%$1s" ""; }

# A control record: number, status, reserved zero byte, name, 18 blank code texts, blank
# request, 7 zero bytes.
control_record() {
    printf "$(number "$1") $2"
    zeros 1
    printf '%-8s' "$3"
    blanks 234
    blanks 2
    zeros 7
}

# The home: TDRIVE.CTL names drive C, TML.CFG maps C to the subdirectory data, where
# TML.CTL has VAN in slot 4 and as the current vehicle, and VAN.GAS its beginning record
# and one fill-up.
make_van_home() {
    local home=$1
    mkdir -p "$home/data"
    { printf '\001\000\040\040C'; zeros 123; } >"$home/TDRIVE.CTL"
    printf 'C = data\nprinter = PRINTER.TXT\n' >"$home/TML.CFG"
    {
        control_record 1 D VAN
        printf "$(number 2) D"; zeros 1; printf '%-40s' "TARNWICK HAULAGE"; zeros 211
        control_record 3 D ""
        control_record 4 " " VAN
        for n in $(seq 5 23); do control_record "$n" D ""; done
    } >"$home/data/TML.CTL"
    {
        zeros 1; printf "$(number 1)  "; zeros 8; printf '001000.0 '; zeros 8; printf Y; zeros 97
        printf " $(number 2)  01-05-86001100.0 010.0   Y 10     012.50  AFIRST"; blanks 13; zeros 62
    } >"$home/data/VAN.GAS"
    [ "$(stat -c %s "$home/data/TML.CTL")" = 5888 ] || e2e_fatal "TML.CTL of the fixture is not 23 records"
    [ "$(stat -c %s "$home/data/VAN.GAS")" = 256 ] || e2e_fatal "VAN.GAS of the fixture is not 2 records"
}

# fault_start LABEL PREFIX: the fuel-log program started from a shell in its own home, the
# shell's stty settings kept before and after, PREFIX put in front of the program.
fault_start() {
    local label=$1 prefix=$2
    local home=$E2E_TMP/$label
    make_van_home "$home"
    md5sum "$home/data/VAN.GAS" >"$E2E_TMP/$label.sum"
    e2e_start "$label" "cd $home && ulimit -c 0 && stty -a >$E2E_TMP/$label.before &&
        $prefix $BIN/tfuel; echo \$? >$E2E_TMP/$label.status; stty -a >$E2E_TMP/$label.after;
        echo SHELL-AFTER; exec sleep 100000"
}

# The fill-up of 01-25-86 at 1400.0 miles, all but its final Enter.
type_fill_up() {
    e2e_key F1
    e2e_wait_for "ADD FUEL-LOG"
    local ch
    for ch in 0 1 2 5 8 6 0 0 1 4 0 0 0 0 1 0 0 Y 0 1 5 0 0 A O N E; do e2e_type "$ch"; done
    e2e_wait_for "Enter = WRITE ADD"
}

# fault_check LABEL MESSAGE: the error line on the normal screen, status 1, settings as
# before, the log untouched.
fault_check() {
    local label=$1 message=$2
    e2e_wait_for "SHELL-AFTER"
    e2e_expect_eq "$(cat "$E2E_TMP/$label.status")" 1 "$label: exit status"
    e2e_expect_screen_has "$message at address "
    if ! diff "$E2E_TMP/$label.before" "$E2E_TMP/$label.after" >&2; then
        e2e_fail "$label: the terminal settings changed (above: before < > after)"
    fi
    e2e_expect_eq "$(e2e_pane '#{alternate_on}')" 0 "$label: back on the normal screen"
    e2e_expect_eq "$(e2e_pane '#{cursor_flag}')" 1 "$label: cursor shown"
    if [ -d "$E2E_TMP/$label/data" ]; then
        md5sum --quiet -c "$E2E_TMP/$label.sum" >&2 || e2e_fail "$label: VAN.GAS changed"
    fi
}

# A full disk: the log may not grow beyond its two records.
if command -v prlimit >/dev/null; then
    fault_start full "prlimit --fsize=256"
    e2e_wait_for "DISPLAY FUEL-LOG"
    type_fill_up
    e2e_key Enter
    fault_check full "Disk full"
else
    e2e_fail "prlimit (util-linux) is needed for the full disk"
fi

# The data drive's directory removed while the program waits for the Enter.
fault_start removed ""
e2e_wait_for "DISPLAY FUEL-LOG"
type_fill_up
rm -rf "$E2E_TMP/removed/data"
e2e_key Enter
fault_check removed "Disk not Ready"

# A write-protected data drive: the data directory made a read-only bind mount of itself,
# in a mount namespace of the program's own.
if unshare -m sh -c "mount --bind $E2E_TMP $E2E_TMP && mount -o remount,bind,ro $E2E_TMP" 2>/dev/null; then
    fault_start protected "unshare -m sh -c 'mount --bind data data && mount -o remount,bind,ro data && exec \"\$0\"'"
    fault_check protected "Disk Write Protect"
else
    echo "$E2E_NAME: no private read-only mount on this machine; the write-protected drive is left out"
fi

e2e_finish
