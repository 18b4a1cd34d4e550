/*
 * Turns a vehicle's stored distances and volumes into another unit in two stages. Planning opens
 * each book, converts its records in the read buffer and collects them as one byte string per book
 * in a UnitsChange, along with record counts and the first reason found why the change cannot be
 * made. Applying takes those strings, overwrites the books from record 1 under a single journal,
 * sets the vehicle's units and commits. It does not look at the refusal, so a caller has to check
 * that first, and the books must not change between the two stages.
 */
#include "ledger/units_change.h"

#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <optional>

#include "core/numbers.h"
#include "files/card_file.h"
#include "files/fuel_log_file.h"
#include "files/home.h"
#include "files/journal.h"
#include "files/maint_log_file.h"
#include "files/record_file.h"
#include "files/service_book_file.h"
#include "files/travel_log_file.h"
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

// Halves go away from zero, as std::round does: 160.934 to one decimal is scaled to 1609.34,
// rounded to 1609 and returned as 160.9.
double rounded(double value, int decimals) {
    double scale = std::pow(10.0, decimals);
    return std::round(value * scale) / scale;
}

std::string tenths(double value) { return shaped("%.1f", value); }

// The whole file's records, each as its buffer after change(k) has set its fields.
template <typename Change>
std::string rewritten(RecordFile& log, long count, Change change) {
    std::string bytes;
    bytes.reserve(static_cast<size_t>(count) * static_cast<size_t>(log.record_length));
    ScanReads scan(log, block_records);
    for (long k = 1; k <= count; ++k) {
        // The loop reads nothing itself: change has to bring record k into the buffer, and a
        // change that returns early leaves the record's bytes to be copied as they were read.
        change(k);
        bytes += log.buffer;
    }
    return bytes;
}

void write_log(Journal& journal, const std::string& dos_name, const std::string& bytes,
               int record_length = log_record_length) {
    // Leaving before the open keeps the journal and the file out of it for a book that stays as it
    // is.
    if (bytes.empty()) return;
    RecordFile log;
    open_record_file(log, dos_name, record_length);
    // The journal is given the whole range the loop will overwrite, so this has to come before the
    // first write.
    journal.keep(log.path, 0, bytes.size());
    const size_t length = static_cast<size_t>(record_length);
    const long records = static_cast<long>(bytes.size() / length);
    for (long first = 1; first <= records; first += block_records) {
        // The last block takes what is left: 1100 records go out as 512, 512 and 76.
        long n = std::min(block_records, records - first + 1);
        // Records count from 1 and bytes from 0: with records of 128 bytes, the block starting at
        // record 513 begins at byte 65536.
        write_records(log, first, std::string_view(bytes).substr(static_cast<size_t>(first - 1) * length, static_cast<size_t>(n) * length));
    }
    close_file(log);
}

// What the other books keep of a distance, and how a converted one is stored.
struct DistanceField {
    FieldSlice at;
    int digits;    // before the point
    bool tenths;   // one decimal (a six-digit odometer typed as 000000.0), else whole
};

// The stored text of a converted distance, or nothing when the field cannot hold it.
std::optional<std::string> converted_distance(double value, double by, const DistanceField& field) {
    // Six digits with tenths hold up to 999999.9, five whole digits up to 99999. The small margin
    // in the test below lets a value equal to the limit pass despite binary rounding.
    const double largest = std::pow(10.0, field.digits) - (field.tenths ? 0.1 : 1);
    const double converted = rounded(value * by, field.tenths ? 1 : 0);
    if (converted > largest + 1e-9) return std::nullopt;
    // The width is fixed at eight characters and a blank, so a field with tenths must have six
    // digits before the point: 12345.6 becomes "012345.6 ".
    if (field.tenths) return shaped("%08.1f", converted) + " ";
    return typed_number_text(converted, field.digits);
}

}  // namespace

UnitsChange plan_units_change(char drive, const std::string& vehicle_name, Units from, Units to) {
    UnitsChange change;
    change.from = from;
    change.to = to;
    const UnitsInfo& old_info = units_info(from);
    const UnitsInfo& new_info = units_info(to);
    const std::optional<double> volume_by = volume_factor(from, to);
    // Without a volume factor nothing is opened, and the plan goes back with no book bytes at all.
    if (!volume_by) {
        change.refusal = std::string(old_info.volume) + " CANNOT BE CONVERTED INTO " + new_info.volume;
        return change;
    }
    const double distance_by = distance_factor(from, to);
    auto refuse = [&](const std::string& why) {
        // Only the first reason is kept. The scan goes on after it, so a refused plan may still
        // carry book bytes, which must not be written.
        if (!change.refusal) change.refusal = why;
    };

    RecordFile fuel;
    if (open_fuel_log(fuel, fuel_log_name(drive, vehicle_name))) {
        const long count = fuel_record_count(fuel);
        MpgStretch stretch;
        change.fuel_bytes = rewritten(fuel, count, [&](long k) {
            FuelRecord r = read_fuel_record(fuel, k);
            // Rounded before the check, so that the value tested is the one stored: 100000.0 miles
            // become 160934.4 km.
            const double odometer = rounded(r.odometer_value() * distance_by, 1);
            if (odometer > 999999.9)
                refuse("ODOMETER " + tenths(r.odometer_value()) + " " + old_info.distance + " WOULD BE " +
                       tenths(odometer) + " " + new_info.distance);
            r.odometer = shaped("%08.1f", odometer) + " ";
            set_field(fuel, fuel_field::odometer, r.odometer);
            // Record 1 gives only the starting odometer, already converted, from which the first
            // stretch is measured; its other fields keep their bytes.
            if (k == 1) {
                stretch.base_odometer = odometer;
                return;
            }
            const double volume = rounded(r.gallons_value() * *volume_by, 1);
            // Fuel can fail at both ends: too large for three digits, or a small fill that would
            // vanish, as 0.1 litre is about 0.03 gallon and rounds to 0.0. A stored zero stays
            // zero and passes.
            if (volume > 999.9 || (r.gallons_value() > 0 && volume < 0.1))
                refuse("FILL-UP " + std::to_string(k) + ": " + tenths(r.gallons_value()) + " " +
                       old_info.volume + " WOULD BE " + tenths(volume) + " " + new_info.volume);
            r.gallons = shaped("%05.1f", volume) + "   ";
            set_field(fuel, fuel_field::gallons, r.gallons);
            // The economy is worked out from r, so its odometer and fuel must already be in the
            // new unit; the stretch takes in this record only afterwards.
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
            // This field keeps whole units: 12345 miles are 19867.35 km, stored as "019867 ".
            const double odometer = std::round(r.odometer_value() * distance_by);
            if (odometer > 999999)
                refuse("MAINTENANCE RECORD " + std::to_string(k) + ": ODOMETER " + shaped("%.0f", odometer) + " " +
                       new_info.distance + " IS PAST 999999");
            set_field(maint, maint_field::odometer, shaped("%06.0f", odometer) + " ");
            ++change.maint_records;
        });
        close_file(maint);
    }

    // A distance of the other books: 0 (or blanks) means none and keeps its bytes, as do the
    // placeholders and the deleted records, which nothing shows or counts.
    auto convert_fields = [&](RecordFile& book, const char* what, long k, std::initializer_list<DistanceField> fields) {
        bool changed = false;
        for (const DistanceField& field : fields) {
            const double value = text_to_number(field_text(book, field.at));
            // Written as a negation so that a value that is not a number is skipped too, along
            // with zero and negatives.
            if (!(value > 0)) continue;
            std::optional<std::string> text = converted_distance(value, distance_by, field);
            // The limit is tested after rounding: in a five-digit field 62136 miles become 99998
            // km and fit, while 62137 miles are 99999.8 km, round to 100000 and are refused.
            if (!text) {
                const char* shape = field.tenths ? "%.1f" : "%.0f";
                refuse(std::string(what) + " " + std::to_string(k) + ": " + shaped(shape, value) + " " +
                       old_info.distance + " WOULD BE " + shaped(shape, value * distance_by) + " " + new_info.distance);
                continue;
            }
            set_field(book, field.at, *text);
            changed = true;
        }
        return changed;
    };
    // The book's bytes as they become, and how many of its records change; nothing when
    // the book is missing or no record of it changes.
    auto convert_book = [&](RecordFile& book, long count, std::string& bytes, long& records, auto change_record) {
        long changed = 0;
        bytes = rewritten(book, count, [&](long k) {
            if (change_record(k)) ++changed;
        });
        close_file(book);
        records = changed;
        if (changed == 0) bytes.clear();
    };
    // When only the volume unit differs, these books have nothing to convert; their bytes stay
    // empty and applying passes over them.
    if (distance_by != 1) {
        RecordFile travel;
        if (open_travel_log(travel, travel_log_name(drive, vehicle_name)))
            convert_book(travel, travel_record_count(travel), change.travel_bytes, change.travel_records, [&](long k) {
                // The order matters: the read fills the buffer that convert_fields changes, and a
                // record that is not live stops there with its bytes untouched.
                return read_travel_record(travel, k).live() &&
                       convert_fields(travel, "TRIP", k, {{travel_field::start, 6, true}, {travel_field::end, 6, true}});
            });
        RecordFile schedule;
        if (open_service_book(schedule, service_book_name(drive, vehicle_name)))
            convert_book(schedule, book_record_count(schedule), change.schedule_bytes, change.schedule_records, [&](long k) {
                return read_service_line(schedule, k).live() &&
                       convert_fields(schedule, "SERVICE", k, {{service_field::miles, 5, false}});
            });
        RecordFile reminders;
        if (open_service_book(reminders, reminder_book_name(drive, vehicle_name)))
            convert_book(reminders, book_record_count(reminders), change.reminder_bytes, change.reminder_records,
                         [&](long k) {
                             return read_reminder(reminders, k).live() &&
                                    convert_fields(reminders, "REMINDER", k,
                                                   {{reminder_field::due_odometer, 6, false},
                                                    {reminder_field::set_odometer, 6, false}});
                         });
        auto convert_cards = [&](const CardLayout& layout, int field, const char* what, std::string& bytes,
                                 long& records) {
            RecordFile cards;
            // Any result but opened leaves this book's bytes empty and its count at 0.
            if (open_card_book(cards, card_book_name(drive, vehicle_name, layout), layout) != CardBookOpen::opened) return;
            // The field's place and digit count come from the card's own layout, so one routine
            // serves both kinds of card.
            const CardFieldLayout& odometer = layout.fields[static_cast<size_t>(field)];
            convert_book(cards, card_record_count(cards), bytes, records, [&](long k) {
                return read_card(cards, layout, k).live() &&
                       convert_fields(cards, what, k, {{odometer.at, odometer.integer_digits, false}});
            });
        };
        convert_cards(tire_layout(), tire::odometer, "TIRE RECORD", change.tire_bytes, change.tire_records);
        convert_cards(identification_layout(), ident::purchase_odometer, "IDENTIFICATION CARD", change.card_bytes,
                      change.card_records);
    }
    return change;
}

// All books share one journal, and the commit comes after the last book and the new units. An
// exception on the way leaves the journal uncommitted.
void apply_units_change(const UnitsChange& change, char drive, const std::string& vehicle_name) {
    Journal journal(directory_of_path(resolve_dos_name(std::string(1, drive) + ":TML.CTL")));
    write_log(journal, fuel_log_name(drive, vehicle_name), change.fuel_bytes);
    write_log(journal, maint_log_name(drive, vehicle_name), change.maint_bytes);
    write_log(journal, travel_log_name(drive, vehicle_name), change.travel_bytes);
    // The schedule and the reminders pass their own record length, as the cards do below; a wrong
    // one would split the bytes at the wrong places.
    write_log(journal, service_book_name(drive, vehicle_name), change.schedule_bytes, service_record_length);
    write_log(journal, reminder_book_name(drive, vehicle_name), change.reminder_bytes, service_record_length);
    write_log(journal, card_book_name(drive, vehicle_name, tire_layout()), change.tire_bytes,
              tire_layout().record_length);
    write_log(journal, card_book_name(drive, vehicle_name, identification_layout()), change.card_bytes,
              identification_layout().record_length);
    set_vehicle_units(drive, vehicle_name, change.to);
    journal.commit();
}
