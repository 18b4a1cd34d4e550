#!/usr/bin/env bash
# The real programs on long logs, each started as its own process on a pseudo-terminal of
# 80 x 25 (TERM xterm-256color, UTF-8), driven and timed by a small Python harness that
# plays the terminal: it writes a key's bytes and takes the time of the last byte of the
# picture that answers it (the output burst that ends with 150 ms of quiet).
#
# Homes with logs of 1,000, 10,000 and 100,000 records are made by make_bench_home; of the
# longest the programs read the first 32,767, the most a log can number (2-byte record
# numbers), so its figures are those of the longest log the suite can hold. The figures
# and their targets:
#   tfuel / tmaint start to first full page                      < 20 ms, reads only the page
#   paging key (PgUp, PgDn, Home, End) to repainted page         < 5 ms
#   Shift+F1 totals                                              < 5 ms
#   fuel and maintenance report to file                          < 20 ms; more records read
#                                          cost at most 10 % more time per record
#   bytes to the terminal per character typed in a field         < 40
#   CPU while a menu or a log browser waits for a key, 30 s      < 0.05 % of one core, at most
#                                          5 wake-ups a second (voluntary context switches)
#   peak resident memory of each program (tfuel's after its totals and two MPG graphs)
#                                                                < 10 MiB, and within 0.5 MiB
#                                                                whatever the log's length
# The targets on time are those of the longest log.
#
# What a time here holds that the in-process log_bench and report_bench (which judge the
# same figures, the reports also against a plain baseline) do not:
#   - the pseudo-terminal's round trip: the key and the picture each pass the kernel's
#     terminal, and the program is woken from its sleep; the first row measures it with
#     cat, which echoes a key at once (about 0.5 ms on a quiet machine);
#   - a program woken after a pause: every key comes after 150 ms of quiet, as a user's
#     would, where the in-process loops run key after key on a processor kept busy. On a
#     shared virtual machine the processors also differ in speed from one moment to the
#     next, by up to two times for the same work, so each time is the median of several
#     rounds and beside it stands the program's own CPU time over the same span (from
#     /proc/<pid>/schedstat); the rest is waiting (the disk's flush of a report, the
#     terminal).
# (The hand-over time is bench/handover_bench.sh.) Reads of the log at start-up are counted
# with strace when it is installed; the in-process log_bench counts them through the
# file-call seam as well.
#
# Usage: bench/programs_bench.sh [build directory]
# TML_BIN_DIR and TML_BENCH_BIN_DIR override <build>/bin and <build>/bench; SIZES the log
# sizes (default "1000 10000 100000"); IDLE_SECONDS the idle run (default 30). Exits 1 when
# a figure misses its target. Writes the table also to <build>/bench/programs_bench.txt,
# and adds its rows to TML_BENCH_SUMMARY when that is set.
set -euo pipefail

BUILD=${1:-build}
BIN=$(cd "${TML_BIN_DIR:-$BUILD/bin}" && pwd)
BENCH_BIN=$(cd "${TML_BENCH_BIN_DIR:-$BUILD/bench}" && pwd)
SIZES=${SIZES:-"1000 10000 100000"}
IDLE_SECONDS=${IDLE_SECONDS:-30}
for program in tmenu tvehmgr tfuel tmaint tlmenu tlgtm; do
    if [ ! -x "$BIN/$program" ]; then
        echo "programs_bench: $BIN/$program is not built" >&2
        exit 1
    fi
done
if [ ! -x "$BENCH_BIN/make_bench_home" ]; then
    echo "programs_bench: $BENCH_BIN/make_bench_home is not built" >&2
    exit 1
fi
if ! command -v python3 >/dev/null; then
    echo "programs_bench: SKIP (python3 is needed for the pseudo-terminal harness)"
    exit 0
fi

WORK=$(mktemp -d /tmp/tml-programs-bench-XXXXXX)
trap 'rm -rf "$WORK"' EXIT
for n in $SIZES; do
    "$BENCH_BIN/make_bench_home" "$WORK/home-$n" "$n"
done
# Typing into the add form needs a log with room for another record, whatever SIZES holds.
"$BENCH_BIN/make_bench_home" "$WORK/home-typing" 1000
STRACE=$(command -v strace || true)

python3 - "$BIN" "$WORK" "$SIZES" "$IDLE_SECONDS" "$STRACE" "$BENCH_BIN/programs_bench.txt" <<'EOF'
import fcntl, os, re, select, shutil, signal, statistics, struct, sys, termios, time

bin_dir, work, sizes, idle_seconds, strace, table_path = sys.argv[1:7]
sizes = [int(s) for s in sizes.split()]
idle_seconds = float(idle_seconds)
largest = max(sizes)
MAX_LOG_RECORDS = 32767  # a longer log is read no further


def records_read(n):
    return min(n, MAX_LOG_RECORDS)


def size_label(n):
    """What a log of n records is to the programs: the longest log reads 32,767 of them."""
    if n <= MAX_LOG_RECORDS:
        return "%s records" % format(n, ",")
    return "%s records read (of a %s-record file)" % (format(MAX_LOG_RECORDS, ","), format(n, ","))

KEYS = {
    "F1": b"\x1bOP", "F10": b"\x1b[21~", "S-F1": b"\x1b[1;2P", "S-F2": b"\x1b[1;2Q", "PgUp": b"\x1b[5~",
    "PgDn": b"\x1b[6~", "Home": b"\x1b[1~", "End": b"\x1b[4~", "Enter": b"\r",
}
QUIET = 0.15
ENV = {"PATH": "/usr/bin:/bin", "TERM": "xterm-256color", "LC_ALL": "C.UTF-8", "ESCDELAY": "50"}


class Program:
    """One program on its own pseudo-terminal, sized before it starts."""

    def __init__(self, argv, home):
        master, slave = os.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        self.started = time.perf_counter()
        pid = os.fork()
        if pid == 0:
            try:
                os.setsid()
                fcntl.ioctl(slave, termios.TIOCSCTTY, 0)
                for fd in (0, 1, 2):
                    os.dup2(slave, fd)
                os.close(master)
                os.close(slave)
                os.chdir(home)
                env = dict(ENV, HOME=home)
                os.execve(argv[0], argv, env)
            finally:
                os._exit(127)
        os.close(slave)
        self.pid, self.fd, self.rusage = pid, master, None

    def burst(self, timeout=15.0):
        """The bytes of the next picture and the time its last byte arrived: the clock is
        read right after the read that returned it, so the 150 ms of quiet that end the
        picture never count. (Spinning on a non-blocking read instead of sleeping in select
        gave the same times: the harness's own wake-up is not in them.)"""
        data, last = b"", None
        wait = timeout
        while True:
            ready, _, _ = select.select([self.fd], [], [], wait)
            if not ready:
                break
            try:
                chunk = os.read(self.fd, 65536)
            except OSError:
                break
            if not chunk:
                break
            data += chunk
            last = time.perf_counter()
            wait = QUIET
        if last is None:
            raise SystemExit("programs_bench: %s answered nothing within %.0f s" % (self.name(), timeout))
        return data, last

    def key(self, name):
        """Milliseconds from the key to the last byte of its answer, and the bytes. The
        program's own CPU time over the same span is kept in key_cpu_ms."""
        cpu = self.cpu_ns()
        sent = time.perf_counter()
        os.write(self.fd, KEYS.get(name, name.encode() if isinstance(name, str) else name))
        data, last = self.burst()
        self.key_cpu_ms = (self.cpu_ns() - cpu) / 1e6
        return (last - sent) * 1000.0, data

    def name(self):
        return "pid %d" % self.pid

    def wakeups(self):
        """Times the program went to sleep and was woken (its voluntary context switches)."""
        with open("/proc/%d/status" % self.pid) as f:
            for line in f:
                if line.startswith("voluntary_ctxt_switches:"):
                    return int(line.split()[1])
        return 0

    def cpu_ns(self):
        with open("/proc/%d/schedstat" % self.pid) as f:
            return int(f.read().split()[0])

    def children(self):
        try:
            with open("/proc/%d/task/%d/children" % (self.pid, self.pid)) as f:
                return [int(c) for c in f.read().split()]
        except OSError:
            return []

    def peak_kib(self):
        """The program's peak resident set (VmHWM counts from its exec, so the harness's
        own memory, copied by fork, is not in it)."""
        with open("/proc/%d/status" % self.pid) as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
        return 0

    def finish(self):
        """Ends the program (its signal handler puts the terminal back) and collects it;
        a program run under strace is ended first, then strace."""
        for child in self.children():
            try:
                os.kill(child, signal.SIGTERM)
            except ProcessLookupError:
                pass
        try:
            os.kill(self.pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
        deadline = time.time() + 5
        while True:
            try:
                select.select([self.fd], [], [], 0.05)
                os.read(self.fd, 65536)
            except OSError:
                pass
            pid, status, rusage = os.wait4(self.pid, os.WNOHANG)
            if pid:
                self.rusage = rusage
                break
            if time.time() > deadline:
                os.kill(self.pid, signal.SIGKILL)
        os.close(self.fd)


def home_of(n):
    return os.path.join(work, "home-%d" % n)


def set_request(home, request):
    """Bytes 247-248 of record 1 of TML.CTL: the report the generator starts with."""
    with open(os.path.join(home, "TML.CTL"), "r+b") as f:
        f.seek(247)
        f.write(request)


rows = []      # (figure, measured text, target text, ok)
failures = []


def figure(name, measured, target, ok):
    rows.append((name, measured, target, ok))
    print("%-58s %-26s %-22s %s" % (name, measured, target, "within" if ok else "OVER"))
    sys.stdout.flush()
    if not ok:
        failures.append(name)
    if target and os.environ.get("TML_BENCH_SUMMARY"):
        with open(os.environ["TML_BENCH_SUMMARY"], "a") as out:
            out.write("%s (process)\t%s\t%s\t\t%s\n" % (name, measured, target, "within" if ok else "OVER"))


def median(values):
    return statistics.median(values)


# ---- start to the first full page, and the reads it makes ----

def start_to_first_page(program, n, rounds=15):
    times = []
    for _ in range(rounds):
        p = Program([os.path.join(bin_dir, program)], home_of(n))
        _, last = p.burst()
        times.append((last - p.started) * 1000.0)
        p.finish()
    return median(times)


def log_reads_at_start(program, n, extension):
    """pread calls and bytes on the log file while the program draws its first page."""
    if not strace:
        return None
    trace = os.path.join(work, "trace-%s-%d" % (program, n))
    p = Program([strace, "-f", "-qq", "-e", "trace=openat,pread64", "-o", trace,
                 os.path.join(bin_dir, program)], home_of(n))
    p.burst()
    p.finish()
    fds, calls, nbytes = {}, 0, 0
    opened = re.compile(r'openat\([^,]*, "([^"]*)".*\) = (\d+)$')
    read = re.compile(r'pread64\((\d+),.*\) = (\d+)$')
    with open(trace) as f:
        for line in f:
            line = line.split(" ", 1)[1].rstrip() if line[:1].isdigit() else line.rstrip()
            m = opened.search(line)
            if m:
                fds[m.group(2)] = m.group(1)
                continue
            m = read.search(line)
            if m and fds.get(m.group(1), "").upper().endswith(extension):
                calls += 1
                nbytes += int(m.group(2))
    return calls, nbytes


print("%-58s %-26s %-22s %s" % ("figure", "measured", "target", ""))


# ---- the pseudo-terminal's own round trip ----

def terminal_round_trip(keys=20):
    """A key echoed at once by cat on a raw pseudo-terminal: what the kernel's terminal
    and the waking of a sleeping process add to every key timed here, with no work of a
    program in it."""
    p = Program(["/bin/sh", "-c", "stty raw -echo && exec cat"], work)
    time.sleep(0.2)
    p.key("x")  # the terminal is raw by the time this one comes back
    times = [p.key("x")[0] for _ in range(keys)]
    p.finish()
    return median(times), max(times)


med, worst = terminal_round_trip()
figure("pseudo-terminal round trip (a key echoed by cat)", "%.2f ms (slowest %.2f)" % (med, worst),
       "", True)
for program, extension in (("tfuel", ".GAS"), ("tmaint", ".MNT")):
    for n in sizes:
        ms = start_to_first_page(program, n)
        figure("%s start to first full page, %s" % (program, size_label(n)), "%.2f ms" % ms, "< 20 ms", ms < 20)
    reads = log_reads_at_start(program, largest, extension)
    if reads:
        calls, nbytes = reads
        figure("%s log reads for its first page, %s" % (program, size_label(largest)),
               "%d preads, %d records" % (calls, nbytes // 128), "the 10 shown", nbytes // 128 <= 10)


# ---- paging ----

PAGING = ["PgUp", "PgUp", "PgDn", "PgUp", "Home", "PgDn", "End"] * 4


def paging(program, n):
    p = Program([os.path.join(bin_dir, program)], home_of(n))
    p.burst()
    times = []
    for key in PAGING:
        time.sleep(0.03)
        ms, data = p.key(key)
        if not data:
            raise SystemExit("programs_bench: %s did not repaint after %s" % (program, key))
        times.append(ms)
    p.finish()
    return median(times), max(times)


for program in ("tfuel", "tmaint"):
    for n in sizes:
        med, worst = paging(program, n)
        figure("%s paging key to repainted page, %s" % (program, size_label(n)),
               "%.2f ms (slowest %.2f)" % (med, worst), "< 5 ms", med < 5)


# ---- totals ----

def totals(n):
    # Each round waits out the 3 s pause; the longest log, whose figure has a target, gets
    # more rounds for a steady median.
    rounds = 9 if n == largest else 3
    p = Program([os.path.join(bin_dir, "tfuel")], home_of(n))
    p.burst()
    times, cpu = [], []
    for _ in range(rounds):
        ms, data = p.key("S-F1")
        if b"AMPG" not in data and b"TOTAL" not in data:
            raise SystemExit("programs_bench: no totals after Shift+F1")
        times.append(ms)
        cpu.append(p.key_cpu_ms)
        p.burst(timeout=6)  # the help lines come back after the pause
    p.finish()
    return median(times), median(cpu)


for n in sizes:
    ms, cpu = totals(n)
    figure("tfuel Shift+F1 to totals shown, %s" % size_label(n), "%.2f ms (CPU %.2f ms)" % (ms, cpu),
           "< 5 ms" if n == largest else "", ms < 5 or n != largest)


# ---- reports to file ----

def report_to_file(request, n, rounds=7):
    home = home_of(n)
    set_request(home, request)
    p = Program([os.path.join(bin_dir, "tlgtm")], home)
    p.burst()  # the options screen
    times, cpu = [], []
    for i in range(rounds):
        if i > 0:
            p.key("F1" if request == b"F1" else b"\x1bOR")  # F1 / F3 on REPORT MENU #1
        p.key("Enter")
        ms, data = p.key("F")
        times.append(ms)
        cpu.append(p.key_cpu_ms)
    p.finish()
    name = "REPORT.GAS" if request == b"F1" else "REPORT.MNT"
    return median(times), median(cpu), os.path.getsize(os.path.join(home, name))


for request, label in ((b"F1", "fuel"), (b"F3", "maintenance")):
    by_size = {}
    for n in sizes:
        ms, cpu, size = report_to_file(request, n)
        by_size[n] = ms
        target = "< 20 ms" if n == largest else ""
        figure("%s report to file, %s (%d KiB)" % (label, size_label(n), size // 1024),
               "%.1f ms (CPU %.1f ms)" % (ms, cpu), target, ms < 20 or n != largest)
    for small, big in zip(sizes, sizes[1:]):
        ratio = by_size[big] / by_size[small]
        allowed = 1.1 * records_read(big) / records_read(small)
        figure("%s report, %s vs %s records read" % (label, format(records_read(big), ","),
                                                     format(records_read(small), ",")),
               "%.2fx the time" % ratio, "<= %.1fx" % allowed, ratio <= allowed)


# ---- typing into a field ----

def typing(program, typed):
    p = Program([os.path.join(bin_dir, program)], os.path.join(work, "home-typing"))
    p.burst()
    p.key("F1")
    counts = []
    for ch in typed:
        _, data = p.key(ch)
        counts.append(len(data))
    p.finish()
    return sum(counts) / len(counts), max(counts)


for program, typed in (("tfuel", "1231999999999"), ("tmaint", "123199999999OIL AND FILTER")):
    mean_bytes, most = typing(program, typed)
    figure("%s bytes per typed character (add form)" % program,
           "%.1f bytes (most %d)" % (mean_bytes, most), "< 40", mean_bytes < 40 and most < 40)


# ---- CPU while a menu or a log browser waits ----

def idle_homes():
    """A home of its own for each program, so that they can wait side by side."""
    homes = {}
    for program in ("tmenu", "tvehmgr", "tfuel", "tmaint", "tlmenu", "tlgtm"):
        home = os.path.join(work, "idle-" + program)
        shutil.copytree(home_of(sizes[0]), home)
        homes[program] = home
    return homes


running = {program: Program([os.path.join(bin_dir, program)], home)
           for program, home in idle_homes().items()}
for p in running.values():
    p.burst()
time.sleep(0.5)
before = {program: (p.cpu_ns(), p.wakeups()) for program, p in running.items()}
begun = time.perf_counter()
time.sleep(idle_seconds)
wall = time.perf_counter() - begun
for program, p in running.items():
    percent = 100.0 * (p.cpu_ns() - before[program][0]) / 1e9 / wall
    rate = (p.wakeups() - before[program][1]) / wall
    p.finish()
    figure("%s waiting for a key, %.0f s" % (program, wall), "%.4f %% CPU, %.2f wake-ups/s" % (percent, rate),
           "< 0.05 %, <= 5 wake-ups/s", percent < 0.05 and rate <= 5)


# ---- peak resident memory ----

def peak_rss(program, n):
    home = home_of(n)
    if program == "tlgtm":
        set_request(home, b"F1")
    p = Program([os.path.join(bin_dir, program)], home)
    p.burst()
    if program in ("tfuel", "tmaint"):
        for key in ("Home", "End", "PgUp"):
            p.key(key)
    if program == "tfuel":
        p.key("S-F1")
        p.burst(timeout=6)
        # The MPG graph, twice, each ended by a key: the points of the whole log are
        # walked, and only those the screen shows are held.
        for _ in range(2):
            _, data = p.key("S-F2")
            if b"GRAPH" not in data:
                raise SystemExit("programs_bench: no MPG graph after Shift+F2")
            p.key("Enter")
    if program == "tlgtm":
        p.key("Enter")
        p.key("F")                 # the fuel report over the whole log
        p.key(b"\x1bOR")           # F3: the maintenance report
        p.key("Enter")
        p.key("F")
    kib = p.peak_kib()
    p.finish()
    return kib


for program in ("tmenu", "tvehmgr", "tfuel", "tmaint", "tlmenu", "tlgtm"):
    kib = [peak_rss(program, n) for n in sizes]
    shown = " / ".join("%.1f" % (k / 1024.0) for k in kib)
    growth = (kib[-1] - kib[0]) / 1024.0
    figure("%s peak resident memory, %s records" % (program, " / ".join(str(n) for n in sizes)),
           shown + " MiB", "< 10 MiB, flat within 0.5 MiB", max(kib) < 10 * 1024 and growth <= 0.5)

with open(table_path, "w") as out:
    out.write("| figure | measured | target | |\n| --- | --- | --- | --- |\n")
    for name, measured, target, ok in rows:
        out.write("| %s | %s | %s | %s |\n" % (name, measured, target, "within" if ok else "**over**"))
if failures:
    print("programs_bench: over target: " + "; ".join(failures))
    sys.exit(1)
print("programs_bench: every figure within its target")
EOF
