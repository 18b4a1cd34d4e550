// In-process benchmarks of the two reports to file over long logs: the report generator
// runs against a timed keyboard script, rendered by the real terminal backend on a
// pseudo-terminal, from its start with a report request to REPORT MENU #1 after the report.
//
// Figures, for logs of 1,000, 10,000 and 100,000 records (of which the report reads the
// first 32,767, the most a log can number): the fuel and the maintenance
// report to REPORT.GAS / REPORT.MNT, timed from the destination key "F" until the menu
// waits for a key again (the whole log reported, the file written and flushed); and the
// two scans on their own, into a report file, without the program around them.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "bench_support.h"
#include "files/control_files.h"
#include "files/fuel_log_file.h"
#include "files/maint_log_file.h"
#include "files/record_file.h"
#include "files/report_file.h"
#include "reports.h"

namespace {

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
    }
    std::FILE* report = std::fopen(report_name, "rb");
    if (report) {
        std::fseek(report, 0, SEEK_END);
        state.counters["report_bytes"] = static_cast<double>(std::ftell(report));
        std::fclose(report);
    }
    state.SetItemsProcessed(state.iterations() * std::min(n, max_log_records));
}

void BM_fuel_report_to_file(benchmark::State& state) { report_to_file(state, "F1", "REPORT.GAS"); }
void BM_maint_report_to_file(benchmark::State& state) { report_to_file(state, "F3", "REPORT.MNT"); }

// The report bodies alone: the options the report generator sets for the whole log.
template <bool Fuel>
void report_body(benchmark::State& state) {
    long n = state.range(0);
    enter_home(bench_home(n));
    RecordFile control;
    open_control_file(control, 'C');
    ReportTexts texts = report_texts(read_control_record(control, 1), read_company_record(control));
    close_file(control);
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
    for (auto _ : state) {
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
    state.SetItemsProcessed(state.iterations() * std::min(n, max_log_records));
}

void BM_fuel_report_body(benchmark::State& state) { report_body<true>(state); }
void BM_maint_report_body(benchmark::State& state) { report_body<false>(state); }

}  // namespace

#define LOG_SIZES Arg(1000)->Arg(10000)->Arg(100000)

BENCHMARK(BM_fuel_report_to_file)->LOG_SIZES->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_maint_report_to_file)->LOG_SIZES->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_fuel_report_body)->LOG_SIZES->Unit(benchmark::kMillisecond);
BENCHMARK(BM_maint_report_body)->LOG_SIZES->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
