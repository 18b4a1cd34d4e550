#include "ledger/units_change.h"

#include <cmath>
#include <cstdio>

#include "core/numbers.h"
#include "files/fuel_log_file.h"
#include "files/home.h"
#include "files/journal.h"
#include "files/maint_log_file.h"
#include "files/record_file.h"
#include "files/vehicle_units.h"
#include "ledger/fuel_mpg.h"

namespace {

// Records to a write: the longest log is written in some 64 calls.
constexpr long block_records = 512;

std::string shaped(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

double rounded(double value, int decimals) {
    double scale = std::pow(10.0, decimals);
    return std::round(value * scale) / scale;
}

std::string tenths(double value) { return shaped("%.1f", value); }

// The whole file's records, each as its buffer after change(k) has set its fields.
template <typename Change>
std::string rewritten(RecordFile& log, long count, Change change) {
    std::string bytes;
    bytes.reserve(static_cast<size_t>(count) * log_record_length);
    ScanReads scan(log, block_records);
    for (long k = 1; k <= count; ++k) {
        change(k);
        bytes += log.buffer;
    }
    return bytes;
}

void write_log(Journal& journal, const std::string& dos_name, const std::string& bytes) {
    RecordFile log;
    open_record_file(log, dos_name, log_record_length);
    journal.keep(log.path, 0, bytes.size());
    const long records = static_cast<long>(bytes.size()) / log_record_length;
    for (long first = 1; first <= records; first += block_records) {
        long n = std::min(block_records, records - first + 1);
        write_records(log, first,
                      std::string_view(bytes).substr(static_cast<size_t>(first - 1) * log_record_length,
                                                     static_cast<size_t>(n) * log_record_length));
    }
    close_file(log);
}

}  // namespace

UnitsChange plan_units_change(char drive, const std::string& vehicle_name, Units from, Units to) {
    UnitsChange change;
    change.from = from;
    change.to = to;
    const UnitsInfo& old_info = units_info(from);
    const UnitsInfo& new_info = units_info(to);
    const std::optional<double> volume_by = volume_factor(from, to);
    if (!volume_by) {
        change.refusal = std::string(old_info.volume) + " CANNOT BE CONVERTED INTO " + new_info.volume;
        return change;
    }
    const double distance_by = distance_factor(from, to);
    auto refuse = [&](const std::string& why) {
        if (!change.refusal) change.refusal = why;
    };

    RecordFile fuel;
    if (open_fuel_log(fuel, fuel_log_name(drive, vehicle_name))) {
        const long count = fuel_record_count(fuel);
        MpgStretch stretch;
        change.fuel_bytes = rewritten(fuel, count, [&](long k) {
            FuelRecord r = read_fuel_record(fuel, k);
            const double odometer = rounded(r.odometer_value() * distance_by, 1);
            if (odometer > 999999.9)
                refuse("ODOMETER " + tenths(r.odometer_value()) + " " + old_info.distance + " WOULD BE " +
                       tenths(odometer) + " " + new_info.distance);
            r.odometer = shaped("%08.1f", odometer) + " ";
            set_field(fuel, fuel_field::odometer, r.odometer);
            if (k == 1) {
                stretch.base_odometer = odometer;
                return;
            }
            const double volume = rounded(r.gallons_value() * *volume_by, 1);
            if (volume > 999.9 || (r.gallons_value() > 0 && volume < 0.1))
                refuse("FILL-UP " + std::to_string(k) + ": " + tenths(r.gallons_value()) + " " +
                       old_info.volume + " WOULD BE " + tenths(volume) + " " + new_info.volume);
            r.gallons = shaped("%05.1f", volume) + "   ";
            set_field(fuel, fuel_field::gallons, r.gallons);
            set_field(fuel, fuel_field::mpg, mpg_field(stretch, r, to));
            stretch.pass(r);
        });
        change.fuel_records = count;
        close_file(fuel);
    }

    RecordFile maint;
    if (open_maint_log(maint, maint_log_name(drive, vehicle_name))) {
        const long count = maint_record_count(maint);
        change.maint_bytes = rewritten(maint, count, [&](long k) {
            MaintRecord r = read_maint_record(maint, k);
            // The placeholder and an entry without a reading keep their bytes.
            if (r.placeholder() || r.odometer_value() == 0) return;
            const double odometer = std::round(r.odometer_value() * distance_by);
            if (odometer > 999999)
                refuse("MAINTENANCE RECORD " + std::to_string(k) + ": ODOMETER " + shaped("%.0f", odometer) + " " +
                       new_info.distance + " IS PAST 999999");
            set_field(maint, maint_field::odometer, shaped("%06.0f", odometer) + " ");
            ++change.maint_records;
        });
        close_file(maint);
    }
    return change;
}

void apply_units_change(const UnitsChange& change, char drive, const std::string& vehicle_name) {
    Journal journal(directory_of_path(resolve_dos_name(std::string(1, drive) + ":TML.CTL")));
    if (!change.fuel_bytes.empty()) write_log(journal, fuel_log_name(drive, vehicle_name), change.fuel_bytes);
    if (!change.maint_bytes.empty()) write_log(journal, maint_log_name(drive, vehicle_name), change.maint_bytes);
    set_vehicle_units(drive, vehicle_name, change.to);
    journal.commit();
}
