// make_bench_home DIR RECORDS [VEHICLE]: a home for the benchmarks whose selected vehicle
// (BENCH unless named) has a fuel, a maintenance and a travel log of RECORDS records each,
// a schedule and reminders.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "log_generator.h"

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: %s DIR RECORDS [VEHICLE]\n", argv[0]);
        return 2;
    }
    char* end = nullptr;
    long records = std::strtol(argv[2], &end, 10);
    if (*end != '\0' || records < 1 || records > 10'000'000) {
        std::fprintf(stderr, "%s: RECORDS must be a number from 1 to 10000000\n", argv[0]);
        return 2;
    }
    BenchLogs logs;
    logs.fuel_records = logs.maint_records = logs.travel_records = records;
    if (argc == 4) logs.vehicle = argv[3];
    try {
        make_bench_home(argv[1], logs);
    } catch (const std::exception& e) {  // TmlError, SuiteNotice, a file that cannot be written
        std::fprintf(stderr, "%s: %s\n", argv[0], e.what());
        return 1;
    }
    return 0;
}
