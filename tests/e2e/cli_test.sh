#!/usr/bin/env bash
# tml's subcommands while a program of the suite runs in tmux: report, export, import,
# stats, check and backup each say that only one may run, exit 1 and change nothing, also
# after tfuel has handed over to the main menu; once the suite has ended they all work.
source "$(dirname "$0")/lib.sh"

BIN=$TML_BIN_DIR
home=$E2E_TMP/suite
e2e_make_vehicle_home "$home"
out=$E2E_TMP/out
mkdir "$out"
snapshot() { (cd "$home" && ls -A --full-time && md5sum ./*); }

# A CSV to import: one new fill-up after the log's last reading.
printf 'Date,Odometer,FuelConsumed,Cost,FuelEconomy,IsFillToFull,MissedFuelUp,Notes,Tags\n1986-02-20,12955.5,10,15.00,0,True,False,by csv,Cash\n' \
    >"$E2E_TMP/new.csv"

# run_tml NAME ARGS...: tml with the home, its exit status, output and errors in $out/NAME.*
run_tml() {
    local name=$1 rc=0
    shift
    "$BIN/tml" "$@" --home "$home" >"$out/$name.out" 2>"$out/$name.err" || rc=$?
    echo "$rc" >"$out/$name.rc"
}
commands=(report-fuel report-maint export import stats check backup)
run_all() {
    run_tml report-fuel report fuel
    run_tml report-maint report maint --dos
    run_tml export export fuel
    run_tml import import "$E2E_TMP/new.csv"
    run_tml stats stats --csv
    run_tml check check --repair
    run_tml backup backup -o "$out/backup.tar.gz"
}
expect_all_refused() {
    local name
    for name in "${commands[@]}"; do
        e2e_expect_eq "$(cat "$out/$name.rc")" 1 "the exit status of tml $name $1"
        grep -q 'only one may run at a time' "$out/$name.err" ||
            e2e_fail "tml $name $1 did not say why it refused: $(cat "$out/$name.err")"
        [ ! -s "$out/$name.out" ] || e2e_fail "tml $name $1 wrote output: $(head -3 "$out/$name.out")"
    done
    [ ! -e "$out/backup.tar.gz" ] || e2e_fail "tml backup $1 left an archive"
}

e2e_start_shell suite
e2e_line "cd $home && $BIN/tfuel; echo SUITE-RC=\$?"
e2e_wait_for 'DISPLAY FUEL-LOG'
snapshot >"$E2E_TMP/before"
run_all
expect_all_refused "while tfuel runs"
snapshot >"$E2E_TMP/after"
diff "$E2E_TMP/before" "$E2E_TMP/after" >&2 || e2e_fail "a refused command changed the home"

# The lock travels with the hand-over to the main menu.
e2e_key F10
e2e_wait_for '**  MAIN MENU  **'
run_all
expect_all_refused "while the main menu runs"
snapshot >"$E2E_TMP/after"
diff "$E2E_TMP/before" "$E2E_TMP/after" >&2 || e2e_fail "a refused command changed the home"

e2e_key F10
e2e_wait_for 'SUITE-RC=0'
run_all
for name in report-fuel report-maint export import stats backup; do
    e2e_expect_eq "$(cat "$out/$name.rc")" 0 "the exit status of tml $name once the suite has ended ($(cat "$out/$name.err"))"
done
grep -qx ' 02-02-86    12755.5    10.0    Y    12.5    15.00     a   highway           ' "$out/report-fuel.out" ||
    e2e_fail "the fuel report lacks record 4: $(grep 02-02-86 "$out/report-fuel.out")"
[ "$(tail -c 1 "$out/report-maint.out" | od -An -tx1 | tr -d ' ')" = 1a ] ||
    e2e_fail "the --dos maintenance report does not end with byte 26"
e2e_expect_eq "$(head -1 "$out/export.out" | tr -d '\r')" "record,status,date,odometer,gallons,fill,mpg,cost,paid,comments" \
    "the export's header line"
grep -q 'VAN-2: added 1 fill-up and 0 maintenance records' "$out/import.out" ||
    e2e_fail "the import did not add the fill-up: $(cat "$out/import.out" "$out/import.err")"
# The imported fill-up is record 5, its MPG (12955.5 - 12755.5) / 10 = 20 by the log's rule.
e2e_expect_file_text "$home/VAN-2.GAS" $((4 * 128)) " " "record 5's status"
e2e_expect_file_text "$home/VAN-2.GAS" $((4 * 128 + 5)) "02-20-86012955.5 010.0   Y 20     015.00  Aby csv" "record 5"
grep -q '^VAN-2,1986-01-05,1986-02-20,' "$out/stats.out" || e2e_fail "stats: $(cat "$out/stats.out")"
# The vehicle's seven other files were never made here: check lists them and says 1.
e2e_expect_eq "$(cat "$out/check.rc")" 1 "the exit status of tml check"
grep -q "$home/VAN-2.TRV: missing" "$out/check.out" || e2e_fail "check: $(cat "$out/check.out")"
# Listed into a file first: grep -q ending early would break tar's pipe.
tar tzf "$out/backup.tar.gz" >"$out/backup.list" || e2e_fail "tar cannot list the backup"
grep -qx 'suite/VAN-2.GAS' "$out/backup.list" || e2e_fail "the backup lacks VAN-2.GAS: $(cat "$out/backup.list")"

# A shell that holds the lock and names its descriptor in TML_LOCK_FD hands nothing on:
# the command takes the lock itself and is refused.
exec 7<"$home/TML.CTL"
flock -x 7
rc=0
TML_LOCK_FD=7 "$BIN/tml" stats --home "$home" >"$out/inherited.out" 2>"$out/inherited.err" || rc=$?
exec 7<&-
e2e_expect_eq "$rc" 1 "the exit status of tml stats beside a shell holding the lock"
grep -q 'only one may run at a time' "$out/inherited.err" || e2e_fail "stats took an inherited lock: $(cat "$out/inherited.err")"

e2e_finish
