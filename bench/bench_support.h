// What the in-process benchmarks share: homes with long logs, a keyboard script that times
// each key, the real terminal backend on a pseudo-terminal (so that a measured key includes
// rendering the picture and writing its bytes), and a count of the disk reads made through
// the file-call seam.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "screen/console.h"

// The home of a vehicle whose fuel and maintenance logs hold this many records each. Made
// once per process in a temporary directory and removed when the process ends.
const std::string& bench_home(long records);
// Makes the home the current directory, with its TML.CFG read afresh.
void enter_home(const std::string& dir);

// The real terminal backend on a fresh 80 x 25 pseudo-terminal (TERM xterm-256color,
// UTF-8). A thread reads the other end, as a terminal emulator would, and counts the bytes.
class PtyTerminal {
public:
    PtyTerminal();
    ~PtyTerminal();
    PtyTerminal(const PtyTerminal&) = delete;
    PtyTerminal& operator=(const PtyTerminal&) = delete;
    // A new backend on the same pseudo-terminal, knowing nothing of what it shows, as a
    // program just started (the next present draws the whole screen).
    Terminal& restart();
    Terminal& terminal() { return *terminal_; }

private:
    int master_ = -1, slave_ = -1;
    std::unique_ptr<Terminal> terminal_;
    struct Reader;
    std::unique_ptr<Reader> reader_;
};

// Thrown by TimedKeys when the program asks for a key after the last one.
struct StopRun {};

// A keyboard script that notes, for every key, how long the program took from receiving it
// until it asked for the next key (by then it has presented its new picture), how many
// bytes the terminal was sent meanwhile, and how long until a timed display's pause began.
// Pauses take no time. Pictures go to `shown` when given (the real terminal), else nowhere.
class TimedKeys : public Terminal {
public:
    using Clock = std::chrono::steady_clock;
    explicit TimedKeys(std::vector<std::string> keys, Terminal* shown = nullptr);

    void present(const Screen& screen) override;
    std::string next_key(bool wait) override;
    void discard_keys() override {}
    void beep() override {}
    void pause_ms(int milliseconds) override;

    // Restarts the clock: the first read is timed from here.
    void start();
    double first_read_ms = -1;         // start() to the program's first key read
    unsigned long first_read_bytes = 0;
    std::vector<double> key_ms;        // per key handed out
    std::vector<double> key_cpu_ms;    // the same span in CPU time of the program's thread
    std::vector<unsigned long> key_bytes;
    std::vector<double> pause_ms_after_key;  // -1 where no pause came
    Screen last_presented;

private:
    void end_of_key(Clock::time_point now);
    std::vector<std::string> keys_;
    size_t next_ = 0;
    Terminal* shown_;
    Clock::time_point mark_;
    double cpu_mark_ = 0;
    unsigned long bytes_mark_ = 0;
    bool first_read_seen_ = false;
};

// Counts pread calls and bytes per file for its lifetime, through the file-call seam.
class CountedReads {
public:
    CountedReads();
    ~CountedReads();
    CountedReads(const CountedReads&) = delete;
    CountedReads& operator=(const CountedReads&) = delete;
    struct Count {
        long calls = 0;
        long bytes = 0;
    };
    // Reads of files whose name ends with the suffix (".GAS", "TML.CTL").
    Count of(const std::string& suffix) const;
    Count total() const;
};

// Runs the program until the script ends (StopRun or the scripted terminal running dry);
// a hand-over, an end or a run-time error is an error of the benchmark and is returned as
// its text (empty when the run went as planned). Every file is closed after.
std::string run_until_script_ends(void (*program)(Console&), Console& console);

double mean(const std::vector<double>& values);
double largest(const std::vector<double>& values);

// CPU time of the calling thread, in milliseconds.
double thread_cpu_ms();

// ---- Figures against their targets ----

// One row of the summary that bench/run.sh prints at the end of `make bench`: printed now,
// and appended to the file named by TML_BENCH_SUMMARY (tab-separated) when it is set.
// Returns within.
bool summary_row(const std::string& figure, const std::string& measured, const std::string& target,
                 const std::string& baseline, bool within);
std::string fixed_text(double value, int decimals);  // "12.34"

// Keeps the runs of the benchmarks as the console shows them, so that a benchmark program
// can judge its figures once every benchmark has run.
class KeptRuns : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override;
    // The median over the repetitions of the named run ("BM_x/100000"), else its only run:
    // the real time in milliseconds (a benchmark's own unit must be ms), or a counter.
    std::optional<double> median_ms(const std::string& name) const;
    std::optional<double> median_counter(const std::string& name, const std::string& counter) const;

private:
    const Run* find(const std::string& name) const;
    std::vector<Run> runs_;
};

// Runs the benchmarks of the program with the reporter; false when one of them failed.
bool run_benchmarks(int argc, char** argv, KeptRuns& runs);
