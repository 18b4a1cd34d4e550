/*
 * Runs a program function in-process against generated logs and measures it key by key. A
 * benchmark enters a home, opens a PtyTerminal and hands a TimedKeys to the program through
 * run_until_script_ends; the program's own calls to present, next_key and pause_ms then drive the
 * timing. When the keys run out, next_key throws StopRun, which run_until_script_ends catches
 * before it closes the files. CountedReads swaps the pread entry of the file-call table and keeps
 * its counts in one process-wide object. KeptRuns stores finished runs so that their figures can
 * be looked up later.
 */
#include "bench_support.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "core/errors.h"
#include "files/file_syscalls.h"
#include "log_generator.h"
#include "program/program.h"
#include "files/record_file.h"
#include "screen/scripted_terminal.h"
#include "files/suite_lock.h"
#include "screen/terminal.h"

// ---- Homes ----

namespace {

struct BenchHomes {
    std::string root;
    std::map<long, std::string> homes;
    ~BenchHomes() {
        if (root.empty()) return;
        // The error_code overload reports a failed removal through ec, so it does not throw out of
        // a destructor at process exit.
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
};

BenchHomes& homes() {
    static BenchHomes all;
    return all;
}

}  // namespace

const std::string& bench_home(long records) {
    BenchHomes& all = homes();
    auto found = all.homes.find(records);
    if (found != all.homes.end()) return found->second;
    if (all.root.empty()) {
        char templ[] = "/tmp/tml-bench-XXXXXX";
        if (!mkdtemp(templ)) throw std::runtime_error("mkdtemp failed");
        all.root = templ;
    }
    std::string dir = all.root + "/home-" + std::to_string(records);
    BenchLogs logs;
    logs.fuel_records = logs.maint_records = logs.travel_records = records;
    make_bench_home(dir, logs);
    // Recorded only once the logs are written, so a throw above leaves no entry for a half-made
    // home. Map nodes do not move, so references returned earlier stay valid as homes are added.
    return all.homes[records] = dir;
}

void enter_home(const std::string& dir) {
    std::filesystem::current_path(dir);
    // The home entered last is in use until the next one is entered, as a program's is.
    static std::unique_ptr<Home> entered;
    // Without this reset, make_unique would build the new Home while the old one still existed,
    // since the assignment destroys the old one last.
    entered.reset();
    entered = std::make_unique<Home>(read_suite_config());
}

// ---- The pseudo-terminal ----

struct PtyTerminal::Reader {
    std::thread thread;
    std::atomic<bool> stop{false};
    std::atomic<unsigned long> bytes{0};
};

PtyTerminal::PtyTerminal() : reader_(std::make_unique<Reader>()) {
    // O_NOCTTY keeps the pseudo-terminal from becoming the controlling terminal of the benchmark
    // process.
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0)
        throw std::runtime_error("no pseudo-terminal");
    slave_ = ::open(ptsname(master_), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave_ < 0) throw std::runtime_error("cannot open the pseudo-terminal");
    // The size and the environment are set before restart() opens the first backend on this
    // terminal.
    winsize size{};
    size.ws_row = screen_rows;
    size.ws_col = screen_columns;
    ioctl(slave_, TIOCSWINSZ, &size);
    setenv("TERM", "xterm-256color", 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    // Draining the master side keeps the program's writes from blocking once the pseudo-terminal's
    // buffer is full.
    reader_->thread = std::thread([this] {
        char chunk[65536];
        while (!reader_->stop) {
            pollfd p{master_, POLLIN, 0};
            // The 20 ms timeout bounds how long the destructor waits, since stop is looked at only
            // between polls.
            if (poll(&p, 1, 20) <= 0) continue;
            ssize_t n = ::read(master_, chunk, sizeof chunk);
            if (n > 0) reader_->bytes += static_cast<unsigned long>(n);
            if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) break;
        }
    });
    restart();
}

PtyTerminal::~PtyTerminal() {
    // The backend goes first, while the reader still drains whatever closing it may write. The
    // descriptors are closed only after the join, because the thread polls and reads master_.
    terminal_.reset();
    reader_->stop = true;
    if (reader_->thread.joinable()) reader_->thread.join();
    if (slave_ >= 0) ::close(slave_);
    if (master_ >= 0) ::close(master_);
}

Terminal& PtyTerminal::restart() {
    // The old backend is destroyed before another is opened on the same slave descriptor.
    // References from earlier calls dangle from here on.
    terminal_.reset();
    TerminalOptions options;
    options.fd = slave_;
    options.handle_signals = false;
    options.use_environment_state = false;
    terminal_ = open_real_terminal(options);
    return *terminal_;
}

// ---- Timed keys ----

TimedKeys::TimedKeys(std::vector<std::string> keys, Terminal* shown) : keys_(std::move(keys)), shown_(shown) {
    start();
}

void TimedKeys::start() {
    mark_ = Clock::now();
    cpu_mark_ = thread_cpu_ms();
    bytes_mark_ = terminal_bytes_sent();
    first_read_seen_ = false;
    first_read_ms = -1;
}

void TimedKeys::present(const Screen& screen) {
    if (shown_) shown_->present(screen);
    last_presented = screen;
}

// Closes the span that began at the last mark. With two scripted keys next_key is called three
// times: the first call fills first_read_ms, the second key_ms[0], and the third key_ms[1] before
// StopRun is thrown.
void TimedKeys::end_of_key(Clock::time_point now) {
    double ms = std::chrono::duration<double, std::milli>(now - mark_).count();
    unsigned long bytes = terminal_bytes_sent() - bytes_mark_;
    if (!first_read_seen_) {
        first_read_seen_ = true;
        first_read_ms = ms;
        first_read_bytes = bytes;
    } else {
        key_ms.push_back(ms);
        key_cpu_ms.push_back(thread_cpu_ms() - cpu_mark_);
        key_bytes.push_back(bytes);
    }
}

std::string TimedKeys::next_key(bool) {
    // Runs before the end-of-script check, so the last key gets its timing too.
    end_of_key(Clock::now());
    if (next_ >= keys_.size()) throw StopRun{};
    // Adds one entry per key handed out, so this vector's indexes match the script's; -1 stands
    // until a pause comes.
    pause_ms_after_key.push_back(-1);
    std::string key = keys_[next_++];
    bytes_mark_ = terminal_bytes_sent();
    cpu_mark_ = thread_cpu_ms();
    // The wall clock is marked last, so that copying the key and reading the other counters stay
    // out of the span.
    mark_ = Clock::now();
    return key;
}

void TimedKeys::pause_ms(int) {
    // Pauses before the first key are ignored, and only the first pause after a key is noted.
    // Nothing sleeps here.
    if (pause_ms_after_key.empty() || pause_ms_after_key.back() >= 0) return;
    pause_ms_after_key.back() = std::chrono::duration<double, std::milli>(Clock::now() - mark_).count();
}

// ---- Counted reads ----

namespace {

struct ReadCounts {
    std::mutex lock;
    std::map<std::string, CountedReads::Count> per_file;
    FileSyscalls saved{};
    bool active = false;
};

ReadCounts& read_counts() {
    static ReadCounts counts;
    return counts;
}

std::string path_of_fd(int fd) {
    char link[64], target[4096];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    // readlink adds no terminator, so the string is built from the returned length.
    ssize_t n = readlink(link, target, sizeof target - 1);
    return n > 0 ? std::string(target, static_cast<size_t>(n)) : std::string("?");
}

ssize_t counting_pread(int fd, void* buffer, size_t count, off_t offset) {
    ReadCounts& counts = read_counts();
    // The read happens outside the lock, which guards only the counts. A failed read or one at end
    // of file still counts as a call, but adds no bytes.
    ssize_t n = counts.saved.pread(fd, buffer, count, offset);
    std::lock_guard<std::mutex> guard(counts.lock);
    CountedReads::Count& c = counts.per_file[path_of_fd(fd)];
    ++c.calls;
    if (n > 0) c.bytes += n;
    return n;
}

}  // namespace

CountedReads::CountedReads() {
    ReadCounts& counts = read_counts();
    // A second counter would save counting_pread as the original, and the wrapper would then call
    // itself without end.
    if (counts.active) throw std::logic_error("reads are counted already");
    counts.per_file.clear();
    counts.saved = file_syscalls();
    file_syscalls().pread = counting_pread;
    counts.active = true;
}

CountedReads::~CountedReads() {
    ReadCounts& counts = read_counts();
    // Puts the whole table back, not just pread. The counts stay until the next CountedReads
    // clears them.
    file_syscalls() = counts.saved;
    counts.active = false;
}

CountedReads::Count CountedReads::of(const std::string& suffix) const {
    Count sum;
    // The length test comes first because the sizes are unsigned: a path shorter than the suffix
    // would make the subtraction wrap.
    for (const auto& [path, c] : read_counts().per_file)
        if (path.size() >= suffix.size() && path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0) {
            sum.calls += c.calls;
            sum.bytes += c.bytes;
        }
    return sum;
}

CountedReads::Count CountedReads::total() const { return of(""); }

// ---- Runs ----

std::string run_until_script_ends(void (*program)(Console&), Console& console) {
    std::string problem;
    try {
        program(console);
        problem = "the program ended";
    } catch (const StopRun&) {
    } catch (const ScriptEnded&) {
    } catch (const HandOver& next) {
        problem = "the program handed over to " + next.program;
    } catch (const EndProgram&) {
        problem = "the program ended";
    } catch (const TmlError& e) {
        problem = std::string("run-time error: ") + e.what();
    } catch (const SuiteNotice& e) {
        problem = e.what();
    }
    try {
        close_all_files();
    } catch (const TmlError& e) {
        // An error from the run itself takes precedence; a closing error is reported only when the
        // run went as planned.
        if (problem.empty()) problem = std::string("closing: ") + e.what();
    }
    return problem;
}

double mean(const std::vector<double>& values) {
    if (values.empty()) return 0;
    double sum = 0;
    for (double v : values) sum += v;
    return sum / static_cast<double>(values.size());
}

double largest(const std::vector<double>& values) {
    return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

double thread_cpu_ms() {
    // Covers the calling thread alone, so the pseudo-terminal reader's work does not appear in a
    // key's CPU time.
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

// ---- Figures against their targets ----

bool summary_row(const std::string& figure, const std::string& measured, const std::string& target,
                 const std::string& baseline, bool within) {
    const char* verdict = within ? "within" : "OVER";
    std::printf("%-64s %-30s %-28s %-26s %s\n", figure.c_str(), measured.c_str(), target.c_str(),
                baseline.c_str(), verdict);
    std::fflush(stdout);
    if (const char* path = std::getenv("TML_BENCH_SUMMARY"); path && *path) {
        // If the file cannot be opened the row is still on stdout, and the result is unaffected.
        if (std::FILE* out = std::fopen(path, "a")) {
            std::fprintf(out, "%s\t%s\t%s\t%s\t%s\n", figure.c_str(), measured.c_str(), target.c_str(),
                         baseline.c_str(), verdict);
            std::fclose(out);
        }
    }
    return within;
}

std::string fixed_text(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

void KeptRuns::ReportRuns(const std::vector<Run>& runs) {
    ConsoleReporter::ReportRuns(runs);
    runs_.insert(runs_.end(), runs.begin(), runs.end());
}

// Returns the median aggregate if there is one, else the last plain run of that name. The pointer
// is into runs_, so a later ReportRuns may invalidate it.
const benchmark::BenchmarkReporter::Run* KeptRuns::find(const std::string& name) const {
    const Run* only = nullptr;
    for (const Run& run : runs_) {
        if (run.error_occurred) continue;
        // The name is rebuilt from function and arguments only, leaving out suffixes such as the
        // iteration count: BM_tfuel_totals with argument 100000 is found as
        // "BM_tfuel_totals/100000".
        std::string run_name = run.run_name.function_name;
        if (!run.run_name.args.empty()) run_name += "/" + run.run_name.args;
        if (run_name != name) continue;
        if (run.run_type == Run::RT_Aggregate) {
            if (run.aggregate_name == "median") return &run;
        } else {
            only = &run;
        }
    }
    return only;
}

std::optional<double> KeptRuns::median_ms(const std::string& name) const {
    const Run* run = find(name);
    if (!run) return std::nullopt;
    // This is time per iteration in the benchmark's own unit, with no conversion here.
    return run->GetAdjustedRealTime();
}

std::optional<double> KeptRuns::median_counter(const std::string& name, const std::string& counter) const {
    const Run* run = find(name);
    if (!run) return std::nullopt;
    auto found = run->counters.find(counter);
    if (found == run->counters.end()) return std::nullopt;
    return static_cast<double>(found->second);
}

bool run_benchmarks(int argc, char** argv, KeptRuns& runs) {
    // Initialize takes the flags it knows out of argv, so what remains is unrecognized and makes
    // this return false. A benchmark that reports an error still gives true; find() skips its run,
    // and the lookups come back empty.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return false;
    benchmark::RunSpecifiedBenchmarks(&runs);
    benchmark::Shutdown();
    return true;
}
