// In-process benchmarks of the programs on long logs: each program function runs against a
// timed keyboard script with its pictures rendered by the real terminal backend on a
// pseudo-terminal, so a measured key covers the program's work, the rendering and the
// bytes written, but not process start-up (bench/programs_bench.sh measures that). The
// reports are in report_bench.cpp.
//
// Figures, for logs of 1,000, 10,000 and 100,000 records (of the last the programs read the
// first 32,767, the most a log can number, so its rows are the longest log the suite can
// hold):
//   first_page  start of tfuel / tmaint to its first full page, with the records it read
//   paging      a paging key (PgUp, PgDn, Home, End) to the repainted page
//   totals      Shift+F1 in tfuel to the totals on the screen
//   typing      bytes sent to the terminal per character typed into a field
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench_support.h"
#include "files/control_files.h"
#include "fuel.h"
#include "files/fuel_log_file.h"
#include "log_generator.h"
#include "maint.h"
#include "files/record_file.h"

namespace {

std::vector<std::string> repeat(const std::vector<std::string>& keys, int times) {
    std::vector<std::string> all;
    for (int i = 0; i < times; ++i) all.insert(all.end(), keys.begin(), keys.end());
    return all;
}

// The last record the programs read of an n-record log: a log holds at most
// max_log_records (2-byte record numbers), and a longer file is read no further.
long last_record_read(long n) { return std::min(n, max_log_records); }

// Shown on the row of the page's last slot: the date of the last record read.
bool page_ends_with_last_record(const Screen& screen, int row, int date_column, long n) {
    return screen_row_text(screen, row).substr(static_cast<size_t>(date_column - 1), 8) ==
           bench_record_date(last_record_read(n), n);
}

void count_log_reads(benchmark::State& state, void (*program)(Console&), const std::string& log_suffix) {
    CountedReads reads;
    TimedKeys keys({});
    Console console(keys);
    run_until_script_ends(program, console);
    CountedReads::Count log = reads.of(log_suffix);
    state.counters["log_preads"] = static_cast<double>(log.calls);
    state.counters["log_records_read"] = static_cast<double>(log.bytes) / log_record_length;
}

// ---- Start to the first full page ----

void first_page(benchmark::State& state, void (*program)(Console&), int last_row, int date_column,
                const std::string& log_suffix) {
    long n = state.range(0);
    enter_home(bench_home(n));
    PtyTerminal pty;
    for (auto _ : state) {
        Terminal& real = pty.restart();
        TimedKeys keys({}, &real);
        Console console(keys);
        keys.start();
        std::string problem = run_until_script_ends(program, console);
        if (!problem.empty()) {
            state.SkipWithError(problem.c_str());
            break;
        }
        if (!page_ends_with_last_record(keys.last_presented, last_row, date_column, n)) {
            state.SkipWithError("the first page does not end with the last record");
            break;
        }
        state.SetIterationTime(keys.first_read_ms / 1000.0);
        state.counters["bytes_sent"] = static_cast<double>(keys.first_read_bytes);
    }
    count_log_reads(state, program, log_suffix);
}

void BM_tfuel_first_page(benchmark::State& state) { first_page(state, run_tfuel, 14, 6, ".GAS"); }
void BM_tmaint_first_page(benchmark::State& state) { first_page(state, run_tmaint, 14, 7, ".MNT"); }

// ---- Paging ----

void paging(benchmark::State& state, void (*program)(Console&)) {
    long n = state.range(0);
    enter_home(bench_home(n));
    PtyTerminal pty;
    const std::vector<std::string> keys_of_a_run =
        repeat({keys::page_up, keys::page_up, keys::page_down, keys::page_up, keys::home, keys::page_down,
                keys::end},
               4);
    for (auto _ : state) {
        Terminal& real = pty.restart();
        TimedKeys keys(keys_of_a_run, &real);
        Console console(keys);
        std::string problem = run_until_script_ends(program, console);
        if (!problem.empty()) {
            state.SkipWithError(problem.c_str());
            break;
        }
        for (unsigned long bytes : keys.key_bytes)
            if (bytes == 0) {
                state.SkipWithError("a paging key left the page as it was");
                break;
            }
        state.SetIterationTime(mean(keys.key_ms) / 1000.0);
        state.counters["slowest_key_ms"] = largest(keys.key_ms);
    }
}

void BM_tfuel_paging_key(benchmark::State& state) { paging(state, run_tfuel); }
void BM_tmaint_paging_key(benchmark::State& state) { paging(state, run_tmaint); }

// ---- Totals ----

void BM_tfuel_totals(benchmark::State& state) {
    long n = state.range(0);
    enter_home(bench_home(n));
    PtyTerminal pty;
    for (auto _ : state) {
        Terminal& real = pty.restart();
        TimedKeys keys({keys::shift_f1}, &real);
        Console console(keys);
        std::string problem = run_until_script_ends(run_tfuel, console);
        if (!problem.empty() || keys.pause_ms_after_key.empty() || keys.pause_ms_after_key[0] < 0) {
            state.SkipWithError(problem.empty() ? "no totals shown" : problem.c_str());
            break;
        }
        state.SetIterationTime(keys.pause_ms_after_key[0] / 1000.0);
    }
    CountedReads reads;
    TimedKeys keys({keys::shift_f1});
    Console console(keys);
    run_until_script_ends(run_tfuel, console);
    state.counters["log_preads"] = static_cast<double>(reads.of(".GAS").calls);
}

// The scan alone, on an open log.
void BM_compute_totals(benchmark::State& state) {
    long n = state.range(0);
    enter_home(bench_home(n));
    RecordFile log;
    open_fuel_log(log, fuel_log_name('C', "BENCH"));
    for (auto _ : state) benchmark::DoNotOptimize(compute_totals(log));
    close_file(log);
    state.SetItemsProcessed(state.iterations() * last_record_read(n));
}

// ---- Typing into a field ----

// Bytes sent per character typed, from the key to the next key read: the fuel log's add
// (date and odometer of a new fill-up) and the maintenance log's add (date, odometer and
// description).
void typing(benchmark::State& state, void (*program)(Console&), std::vector<std::string> typed) {
    enter_home(bench_home(1000));
    PtyTerminal pty;
    std::vector<std::string> script = {keys::f1};
    script.insert(script.end(), typed.begin(), typed.end());
    for (auto _ : state) {
        Terminal& real = pty.restart();
        TimedKeys keys(script, &real);
        Console console(keys);
        std::string problem = run_until_script_ends(program, console);
        if (!problem.empty() || keys.key_bytes.size() != script.size()) {
            state.SkipWithError(problem.empty() ? "the keys were not all read" : problem.c_str());
            break;
        }
        double bytes = 0, slowest = 0;
        for (size_t i = 1; i < keys.key_bytes.size(); ++i) {
            bytes += static_cast<double>(keys.key_bytes[i]);
            slowest = std::max(slowest, static_cast<double>(keys.key_bytes[i]));
        }
        std::vector<double> typed_ms(keys.key_ms.begin() + 1, keys.key_ms.end());
        state.SetIterationTime(mean(typed_ms) / 1000.0);
        state.counters["bytes_per_char"] = bytes / static_cast<double>(typed.size());
        state.counters["most_bytes_for_a_char"] = slowest;
    }
}

std::vector<std::string> characters(const std::string& text) {
    std::vector<std::string> keys;
    for (char c : text) keys.push_back(std::string(1, c));
    return keys;
}

void BM_tfuel_typing(benchmark::State& state) { typing(state, run_tfuel, characters("1231999999999")); }
void BM_tmaint_typing(benchmark::State& state) {
    typing(state, run_tmaint, characters("123199999999OIL AND FILTER"));
}

}  // namespace

#define LOG_SIZES Arg(1000)->Arg(10000)->Arg(100000)

// A program run costs far more than the part of it that is timed (a new terminal backend,
// the program's start, closing its files), so the runs are counted out instead of timed.
BENCHMARK(BM_tfuel_first_page)->LOG_SIZES->UseManualTime()->Iterations(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_tmaint_first_page)->LOG_SIZES->UseManualTime()->Iterations(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_tfuel_paging_key)->LOG_SIZES->UseManualTime()->Iterations(40)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_tmaint_paging_key)->LOG_SIZES->UseManualTime()->Iterations(40)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_tfuel_totals)->LOG_SIZES->UseManualTime()->Iterations(30)->Repetitions(5)->DisplayAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_compute_totals)->LOG_SIZES->Unit(benchmark::kMillisecond);
BENCHMARK(BM_tfuel_typing)->UseManualTime()->Iterations(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_tmaint_typing)->UseManualTime()->Iterations(200)->Unit(benchmark::kMicrosecond);

// Judged at the end: the totals of the longest log (the median of the repeated runs).
int main(int argc, char** argv) {
    KeptRuns runs;
    if (!run_benchmarks(argc, argv, runs)) return 2;
    auto ms = runs.median_ms("BM_tfuel_totals/100000");
    bool within = summary_row("Shift+F1 totals, 32,767 records read (of a 100,000-record file)",
                              ms ? fixed_text(*ms, 2) + " ms" : "not measured", "< 5 ms", "", ms && *ms < 5);
    return within ? 0 : 1;
}
