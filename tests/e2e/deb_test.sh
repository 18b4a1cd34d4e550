#!/usr/bin/env bash
# The Debian package: make deb builds it from debian/ with debhelper and lintian passes it
# with no error and no warning; unpacked into a temporary root (dpkg-deb -x) it holds the
# programs, their manual pages, the bash completion, the docs and the copyright file, and
# the unpacked programs run from there: tml --version, tml --home DIR stats, and the main
# menu on a terminal handing over to the unpacked vehicle manager.
source "$(dirname "$0")/lib.sh"

debs=$E2E_TMP/deb
make -C "$TML_SOURCE_DIR" deb DEB_DIR="$debs" >"$E2E_TMP/make-deb.log" 2>&1 \
    || { tail -n 60 "$E2E_TMP/make-deb.log" >&2; e2e_fatal "make deb failed"; }
deb=$(ls "$debs"/tarnwick-motor-ledger_*_*.deb | grep -v dbgsym)
[ -f "$deb" ] || e2e_fatal "make deb left no package in $debs"

root=$E2E_TMP/root
dpkg-deb -x "$deb" "$root"
for program in tml tmenu tvehmgr tfuel tmaint ttravel tlmenu tlgtm tremind ttires tident tinsure tloan tsetup; do
    [ -x "$root/usr/bin/$program" ] || e2e_fatal "the package has no usr/bin/$program"
    [ -f "$root/usr/share/man/man1/$program.1.gz" ] || e2e_fatal "the package has no manual page of $program"
done
for file in usr/share/bash-completion/completions/tml usr/share/doc/tarnwick-motor-ledger/copyright \
    usr/share/doc/tarnwick-motor-ledger/README.md.gz usr/share/doc/tarnwick-motor-ledger/json.md.gz; do
    [ -f "$root/$file" ] || e2e_fatal "the package has no $file"
done
[ -z "$(find "$root" -path '*/bin/tml-keytest')" ] || e2e_fatal "the package holds the test tool tml-keytest"

e2e_expect_eq "$("$root/usr/bin/tml" --version)" "tml (Tarnwick Motor Ledger) 1.2" "the unpacked tml --version"

home=$E2E_TMP/home-deb
e2e_make_vehicle_home "$home"
stats=$("$root/usr/bin/tml" --home "$home" stats) || e2e_fatal "the unpacked tml stats failed"
grep -q '^VAN-2 ' <<<"$stats" || e2e_fatal "the unpacked tml stats lists no VAN-2: $stats"

# The main menu of the package on a terminal; F1 hands over to the package's own vehicle
# manager, beside it in usr/bin.
E2E_DIR=$home e2e_start main "ESCDELAY=50 exec $root/usr/bin/tmenu" tmux-256color
e2e_wait_for '**  MAIN MENU  **'
e2e_key F1
e2e_wait_for 'F10 = RETURN TO MAIN MENU'
[ "$(readlink "/proc/$(e2e_pane_program_pid)/exe")" = "$root/usr/bin/tvehmgr" ] \
    || e2e_fatal "F1 started $(readlink "/proc/$(e2e_pane_program_pid)/exe"), not the package's tvehmgr"
e2e_finish
