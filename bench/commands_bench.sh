#!/usr/bin/env bash
# tml's commands on the longest home, each started as its own process and timed from its
# start to its end (medians of several rounds), its peak resident memory from the kernel's
# account of the finished child (wait4). The home is make_bench_home's with 32,767 records
# in each of the fuel, maintenance and travel logs, a schedule of eight services and four
# reminders, and it passes tml check. The figures, their targets and baselines:
#   tml import, 32,000 fill-ups into a new vehicle      < 300 ms; within 10x of the same
#                                                         import --dry-run (the file read
#                                                         and parsed, nothing written)
#   the import's time per row, 32,000 rows against 320  within 20 % (the fixed cost of a
#                                                         one-row import taken off both)
#   the import's flushes to the device (strace)         at most 8 however many rows
#   tml import and tml backup, peak resident memory     < 16 MiB
#   tml check --repair of 32,766 wrong MPGs             < 300 ms
#   tml check                                           within 10x of cat of the home
#   tml report due                                      within 2x of a full screen on
#                                                         the pseudo-terminal (a process
#                                                         writing one to it)
#   tml chart, tml export fuel, tml export all,         within 5x of cat of the logs
#   tml stats                                             they read
#   peak resident memory of every command but import    within 0.5 MiB of the same
#   and backup                                            command on a home of 1 record
# Python's csv module reading the import file stands beside the import as well.
#
# Usage: bench/commands_bench.sh [build directory]
# TML_BIN_DIR and TML_BENCH_BIN_DIR override <build>/bin and <build>/bench; ROUNDS the
# rounds of each figure (default 7). Exits 1 when a figure misses its target, and adds its
# rows to TML_BENCH_SUMMARY when that is set.
set -euo pipefail

BUILD=${1:-build}
BIN=$(cd "${TML_BIN_DIR:-$BUILD/bin}" && pwd)
BENCH_BIN=$(cd "${TML_BENCH_BIN_DIR:-$BUILD/bench}" && pwd)
ROUNDS=${ROUNDS:-7}
for tool in "$BIN/tml" "$BENCH_BIN/make_bench_home"; do
    if [ ! -x "$tool" ]; then
        echo "commands_bench: $tool is not built" >&2
        exit 1
    fi
done
if ! command -v python3 >/dev/null; then
    echo "commands_bench: SKIP (python3 is needed for the harness)"
    exit 0
fi

WORK=$(mktemp -d /tmp/tml-commands-bench-XXXXXX)
trap 'rm -rf "$WORK"' EXIT
"$BENCH_BIN/make_bench_home" "$WORK/long" 32767
"$BENCH_BIN/make_bench_home" "$WORK/short" 1
STRACE=$(command -v strace || true)

python3 - "$BIN/tml" "$WORK" "$ROUNDS" "$STRACE" <<'EOF'
import csv, datetime, os, pty, select, shutil, statistics, subprocess, sys, time

tml, work, rounds, strace = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
gnu_time = "/usr/bin/time"
long_home, short_home = os.path.join(work, "long"), os.path.join(work, "short")
devnull = os.open(os.devnull, os.O_WRONLY)
failures = []


def figure(name, measured, target, baseline, ok):
    verdict = "within" if ok else "OVER"
    print("%-58s %-30s %-26s %-26s %s" % (name, measured, target, baseline, verdict))
    sys.stdout.flush()
    if not ok:
        failures.append(name)
    if os.environ.get("TML_BENCH_SUMMARY"):
        with open(os.environ["TML_BENCH_SUMMARY"], "a") as out:
            out.write("%s\t%s\t%s\t%s\t%s\n" % (name, measured, target, baseline, verdict))


cpu_of_last = [0.0]


def run(argv, stdout=None):
    """One run: (milliseconds from the start to the end, peak resident KiB, exit status);
    its CPU time (user and system) is left in cpu_of_last."""
    start = time.perf_counter()
    child = subprocess.Popen(argv, stdout=stdout if stdout is not None else devnull, stderr=devnull)
    _, status, usage = os.wait4(child.pid, 0)
    elapsed = (time.perf_counter() - start) * 1000.0
    child.returncode = os.waitstatus_to_exitcode(status)
    cpu_of_last[0] = (usage.ru_utime + usage.ru_stime) * 1000.0
    return elapsed, usage.ru_maxrss, child.returncode


def peak_kib(argv, prepare=None, ok_status=(0,)):
    """The peak resident memory of one run, as GNU time takes it: a child of this harness
    would count the harness's own memory too, which the kernel carries over the fork and
    the exec. None without GNU time."""
    if not os.access(gnu_time, os.X_OK):
        return None
    if prepare:
        prepare()
    out = os.path.join(work, "peak.txt")
    _, _, status = run([gnu_time, "-f", "%M", "-o", out] + argv)
    if status not in ok_status:
        raise SystemExit("commands_bench: %s ended with status %d" % (" ".join(argv), status))
    with open(out) as f:
        return int(f.read().split()[-1])


def timed(argv, prepare=None, n=rounds, ok_status=(0,), cpu=None, least_cpu=False):
    """The median time of n rounds and the peak memory of one more; prepare() runs before
    each. With a list as cpu, the median CPU time (the least, with least_cpu) is appended
    to it."""
    times, cpus = [], []
    for _ in range(n):
        if prepare:
            prepare()
        ms, _, status = run(argv)
        if status not in ok_status:
            raise SystemExit("commands_bench: %s ended with status %d" % (" ".join(argv), status))
        times.append(ms)
        cpus.append(cpu_of_last[0])
    if cpu is not None:
        cpu.append(min(cpus) if least_cpu else statistics.median(cpus))
    return statistics.median(times), peak_kib(argv, prepare, ok_status)


def memory_figure(name, kib, target_kib, target, baseline="", base_kib=None):
    if kib is None:
        print("%s: SKIP (GNU time, /usr/bin/time, is not installed)" % name)
        return
    grown = "" if base_kib is None else " (+%.2f)" % ((kib - base_kib) / 1024)
    figure(name, "%.1f MiB%s" % (kib / 1024, grown), target, baseline,
           (kib if base_kib is None else kib - base_kib) <= target_kib)


def home_args(home):
    return ["--home", home]


def fresh_copy(source, target):
    def prepare():
        shutil.rmtree(target, ignore_errors=True)
        shutil.copytree(source, target)
    return prepare


def cat_ms(paths):
    return timed(["cat"] + paths)[0]


def logs_of(home, extensions):
    return [os.path.join(home, "BENCH" + e) for e in extensions]


# ---- tml import ----

def write_fill_ups(path, rows):
    day = datetime.date(1990, 1, 1)
    odometer = 10000.0
    with open(path, "w") as out:
        out.write("Date,Odometer,FuelConsumed,Cost,IsFillToFull,Notes\n")
        for i in range(rows):
            odometer += 25.3
            out.write("%s,%.1f,%d.4,%d.25,%s,NOTE %d\n" % (day.strftime("%m/%d/%Y"), odometer, 1 + i % 9,
                                                           12 + i % 30, "False" if i % 7 == 3 else "True", i % 13))
            if i % 3 == 0:
                day += datetime.timedelta(days=1)


files = {}
for rows in (1, 320, 32000):
    files[rows] = os.path.join(work, "fills-%d.csv" % rows)
    write_fill_ups(files[rows], rows)
target_home = os.path.join(work, "import")


def import_argv(rows, *more):
    return [tml, "import", files[rows], "--vehicle", "BENCH"] + home_args(target_home) + list(more)


prepare = fresh_copy(short_home, target_home)
cpu = []
import_ms, import_kib = timed(import_argv(32000), prepare, cpu=cpu)
dry_ms, _ = timed(import_argv(32000, "--dry-run"), prepare)
start = time.perf_counter()
for _ in range(rounds):
    with open(files[32000], newline="") as f:
        parsed = sum(1 for _ in csv.reader(f))
python_ms = (time.perf_counter() - start) * 1000.0 / rounds
figure("tml import, 32,000 fill-ups into a new vehicle", "%.1f ms" % import_ms, "< 300 ms",
       "Python csv %.1f ms" % python_ms, import_ms < 300)
figure("tml import against the same import --dry-run", "%.1fx (%.1f ms)" % (import_ms / dry_ms, import_ms),
       "within 10x", "dry run %.1f ms" % dry_ms, import_ms <= 10 * dry_ms)
# Per row in CPU time: the flushes of an import wait on the disk for as long as they wait
# whatever the number of rows, and that wait varies from one import to the next by more
# than 320 rows take. The 320 rows cost some 0.5 ms of CPU beyond a one-row import, about
# what one run's CPU time strays by, so these two take the least of many runs (what a run
# strays by is only ever added); the long import's 100 ms take the median as the others.
timed(import_argv(1), prepare, n=9 * rounds, cpu=cpu, least_cpu=True)
timed(import_argv(320), prepare, n=9 * rounds, cpu=cpu, least_cpu=True)
long_cpu, one_cpu, small_cpu = cpu
per_row_small = (small_cpu - one_cpu) / 319 * 1000
per_row_long = (long_cpu - one_cpu) / 31999 * 1000
figure("tml import CPU per row, 32,000 rows against 320",
       "%.2f / %.2f us (%.2fx)" % (per_row_long, per_row_small, per_row_long / per_row_small), "within 20 %",
       "one-row import %.1f ms of CPU" % one_cpu, per_row_long <= 1.2 * per_row_small)
if strace:
    prepare()
    trace = os.path.join(work, "import.strace")
    subprocess.run([strace, "-f", "-c", "-o", trace, "-e", "trace=fsync,fdatasync,sync_file_range,syncfs,sync"]
                   + import_argv(32000), stdout=devnull, stderr=devnull, check=True)
    flushes = 0
    with open(trace) as f:
        for line in f:
            fields = line.split()
            if fields and fields[-1] in ("fsync", "fdatasync", "sync_file_range", "syncfs", "sync"):
                flushes += int(fields[3])
    figure("tml import flushes, 32,000 rows", "%d" % flushes, "at most 8", "", flushes <= 8)
else:
    print("tml import flushes: SKIP (strace is not installed)")
memory_figure("tml import peak resident memory, 32,000 rows", import_kib, 16 * 1024, "< 16 MiB")

# ---- tml check and its repair ----

wrong_home = os.path.join(work, "wrong")
shutil.copytree(long_home, wrong_home)
gas = os.path.join(wrong_home, "BENCH.GAS")
with open(gas, "r+b") as f:
    log = bytearray(f.read())
    for k in range(1, len(log) // 128):
        log[k * 128 + 31:k * 128 + 39] = b"      99"
    f.seek(0)
    f.write(log)
repair_home = os.path.join(work, "repair")
plain_check_ms, _ = timed([tml, "check"] + home_args(wrong_home), ok_status=(1,))
repair_ms, _ = timed([tml, "check", "--repair"] + home_args(repair_home), fresh_copy(wrong_home, repair_home),
                     ok_status=(0, 1))
figure("tml check --repair, 32,766 wrong MPGs", "%.1f ms" % repair_ms, "< 300 ms",
       "tml check %.1f ms" % plain_check_ms, repair_ms < 300)
home_files = sorted(os.path.join(long_home, name) for name in os.listdir(long_home))
home_cat = cat_ms(home_files)
check_ms, check_kib = timed([tml, "check"] + home_args(long_home))
figure("tml check, 32,767 records a log", "%.1f ms (%.1fx)" % (check_ms, check_ms / home_cat), "within 10x",
       "cat of the home %.1f ms" % home_cat, check_ms <= 10 * home_cat)

# ---- the due list ----

def full_screen_on_pty():
    """A process writing one full 80 x 25 screen of coloured text to a pseudo-terminal,
    from its start until the terminal has every byte."""
    picture = b"\x1b[H\x1b[2J" + b"".join(b"\x1b[%d;1H\x1b[3%dm%s" % (row + 1, row % 8, b"X" * 80) for row in range(25))
    path = os.path.join(work, "screen.bin")
    with open(path, "wb") as f:
        f.write(picture)
    times = []
    for _ in range(3 * rounds):
        master, slave = pty.openpty()
        start = time.perf_counter()
        child = subprocess.Popen(["cat", path], stdout=slave, stderr=devnull)
        got = 0
        while got < len(picture):
            select.select([master], [], [], 5)
            got += len(os.read(master, 65536))
        child.wait()
        times.append((time.perf_counter() - start) * 1000.0)
        os.close(master)
        os.close(slave)
    return statistics.median(times)


screen_ms = full_screen_on_pty()
due_ms, due_kib = timed([tml, "report", "due"] + home_args(long_home))
figure("tml report due, 32,767 records a log, with a schedule", "%.1f ms" % due_ms, "within 2x",
       "a full screen on the pty %.1f ms" % screen_ms, due_ms <= 2 * screen_ms)

# ---- the commands that read whole logs ----

peaks = {"tml check": check_kib, "tml report due": due_kib}
for name, argv, extensions in (
        ("tml chart", ["chart"], [".GAS"]),
        ("tml export fuel", ["export", "fuel"], [".GAS"]),
        ("tml export all", ["export", "all", "-o", os.path.join(work, "exported")], [".GAS", ".MNT", ".TRV"]),
        ("tml stats", ["stats"], [".GAS", ".MNT"])):
    if name == "tml export all":
        os.makedirs(argv[-1], exist_ok=True)
    ms, kib = timed([tml] + argv + home_args(long_home))
    peaks[name] = kib
    base = cat_ms(logs_of(long_home, extensions))
    figure("%s, 32,767 records a log" % name, "%.1f ms (%.1fx)" % (ms, ms / base), "within 5x",
           "cat of its logs %.1f ms" % base, ms <= 5 * base)

backup_kib = peak_kib([tml, "backup", "-o", os.path.join(work, "backup.tar.gz")] + home_args(long_home))
memory_figure("tml backup peak resident memory, a home of %.1f MB" % (sum(os.path.getsize(p) for p in home_files) / 1e6),
              backup_kib, 16 * 1024, "< 16 MiB")

for name, argv in (("tml check", ["check"]), ("tml report due", ["report", "due"]), ("tml chart", ["chart"]),
                   ("tml export fuel", ["export", "fuel"]),
                   ("tml export all", ["export", "all", "-o", os.path.join(work, "exported")]),
                   ("tml stats", ["stats"])):
    if name == "tml export all":
        argv = ["export", "all", "-o", os.path.join(work, "exported-short")]
        os.makedirs(argv[-1], exist_ok=True)
    short_kib = peak_kib([tml] + argv + home_args(short_home), ok_status=(0, 1))
    if short_kib is None or peaks[name] is None:
        memory_figure(name, None, 0, "")
        continue
    memory_figure("%s peak resident memory, 32,767 records against 1" % name, peaks[name], 512, "within 0.5 MiB",
                  "%.1f MiB" % (short_kib / 1024), short_kib)

if failures:
    print("commands_bench: over target: " + "; ".join(failures))
    sys.exit(1)
EOF
