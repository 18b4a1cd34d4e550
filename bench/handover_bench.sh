#!/usr/bin/env bash
# Hand-over time: from the key that hands over to the next program's first full screen.
#
# The programs run on a pseudo-terminal of 80 x 25 owned by a small Python harness, which
# writes the key's bytes and reads the terminal output until the next program's status
# line (its last row, drawn in the same refresh as the rest of the screen) has arrived.
#
# 1. tmenu -> tmenu: a copy of tmenu whose vehicle manager is tmenu again, so that every F1
#    is one whole hand-over (files closed, lock passed on, exec, terminal set up, TDRIVE.CTL
#    and TML.CTL read, menu drawn) with nothing else in the measurement.
# 2. tmenu -> tlmenu -> tmenu through F4 and Shift+F3, when the report menu is built.
# 3. tmenu -> tmenu again on the longest home (make_bench_home: 32,767 records in each of
#    the vehicle's logs, a schedule and reminders), where the menu counts what is due by
#    reading the logs' digest: the return to the main menu from any program; and tmenu ->
#    tremind (F6) there, the due list itself, timed on its own.
#
# Usage: bench/handover_bench.sh [build directory]   (TML_BIN_DIR and TML_BENCH_BIN_DIR
# override <build>/bin and <build>/bench)
# Targets: under 30 ms per hand-over; the return to the main menu on the longest home
# within 2x of the same hand-over in an empty home (a full screen and nothing read). Adds
# its rows to TML_BENCH_SUMMARY when that is set; exits 1 when one is over.
set -euo pipefail

BUILD=${1:-build}
BIN=${TML_BIN_DIR:-$BUILD/bin}
BIN=$(cd "$BIN" && pwd)
BENCH_BIN=$(cd "${TML_BENCH_BIN_DIR:-$BUILD/bench}" && pwd)
ROUNDS=${ROUNDS:-40}
if [ ! -x "$BIN/tmenu" ]; then
    echo "handover_bench: $BIN/tmenu is not built" >&2
    exit 1
fi
if ! command -v python3 >/dev/null; then
    echo "handover_bench: SKIP (python3 is needed for the pseudo-terminal harness)"
    exit 0
fi

WORK=$(mktemp -d /tmp/tml-handover-bench-XXXXXX)
trap 'rm -rf "$WORK"' EXIT
home=$WORK/home
mkdir -p "$home" "$WORK/bin"
{ printf '\001\000\040\040C'; head -c 123 /dev/zero; } >"$home/TDRIVE.CTL"
printf 'C = .\nprinter = PRINTER.TXT\n' >"$home/TML.CFG"
cp "$BIN/tmenu" "$WORK/bin/tmenu"
cp "$BIN/tmenu" "$WORK/bin/tvehmgr"
long_home=$WORK/long
if [ -x "$BENCH_BIN/make_bench_home" ]; then
    "$BENCH_BIN/make_bench_home" "$long_home" 32767
else
    long_home=
fi

python3 - "$home" "$WORK/bin/tmenu" "$BIN" "$ROUNDS" "$long_home" <<'EOF'
import fcntl, os, pty, re, select, signal, statistics, struct, sys, termios, time

home, stand_in_menu, bin_dir, rounds, long_home = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4]), sys.argv[5]
STATUS = re.compile(rb"DRIVE:.{0,60}?C")
F1, F4, SHIFT_F3, F6, F10 = b"\x1bOP", b"\x1bOS", b"\x1b[1;2R", b"\x1b[17~", b"\x1b[21~"
# tremind's last row, drawn in the same refresh as its list.
DUE_LIST = re.compile(rb"END OF LIST")

def start(program, directory=None):
    directory = directory or home
    pid, fd = pty.fork()
    if pid == 0:
        os.chdir(directory)
        env = {"PATH": "/usr/bin:/bin", "HOME": directory, "TERM": "xterm-256color",
               "LC_ALL": "C.UTF-8", "ESCDELAY": "50"}
        os.execve(program, [program], env)
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    return pid, fd

def read_until(fd, pattern, timeout=5.0):
    seen = b""
    end = time.perf_counter() + timeout
    while True:
        left = end - time.perf_counter()
        if left <= 0:
            raise SystemExit("handover_bench: no full screen within %.0f s; last output %r" % (timeout, seen[-200:]))
        ready, _, _ = select.select([fd], [], [], left)
        if ready:
            try:
                chunk = os.read(fd, 65536)
            except OSError:
                raise SystemExit("handover_bench: the program ended; last output %r" % seen[-200:])
            seen += chunk
            if pattern.search(seen):
                return

def measure(fd, keys):
    times = []
    for i in range(rounds):
        key = keys[i % len(keys)]
        time.sleep(0.03)  # let the menu settle in its key loop
        start_time = time.perf_counter()
        os.write(fd, key)
        read_until(fd, STATUS)
        times.append((time.perf_counter() - start_time) * 1000.0)
    return times

def measure_there_and_back(fd, key, pattern):
    """The hand-over by key to the program whose screen ends with pattern, timed; then F10
    back to the main menu, not timed."""
    times = []
    for _ in range(rounds):
        time.sleep(0.03)
        start_time = time.perf_counter()
        os.write(fd, key)
        read_until(fd, pattern)
        times.append((time.perf_counter() - start_time) * 1000.0)
        time.sleep(0.03)
        os.write(fd, F10)
        read_until(fd, STATUS)
    return times

def report(name, times):
    times = sorted(times)
    p90 = times[min(len(times) - 1, int(len(times) * 0.9))]
    print("%-34s median %6.2f ms   p90 %6.2f ms   max %6.2f ms   (%d hand-overs)"
          % (name, statistics.median(times), p90, times[-1], len(times)))
    return statistics.median(times)

def finish(pid, fd):
    os.write(fd, F10)
    time.sleep(0.2)
    try:
        os.kill(pid, signal.SIGTERM)
    except ProcessLookupError:
        pass
    os.waitpid(pid, 0)
    os.close(fd)

results = []
pid, fd = start(stand_in_menu)
read_until(fd, STATUS)
results.append(report("tmenu -> tmenu (F1)", measure(fd, [F1])))
finish(pid, fd)

if os.access(os.path.join(bin_dir, "tlmenu"), os.X_OK):
    pid, fd = start(os.path.join(bin_dir, "tmenu"))
    read_until(fd, STATUS)
    results.append(report("tmenu <-> tlmenu (F4, Shift+F3)", measure(fd, [F4, SHIFT_F3])))
    finish(pid, fd)
else:
    print("tmenu <-> tlmenu: SKIP (tlmenu is not built)")

worst = max(results)
print("hand-over median %.2f ms: %s the 30 ms target" % (worst, "within" if worst < 30 else "OVER"))
rows = [("hand-over to the next program's first full screen", "%.2f ms" % worst, "< 30 ms", "", worst < 30)]

if long_home:
    pid, fd = start(stand_in_menu, long_home)
    read_until(fd, STATUS)
    back = report("tmenu -> tmenu (F1), longest home", measure(fd, [F1]))
    finish(pid, fd)
    empty = results[0]
    rows.append(("return to the main menu, 32,767 records a log, with a schedule", "%.2f ms" % back,
                 "within 2x", "empty home %.2f ms" % empty, back <= 2 * empty))
    # tremind on its own: from F6 in the real main menu to the whole due list on the screen.
    if os.access(os.path.join(bin_dir, "tremind"), os.X_OK):
        pid, fd = start(os.path.join(bin_dir, "tmenu"), long_home)
        read_until(fd, STATUS)
        due = report("tmenu -> tremind (F6), longest home", measure_there_and_back(fd, F6, DUE_LIST))
        finish(pid, fd)
        rows.append(("tremind start to its due list, 32,767 records a log, with a schedule", "%.2f ms" % due,
                     "within 2x", "empty home %.2f ms" % empty, due <= 2 * empty))
    else:
        print("tmenu -> tremind: SKIP (tremind is not built)")
else:
    print("tmenu -> tmenu on the longest home: SKIP (make_bench_home is not built)")

over = False
for name, measured, target, baseline, ok in rows:
    over = over or not ok
    if os.environ.get("TML_BENCH_SUMMARY"):
        with open(os.environ["TML_BENCH_SUMMARY"], "a") as out:
            out.write("%s\t%s\t%s\t%s\t%s\n" % (name, measured, target, baseline, "within" if ok else "OVER"))
sys.exit(1 if over else 0)
EOF
