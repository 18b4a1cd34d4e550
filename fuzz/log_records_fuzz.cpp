// Arbitrary bytes as a vehicle's .GAS, .MNT and .TRV: every record must read without harm, an add
// must land after the last whole record (or on the placeholder) without touching the
// others, and the stored totals and MPG texts must fit their fields.
// links: tml_files
#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "files/fuel_log_file.h"
#include "files/maint_log_file.h"
#include "files/travel_log_file.h"
#include "core/numbers.h"
#include "files/record_file.h"
#include "fuzz_home.h"

namespace {

// The size limit in LLVMFuzzerTestOneInput is built from this same number, so raising it lengthens
// the accepted input and the read loops together.
constexpr long max_records_read = 64;

void fuzz_fuel_log(const std::string& input) {
    write_file("VAN-2.GAS", input);
    RecordFile file;
    // Integer division drops a cut-off tail: 300 bytes hold 2 whole records and 44 bytes over.
    long whole = static_cast<long>(input.size()) / 128;
    // The name is passed padded to eight characters, as a control record holds it, while the log
    // on disk is VAN-2.GAS, so the padding must not reach the file name.
    if (!open_fuel_log(file, fuel_log_name('C', "VAN-2   "))) {
        // A refusal is accepted only when the input has no whole record, and it must leave the
        // bytes as they were.
        check(whole == 0, "a log with a whole record opens");
        check(read_file("VAN-2.GAS") == input, "refused log untouched");
        return;
    }
    long n = fuel_record_count(file);
    check(n == whole, "count is whole records");
    for (long k = 1; k <= n && k <= max_records_read; ++k) {
        FuelRecord r = read_fuel_record(file, k);
        check(r.date.size() == 8 && r.odometer.size() == 9 && r.mpg.size() == 8, "field widths");
        // Summing the four values runs every number reader on the damaged texts and gives mpg_text
        // a value that need not be a plausible MPG.
        double mpg = r.odometer_value() - r.gallons_value() + r.cost_value() + r.mpg_value();
        std::string text = mpg_text(mpg);
        check(text.size() <= 8, "MPG text fits");
        // Eight zero bytes hold no digits to read back, so the two comparisons are skipped for
        // them.
        if (text != std::string(8, '\0')) {
            double back = text_to_number(text);
            // Cutting drops digits only: the stored value is never further from zero.
            check(std::fabs(back) <= std::fabs(mpg) * (1 + 1e-15) + 1e-300, "MPG not inflated");
            // The allowed loss is relative above 1 and absolute below it: 1234.5 may lose about
            // 0.1235, and 0.5 about 0.0001.
            check(std::fabs(mpg - back) < 1e-4 * std::fmax(1.0, std::fabs(mpg)) + 1e-6, "MPG near");
        }
    }
    // The last record is reused as the new one, so damaged field bytes go through the writer as
    // well as the reader.
    FuelRecord added = read_fuel_record(file, n);
    if (n < max_log_records) {
        append_fuel_record(file, added);
        std::string after = read_file("VAN-2.GAS");
        // The new record starts where the whole ones end and covers any tail: 300 bytes (n = 2)
        // become exactly 384.
        check(static_cast<long>(after.size()) == (n + 1) * 128, "append after the last whole record");
        check(after.compare(0, n * 128, input, 0, n * 128) == 0, "append touches no other record");
        // The copied record may carry any number, so this holds only if the append sets the number
        // from the place.
        check(read_fuel_record(file, n + 1).number == n + 1, "appended record numbered by place");
    }
    close_file(file);
}

void fuzz_maint_log(const std::string& input) {
    write_file("VAN-2.MNT", input);
    RecordFile file;
    long whole = static_cast<long>(input.size()) / 128;
    if (!open_maint_log(file, maint_log_name('C', "VAN-2"))) {
        check(whole == 0, "a log with a whole record opens");
        return;
    }
    long n = maint_record_count(file);
    check(n == whole, "count is whole records");
    for (long k = 1; k <= n && k <= max_records_read; ++k) {
        MaintRecord r = read_maint_record(file, k);
        check(r.cost.size() == 9 && r.tax.size() == 7 && r.total.size() == 9, "field widths");
        std::string total = total_text(r.cost, r.tax);
        check(total.size() == 9, "total fits");
        // The results are dropped; the calls are made only to show that damaged texts can be read.
        r.total_value();
        r.odometer_value();
    }
    long next = new_maint_record_number(file);
    // A single record whose first byte is '1' may be the placeholder, and then the add may go onto
    // it as record 1. Testing n == 1 first ensures that input[0] exists.
    check(next == n + 1 || (next == 1 && n == 1 && input[0] == '1'), "new record number");
    if (next > max_log_records) return;
    MaintRecord entry = read_maint_record(file, n);
    write_maint_record(file, next, entry, 'Y');
    std::string after = read_file("VAN-2.MNT");
    // An add on the placeholder need not lengthen the file: 200 bytes with next = 1 stay 200,
    // while 300 bytes with next = 3 become 384.
    check(after.size() == std::max(input.size(), static_cast<size_t>(next) * 128), "add grows by one record at most");
    // With next = 1 this compares zero bytes, since no record comes before the placeholder.
    check(after.compare(0, (next - 1) * 128, input, 0, (next - 1) * 128) == 0, "add touches no other record");
    MaintRecord back = read_maint_record(file, next);
    // The entry was copied from arbitrary bytes, so a blank status shows that the writer sets it
    // and does not carry over an old mark.
    check(back.number == next && back.status == ' ' && back.hidden == 'Y', "written record");
    // The copied total may disagree with its cost and tax, so the written one has to be worked out
    // again from the stored texts.
    check(back.total == total_text(back.cost, back.tax), "total from the stored texts");
    mark_maint_deleted(file, next);
    check(read_maint_record(file, next).deleted(), "marked deleted");
    close_file(file);
}

void fuzz_travel_log(const std::string& input) {
    write_file("VAN-2.TRV", input);
    RecordFile file;
    long whole = static_cast<long>(input.size()) / 128;
    if (!open_travel_log(file, travel_log_name('C', "VAN-2"))) {
        check(whole == 0, "a log with a whole record opens");
        check(read_file("VAN-2.TRV") == input, "refused log untouched");
        return;
    }
    long n = travel_record_count(file);
    check(n == whole, "count is whole records");
    for (long k = 1; k <= n && k <= max_records_read; ++k) {
        TravelRecord r = read_travel_record(file, k);
        check(r.date.size() == 8 && r.start.size() == 9 && r.end.size() == 9 && r.destination.size() == 24 &&
                  r.purpose.size() == 24 && r.tolls.size() == 8,
              "field widths");
        check(r.code_slot() >= -1 && r.code_slot() <= 3, "code slot");
        r.miles();
        r.tolls_value();
    }
    TravelLogTotals totals = travel_log_totals(file);
    check(totals.all.trips <= n, "no more trips than records");
    // A share may be absent, which passes; one that is given must not be infinite or NaN, whatever
    // the mileages in the log.
    if (std::optional<double> share = totals.share(totals.all)) check(std::isfinite(*share), "share is a number");
    trip_bounds(file, n);
    long next = new_travel_record_number(file);
    check(next == n + 1 || (next == 1 && n == 1 && input[0] == '1'), "new record number");
    if (next > max_log_records) return;
    TravelRecord trip = read_travel_record(file, n);
    // As in the maintenance log, the last record is written back as the new one, with its number
    // and status expected to come from the writer.
    write_travel_record(file, next, trip);
    std::string after = read_file("VAN-2.TRV");
    check(after.size() == std::max(input.size(), static_cast<size_t>(next) * 128), "add grows by one record at most");
    check(after.compare(0, (next - 1) * 128, input, 0, (next - 1) * 128) == 0, "add touches no other record");
    TravelRecord back = read_travel_record(file, next);
    check(back.number == next && back.status == ' ', "written trip");
    mark_travel_deleted(file, next);
    check(read_travel_record(file, next).deleted(), "marked deleted");
    close_file(file);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // This has to come before any input: the log helpers write into the home made here, and the
    // "C:" names resolve through its drive mapping.
    make_fuzz_home();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The limit is 64 * 128 + 127 = 8319 bytes, which is 64 whole records and the longest possible
    // tail, so the read loops reach every record.
    if (size > 128 * max_records_read + 127) return 0;
    std::string input(reinterpret_cast<const char*>(data), size);
    // Each function writes the bytes to its own file, replacing what the previous input left
    // there, so the three do not depend on their order.
    fuzz_fuel_log(input);
    fuzz_maint_log(input);
    fuzz_travel_log(input);
    return 0;
}
