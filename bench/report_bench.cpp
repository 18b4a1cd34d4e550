// In-process benchmarks of the two reports to file over long logs: the report generator
// runs against a timed keyboard script, rendered by the real terminal backend on a
// pseudo-terminal, from its start with a report request to REPORT MENU #1 after the report.
//
// Figures, for logs of 3,277 and 100,000 records (of the second the report reads the first
// 32,767, the most a log can number, so its rows are the longest log the suite can hold):
//   report_to_file  the fuel and the maintenance report to REPORT.GAS / REPORT.MNT, timed
//                   from the destination key "F" until the menu waits for a key again (the
//                   whole log reported, the file written and flushed to the device), in wall
//                   time and in CPU time of the program's thread (cpu_ms)
//   baseline        what the disk and the kernel alone make of the same work: plain C++
//                   that reads the same records of the log with the same block reads (64
//                   records to a pread), and writes as many bytes as the report to a file
//                   replaced the same way (truncated, 64 KiB writes, flushed, closed)
//   report_body     the two scans on their own, into a report file, without the program
// Judged at the end (repeated runs, medians): each report to file under 20 ms and within
// 10x the baseline; 10x the records read costs at most 10 % more time per record.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench_support.h"
#include "files/control_files.h"
#include "files/fuel_log_file.h"
#include "files/maint_log_file.h"
#include "files/record_file.h"
#include "files/report_file.h"
#include "reports.h"

namespace {

constexpr long short_log = 3277;    // a tenth of the longest log's records read
constexpr long long_log = 100000;   // read as far as max_log_records

long records_read(long n) { return std::min(n, max_log_records); }

long file_size(const std::string& path) {
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : -1;
}

// ---- Reports to file ----

void set_report_request(const char* request) {
    RecordFile control;
    open_control_file(control, 'C');
    write_report_request(control, request);
    close_file(control);
}

// The report generator started with a request, Enter on the options (the whole log), "F"
// for the file: timed from "F" until REPORT MENU #1 waits for a key again.
void report_to_file(benchmark::State& state, const char* request, const char* report_name) {
    long n = state.range(0);
    enter_home(bench_home(n));
    PtyTerminal pty;
    double cpu_ms = 0;
    for (auto _ : state) {
        set_report_request(request);
        Terminal& real = pty.restart();
        TimedKeys keys({keys::enter, "F"}, &real);
        Console console(keys);
        std::string problem = run_until_script_ends(run_tlgtm, console);
        if (!problem.empty() || keys.key_ms.size() != 2) {
            state.SkipWithError(problem.empty() ? "the report did not run" : problem.c_str());
            break;
        }
        state.SetIterationTime(keys.key_ms[1] / 1000.0);
        cpu_ms += keys.key_cpu_ms[1];
    }
    state.counters["cpu_ms"] = cpu_ms / static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
    state.counters["report_bytes"] = static_cast<double>(file_size(report_name));
    state.counters["records_read"] = static_cast<double>(records_read(n));
}

void BM_fuel_report_to_file(benchmark::State& state) { report_to_file(state, "F1", "REPORT.GAS"); }
void BM_maint_report_to_file(benchmark::State& state) { report_to_file(state, "F3", "REPORT.MNT"); }

// ---- The report bodies alone ----

// The options the report generator sets for the whole log.
template <bool Fuel>
void write_report(const ReportTexts& texts, const ReportOptions& options) {
    RecordFile log;
    ReportFile out;
    open_report_file(out, Fuel ? "C:REPORT.GAS" : "C:REPORT.MNT");
    if (Fuel) {
        open_fuel_log(log, fuel_log_name('C', "BENCH"));
        print_fuel_report(out, log, options, texts);
    } else {
        open_maint_log(log, maint_log_name('C', "BENCH"));
        print_maint_report(out, PrintedOn::report_file, log, options, texts);
    }
    close_file(log);
    close_report_file(out);
}

template <bool Fuel>
ReportOptions whole_log_options() {
    RecordFile log;
    ReportOptions options;
    if (Fuel) {
        open_fuel_log(log, fuel_log_name('C', "BENCH"));
        options.from = read_fuel_record(log, 2).date;
        options.to = read_fuel_record(log, fuel_record_count(log)).date;
    } else {
        open_maint_log(log, maint_log_name('C', "BENCH"));
        options.from = read_maint_record(log, 1).date;
        options.to = read_maint_record(log, maint_record_count(log)).date;
    }
    close_file(log);
    confirm_options(options);
    return options;
}

ReportTexts bench_texts() {
    RecordFile control;
    open_control_file(control, 'C');
    ReportTexts texts = report_texts(read_control_record(control, 1), read_company_record(control));
    close_file(control);
    return texts;
}

template <bool Fuel>
void report_body(benchmark::State& state) {
    long n = state.range(0);
    enter_home(bench_home(n));
    const ReportTexts texts = bench_texts();
    const ReportOptions options = whole_log_options<Fuel>();
    for (auto _ : state) write_report<Fuel>(texts, options);
    state.SetItemsProcessed(state.iterations() * records_read(n));
}

void BM_fuel_report_body(benchmark::State& state) { report_body<true>(state); }
void BM_maint_report_body(benchmark::State& state) { report_body<false>(state); }

// ---- The plain baseline ----

void write_all(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n <= 0) throw std::runtime_error("baseline: write failed");
        data += n;
        size -= static_cast<size_t>(n);
    }
}

template <bool Fuel>
void baseline(benchmark::State& state) {
    long n = state.range(0);
    enter_home(bench_home(n));
    // As many bytes as the report of the whole log.
    write_report<Fuel>(bench_texts(), whole_log_options<Fuel>());
    const long report_bytes = file_size(Fuel ? "REPORT.GAS" : "REPORT.MNT");
    const std::string log_path = Fuel ? "BENCH.GAS" : "BENCH.MNT";
    const long records = records_read(n);
    // Each record gives an equal share of the bytes; the rest goes out at the end.
    const long share = std::min<long>(report_bytes / records, log_record_length);
    constexpr long block_records = 64;
    constexpr size_t write_size = 64 * 1024;
    std::vector<char> block(block_records * log_record_length), out(write_size);
    for (auto _ : state) {
        auto began = std::chrono::steady_clock::now();
        int log = ::open(log_path.c_str(), O_RDONLY | O_CLOEXEC);
        int file = ::open("BASELINE.TXT", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (log < 0 || file < 0) {
            state.SkipWithError("baseline: cannot open the files");
            break;
        }
        size_t used = 0;
        long left = report_bytes;
        auto put = [&](const char* data, long size) {
            left -= size;
            while (size > 0) {
                size_t run = std::min(static_cast<size_t>(size), write_size - used);
                std::copy_n(data, run, out.data() + used);
                used += run;
                data += run;
                size -= static_cast<long>(run);
                if (used == write_size) {
                    write_all(file, out.data(), used);
                    used = 0;
                }
            }
        };
        for (long first = 1; first <= records; first += block_records) {
            long count = std::min(block_records, records - first + 1);
            if (::pread(log, block.data(), static_cast<size_t>(count * log_record_length),
                        static_cast<off_t>((first - 1) * log_record_length)) < 0) {
                state.SkipWithError("baseline: read failed");
                break;
            }
            for (long i = 0; i < count; ++i) put(block.data() + i * log_record_length, share);
        }
        const std::vector<char> rest(static_cast<size_t>(std::max(0L, left)), ' ');
        put(rest.data(), static_cast<long>(rest.size()));
        if (used > 0) write_all(file, out.data(), used);
        ::fdatasync(file);
        ::close(file);
        ::close(log);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count());
    }
    state.counters["report_bytes"] = static_cast<double>(file_size("BASELINE.TXT"));
    state.counters["records_read"] = static_cast<double>(records);
}

void BM_fuel_baseline(benchmark::State& state) { baseline<true>(state); }
void BM_maint_baseline(benchmark::State& state) { baseline<false>(state); }

// ---- The figures against their targets ----

std::string name_of(const char* benchmark, long n) { return std::string(benchmark) + "/" + std::to_string(n); }

bool judge_report(const KeptRuns& runs, const char* label, const char* to_file, const char* baseline_name) {
    const std::string row = std::string(label) + " report to file, 32,767 records read (of a 100,000-record file)";
    auto ms = runs.median_ms(name_of(to_file, long_log));
    auto cpu = runs.median_counter(name_of(to_file, long_log), "cpu_ms");
    auto base = runs.median_ms(name_of(baseline_name, long_log));
    if (!ms || !cpu || !base) return summary_row(row, "not measured", "< 20 ms, <= 10x baseline", "", false);
    double ratio = *ms / *base;
    return summary_row(row, fixed_text(*ms, 1) + " ms (CPU " + fixed_text(*cpu, 1) + " ms)", "< 20 ms, <= 10x baseline",
                       fixed_text(*base, 1) + " ms (" + fixed_text(ratio, 1) + "x)", *ms < 20 && ratio <= 10);
}

// Ten times the records read may cost at most 10 % more time per record: a fixed cost
// (the flush, the menu) only lowers the larger log's time per record.
bool judge_scaling(const KeptRuns& runs, const char* label, const char* to_file) {
    const std::string row = std::string(label) + " report, 10x records read (3,277 vs 32,767)";
    auto small = runs.median_ms(name_of(to_file, short_log));
    auto large = runs.median_ms(name_of(to_file, long_log));
    const std::string target = "per record at most +10 %";
    if (!small || !large) return summary_row(row, "not measured", target, "", false);
    double records_ratio = static_cast<double>(records_read(long_log)) / static_cast<double>(records_read(short_log));
    double growth = (*large / *small) / records_ratio - 1;
    return summary_row(row, fixed_text(*large / *small, 1) + "x the time, " + fixed_text(100 * growth, 0) + " % per record",
                       target, "", growth <= 0.10);
}

}  // namespace

BENCHMARK(BM_fuel_report_to_file)->Arg(short_log)->Arg(long_log)->UseManualTime()->Repetitions(5)
    ->DisplayAggregatesOnly(true)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_maint_report_to_file)->Arg(short_log)->Arg(long_log)->UseManualTime()->Repetitions(5)
    ->DisplayAggregatesOnly(true)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_fuel_baseline)->Arg(long_log)->UseManualTime()->Repetitions(5)->DisplayAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_maint_baseline)->Arg(long_log)->UseManualTime()->Repetitions(5)->DisplayAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_fuel_report_body)->Arg(short_log)->Arg(long_log)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_maint_report_body)->Arg(short_log)->Arg(long_log)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    KeptRuns runs;
    if (!run_benchmarks(argc, argv, runs)) return 2;
    bool within = true;
    within &= judge_report(runs, "fuel", "BM_fuel_report_to_file", "BM_fuel_baseline");
    within &= judge_report(runs, "maintenance", "BM_maint_report_to_file", "BM_maint_baseline");
    within &= judge_scaling(runs, "fuel", "BM_fuel_report_to_file");
    within &= judge_scaling(runs, "maintenance", "BM_maint_report_to_file");
    return within ? 0 : 1;
}
