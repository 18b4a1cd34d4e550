// Long logs for the benchmarks: a complete home (TDRIVE.CTL, TML.CFG, TML.CTL with one
// vehicle selected) and that vehicle's fuel and maintenance logs with any number of
// records, in the layout the programs write: rising odometers and dates, MPG of every full
// fill worked out from the fills before it, totals of maintenance records from their cost
// and tax.
//
// The programs themselves stop adding at 32,767 records (record numbers are 2-byte
// integers); longer logs stand for imported ones. Their record-number fields hold the low
// 16 bits of the position, as a 2-byte counter would, and nothing reads them: every
// program counts records by the file's length.
#pragma once

#include <string>

struct BenchLogs {
    std::string vehicle = "BENCH";  // the vehicle name, 1-8 of "0"-"9", "-", "A"-"Z"
    long fuel_records = 1000;       // N of the fuel log, beginning record included (>= 1)
    long maint_records = 1000;      // N of the maintenance log (>= 1)
    long travel_records = 1000;     // N of the travel log (>= 1)
};

// Makes dir a home of the suite (as tml does on a first start), adds the vehicle in slot
// 4 with all nine of its files, selects it, and writes its fuel, maintenance and travel
// logs, a schedule of eight services and four reminders. Existing logs of that name are
// replaced. The home passes tml check. The current directory is left as it was.
void make_bench_home(const std::string& dir, const BenchLogs& logs);

// The two logs on their own, at the given paths.
void write_bench_fuel_log(const std::string& path, long records);
void write_bench_maint_log(const std::string& path, long records);
void write_bench_travel_log(const std::string& path, long records);

// Date MM-DD-YY of record k of n, from 01-01-80 on: four days apart, or closer where that
// would run past 2079 (the last year the reports' two-digit years keep in order). Dates
// never fall; in a very long log several records share a day.
std::string bench_record_date(long k, long n);
