#!/usr/bin/env bash
# The tests on other days than today: the whole test run (but the install and package
# tests) once for
# each of the days on which a calendar rule is most easily wrong: the 1st, 14th, 15th, 28th,
# 30th and 31st of a month (the 28th and 30th before February, the 31st before a month of 30
# days), the end of February in a leap year, and the turn of the year.
#
#   tools/date-check.sh [BUILD [YYYY-MM-DD...]]
#
# libfaketime moves the clock of every process of the run (the test binaries, tml, tmux and
# the programs in its panes) by one offset to noon of the day, so the clock still runs and
# every process sees the same day; nothing in the suite knows. The install and package
# tests build the suite again, and their build tools would see file times from that day;
# they do not read the date and are left out.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
[ $# -gt 0 ] && shift
days=("$@")
[ ${#days[@]} -gt 0 ] || days=(2027-07-01 2027-06-14 2027-06-15 2027-01-28 2027-01-30 2027-05-31
    2028-02-28 2028-02-29 2028-03-01 2027-12-31 2028-01-01)
command -v faketime >/dev/null || { echo "date-check: faketime is missing: sudo apt-get install faketime" >&2; exit 1; }
[ -f "$build/CTestTestfile.cmake" ] || { echo "date-check: no test build in $build: run make test first" >&2; exit 1; }

jobs=$(nproc 2>/dev/null || echo 2)
logs=$(mktemp -d /tmp/tml-date-check-XXXXXX)
trap 'rm -rf "$logs"' EXIT
failed=()
for day in "${days[@]}"; do
    offset=$(($(date -d "$day 12:00" +%s) - $(date +%s)))
    if faketime -f "+$offset" ctest --test-dir "$build" -j "$jobs" -E '^e2e\.(install|deb)_test$' \
        --output-on-failure >"$logs/$day.log" 2>&1; then
        echo "== date-check $day: $(grep -o '[0-9]* tests failed out of [0-9]*' "$logs/$day.log" | sed 's/.* out of /passed, /') tests"
    else
        echo "== date-check $day: FAILED"
        sed -n '/The following tests FAILED/,$p' "$logs/$day.log"
        grep -B2 -A30 -E '^(FAIL|.*Failure$)' "$logs/$day.log" | head -n 120
        failed+=("$day")
    fi
done
if [ ${#failed[@]} -gt 0 ]; then
    echo "date-check: tests fail on ${failed[*]}" >&2
    exit 1
fi
