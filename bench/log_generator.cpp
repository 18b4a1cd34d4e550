/*
 * Builds a complete home for the benchmarks, with the same log contents for the same record
 * counts. make_bench_home sets up the control file and the selected vehicle, then the small side
 * files, the two books and the three logs, and last the digest, which needs the finished logs. The
 * log functions share one pattern: a loop draws values from Lcg, lays them as fixed-width text
 * into one record with put and printed, and hands it to a LogWriter. LogWriter gathers records in
 * memory, and its finish must be called to get the last of them into the file.
 */
#include "log_generator.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "files/control_files.h"
#include "files/fuel_log_file.h"
#include "files/log_digest.h"
#include "launcher.h"
#include "files/maint_log_file.h"
#include "core/numbers.h"
#include "program/program.h"
#include "files/record_file.h"
#include "files/service_book_file.h"
#include "files/travel_log_file.h"
#include "files/suite_lock.h"

namespace {

constexpr long first_day = 0;           // 01-01-80
constexpr long last_day = 36524;        // 12-31-79 of the next century
// At this spacing the range to last_day holds 36524 / 4 = 9131 steps, so logs of more than 9132
// records have their dates drawn closer together.
constexpr long days_apart = 4;

// A small fixed-seed generator, so that every run writes the same logs.
struct Lcg {
    // Each log function starts its own generator from this seed, so a log depends on its record
    // count alone and not on which logs were written before it.
    std::uint64_t state = 0x2545F4914F6CDD1DULL;
    double next() {  // 0 <= x < 1
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        // The shift keeps the upper 53 bits, as many as a double holds exactly, and the divisor is
        // 2^53, so the result cannot round up to 1.
        return static_cast<double>(state >> 11) / 9007199254740992.0;
    }
};

// Fits the text to the field before replacing: longer text is cut without notice and shorter text
// gets blanks on the right. The replaced and the new part are thus equally long, and the record
// keeps its length and its other fields their places.
void put(std::string& record, FieldSlice field, std::string_view text) {
    std::string cut(text.substr(0, static_cast<size_t>(field.width)));
    cut.resize(static_cast<size_t>(field.width), ' ');
    record.replace(static_cast<size_t>(field.offset), cut.size(), cut);
}

std::string printed(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// The record-number field: the 2-byte integer of the position (its low 16 bits beyond
// 32,767) and blanks.
std::string number_bytes(long k, int width) {
    std::string text(2, '\0');
    // Low byte first: 300 is 0x012C and gives the bytes 2C 01.
    text[0] = static_cast<char>(k & 0xFF);
    text[1] = static_cast<char>((k >> 8) & 0xFF);
    text.resize(static_cast<size_t>(width), ' ');
    return text;
}

// Day number (0 = 1980-01-01) to MM-DD-YY, by the civil calendar.
std::string date_of_day(long day) {
    // Days from 1970-01-01 to 1980-01-01 are 3652; the rest is the usual conversion.
    long z = day + 3652 + 719468;
    // Years are counted from March 1 here, so that a leap day comes last in its year, and an era
    // is 400 years of 146097 days. The division cuts towards zero, so z must not be negative. Day
    // 0 gives z = 723120, era 4, doe 138732, yoe 379 and doy 306.
    long era = z / 146097;
    long doe = z - era * 146097;
    long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    long y = yoe + era * 400;
    long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months count from March as 0, so January and February are 10 and 11. For day 0, doy 306
    // gives mp 10, d 1 and m 1.
    long mp = (5 * doy + 2) / 153;
    long d = doy - (153 * mp + 2) / 5 + 1;
    long m = mp < 10 ? mp + 3 : mp - 9;
    // January and February belong to the March year begun in the calendar year before: day 0 has y
    // = 1979 up to here and becomes 01-01-80.
    if (m <= 2) ++y;
    char text[64];
    std::snprintf(text, sizeof text, "%02ld-%02ld-%02ld", m, d, y % 100);
    return text;
}

// Writes the bytes to a new file at path in large blocks.
class LogWriter {
public:
    explicit LogWriter(const std::string& path) : path_(path) {
        fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd_ < 0) throw std::runtime_error("cannot write " + path + ": " + std::strerror(errno));
    }
    // Closes the file when an exception skips finish. It does not flush, so records still pending
    // are dropped then.
    ~LogWriter() {
        if (fd_ >= 0) ::close(fd_);
    }
    void add(const std::string& record) {
        pending_ += record;
        // Tested after the append, so a record is never split between two flushes and the buffer
        // may run past 1 MiB by part of a record.
        if (pending_.size() >= (1 << 20)) flush();
    }
    // Must be the last call. Errors that show only at fsync or close are thrown here, which the
    // destructor could not do.
    void finish() {
        flush();
        if (::fsync(fd_) != 0 || ::close(fd_) != 0)
            throw std::runtime_error("cannot write " + path_ + ": " + std::strerror(errno));
        // Tells the destructor that nothing is left to close; the same descriptor number may by
        // then belong to another file.
        fd_ = -1;
    }

private:
    void flush() {
        size_t done = 0;
        while (done < pending_.size()) {
            // write may take only part of the bytes, so the loop goes on from done. An interrupted
            // call is repeated, and any other result that makes no progress is an error.
            ssize_t n = ::write(fd_, pending_.data() + done, pending_.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) throw std::runtime_error("cannot write " + path_ + ": " + std::strerror(errno));
            done += static_cast<size_t>(n);
        }
        pending_.clear();
    }
    std::string path_;
    int fd_ = -1;
    std::string pending_;
};

// Indexed by k % 8, so the list and that divisor must change together; the empty entries give
// records without a comment.
const char* const fuel_comments[] = {"", "HIGHWAY", "TOWN", "TRIP TO COAST", "", "TOWING TRAILER",
                                     "WINTER BLEND", ""};
const char* const maint_descriptions[] = {
    "OIL AND FILTER",  "TIRE ROTATION", "WIPER BLADES",     "REGISTRATION FEE",
    "LOAN PAYMENT",    "BRAKE PADS",    "CAR WASH",         "BATTERY",
    "AIR FILTER",      "INSURANCE",     "FLOOR MATS",       "ALIGNMENT"};

}  // namespace

std::string bench_record_date(long k, long n) {
    // For n = 1000 the spread is 4 * 999 = 3996 days. For n = 100,000 it is held at 36524, so
    // records 1 to 3 share day 0, record 4 falls on day 1 and the last one on 12-31-79.
    long spread = std::min(days_apart * std::max(1L, n - 1), last_day - first_day);
    // A single record would divide by zero, so it takes the first day. Multiplying before dividing
    // spreads the rounding over the log and puts record n exactly at the end of the spread.
    long day = n <= 1 ? first_day : first_day + (k - 1) * spread / (n - 1);
    return date_of_day(day);
}

void write_bench_fuel_log(const std::string& path, long records) {
    if (records < 1) throw std::invalid_argument("a fuel log holds at least its beginning record");
    LogWriter out(path);
    Lcg random;
    // Odometers in tenths of a mile, kept below 999999.9 however long the log.
    long begin = 10000;
    // The 1.2 is the largest factor a step gets below (0.8 + 0.4). For 100,000 records the step is
    // about 75 tenths, or 6 to 9 miles a fill; for 1000 records the cap of 350 miles applies.
    double step = std::min(3500.0, 9'000'000.0 / (1.2 * static_cast<double>(std::max(1L, records - 1))));
    long odometer = begin;

    // The beginning record as the vehicle manager writes it: number, odometer, "Y".
    std::string record(log_record_length, '\0');
    put(record, fuel_field::record_number, number_bytes(1, fuel_field::record_number.width));
    put(record, fuel_field::odometer, printed("%08.1f", odometer / 10.0));
    // The beginning record counts as a full fill, from which the first MPG is measured.
    record[fuel_field::fill.offset] = 'Y';
    out.add(record);

    double base_odometer = odometer / 10.0;  // the last full fill
    double gallons_since = 0;
    for (long k = 2; k <= records; ++k) {
        // At least a tenth of a mile, so that the odometer rises with every record even where the
        // step is tiny.
        long miles = std::max(1L, static_cast<long>(step * (0.8 + 0.4 * random.next())));
        odometer += miles;
        double true_mpg = 18 + 14 * random.next();
        // Tenths of miles over MPG give tenths of gallons: 3500 at 25 MPG is 140, written 014.0.
        // The upper limit of 999.9 keeps the text to five characters, and the lower one keeps the
        // MPG divisor above zero.
        long gallons = std::clamp(static_cast<long>(miles / true_mpg + 0.5), 1L, 9999L);  // tenths
        double price = 1.10 + 2.90 * static_cast<double>(k) / static_cast<double>(records);
        long cost = std::clamp(static_cast<long>(gallons / 10.0 * price * 100 + 0.5), 1L, 99999L);  // cents
        // The partial fill is tested first, so record 66, which meets both conditions, gets N. A
        // small y counts as a full fill in the MPG step below.
        char fill = k % 7 == 3 ? 'N' : (k % 11 == 0 ? 'y' : 'Y');

        // Clears the whole record, so that nothing of the previous fill stays in bytes that no
        // field below covers.
        record.assign(log_record_length, '\0');
        put(record, fuel_field::status, " ");
        put(record, fuel_field::record_number, number_bytes(k, fuel_field::record_number.width));
        put(record, fuel_field::date, bench_record_date(k, records));
        put(record, fuel_field::odometer, printed("%08.1f", odometer / 10.0));
        put(record, fuel_field::gallons, printed("%05.1f", gallons / 10.0));
        record[fuel_field::fill.offset] = fill;
        put(record, fuel_field::cost, printed("%06.2f", cost / 100.0));
        record[fuel_field::paid.offset] = k % 10 == 0 ? ' ' : "ABCDEF"[k % 6];
        put(record, fuel_field::comments, fuel_comments[k % 8]);

        // The MPG as the fuel-log program stores it: from the texts just written.
        double odometer_value = text_to_number(record.substr(fuel_field::odometer.offset, fuel_field::odometer.width));
        // Added before the fill is tested, because the gallons of the full fill that ends a
        // stretch belong to that stretch.
        gallons_since += text_to_number(record.substr(fuel_field::gallons.offset, fuel_field::gallons.width));
        if (fill == 'N') {
            // A partial fill leaves the base odometer and the gallons standing for the next full
            // fill. After a full fill at 1000.0, a partial one of 8.0 gallons and a full one of
            // 6.0 at 1350.0 give 350 / 14 = 25 MPG.
            put(record, fuel_field::mpg, double_zero_bytes());
        } else {
            put(record, fuel_field::mpg, mpg_text((odometer_value - base_odometer) / gallons_since));
            base_odometer = odometer_value;
            gallons_since = 0;
        }
        out.add(record);
    }
    out.finish();
}

void write_bench_maint_log(const std::string& path, long records) {
    if (records < 1) throw std::invalid_argument("a maintenance log holds at least one record");
    LogWriter out(path);
    Lcg random;
    // Whole miles here, not tenths. For 10,000 records the step is 82.5, so records lie about 66
    // to 99 miles apart.
    double step = std::min(1500.0, 990'000.0 / (1.2 * static_cast<double>(records)));
    long odometer = 1000;
    for (long n = 1; n <= records; ++n) {
        odometer += std::max(1L, static_cast<long>(step * (0.8 + 0.4 * random.next())));
        long cost = static_cast<long>(500 + 60000 * random.next());  // cents
        long tax = cost * 6 / 100;
        bool deleted = n % 41 == 0;

        std::string record(log_record_length, '\0');
        record[maint_field::status.offset] = deleted ? 'D' : ' ';
        // Deletion goes first: record 1189, a multiple of both 29 and 41, is marked deleted and
        // not hidden.
        record[maint_field::hidden.offset] = !deleted && n % 29 == 0 ? 'Y' : ' ';
        put(record, maint_field::record_number, number_bytes(n, maint_field::record_number.width));
        put(record, maint_field::date, bench_record_date(n, records));
        put(record, maint_field::odometer, printed("%06.0f", static_cast<double>(odometer)));
        put(record, maint_field::description, maint_descriptions[n % 12]);
        put(record, maint_field::cost, printed("%08.2f", cost / 100.0));
        put(record, maint_field::tax, printed("%06.2f", std::min(tax, 99999L) / 100.0));
        // Worked out from the two texts just stored, so that the total agrees with the rounded
        // amounts in the record.
        put(record, maint_field::total,
            total_text(record.substr(maint_field::cost.offset, maint_field::cost.width),
                       record.substr(maint_field::tax.offset, maint_field::tax.width)));
        std::string codes;
        // Record 12 gets "AK*", record 13 "bL " and record 6 "AM#". The second letter runs through
        // G to N, the same codes that write_bench_books gives its services.
        codes += n % 13 == 0 ? "abcdef"[n % 6] : "ABCDEF"[n % 6];
        codes += "GHIJKLMN"[n % 8];
        codes += n % 12 == 0 ? '*' : (n % 12 == 6 ? '#' : ' ');
        put(record, maint_field::codes, codes);
        out.add(record);
    }
    out.finish();
}

void write_bench_travel_log(const std::string& path, long records) {
    if (records < 1) throw std::invalid_argument("a travel log holds at least one record");
    LogWriter out(path);
    Lcg random;
    // Trips of some miles each with a gap between, in tenths, kept below 999999.9.
    double step = std::min(2000.0, 9'000'000.0 / (1.5 * static_cast<double>(records)));
    long odometer = 10000;
    const char* const destinations[] = {"DEPOT", "HARBOUR ROAD", "COUNTY HALL", "NORTH QUARRY", "CLINIC"};
    const char* const purposes[] = {"DELIVERY", "COLLECTION", "MEETING", "APPOINTMENT", ""};
    for (long n = 1; n <= records; ++n) {
        // The gap may come out as zero, and the trip then starts at the reading where the last one
        // ended.
        long start = odometer + static_cast<long>(step * 0.2 * random.next());
        long end = start + std::max(1L, static_cast<long>(step * (0.5 + 0.6 * random.next())));
        odometer = end;
        std::string record(log_record_length, '\0');
        record[travel_field::status.offset] = n % 43 == 0 ? 'D' : ' ';
        put(record, travel_field::record_number, number_bytes(n, travel_field::record_number.width));
        put(record, travel_field::date, bench_record_date(n, records));
        put(record, travel_field::start, printed("%08.1f", start / 10.0));
        put(record, travel_field::end, printed("%08.1f", end / 10.0));
        record[travel_field::code.offset] = "ABCD"[n % 4];
        put(record, travel_field::destination, destinations[n % 5]);
        put(record, travel_field::purpose, purposes[n % 5]);
        put(record, travel_field::tolls, printed("%06.2f", static_cast<double>(n % 9)));
        out.add(record);
    }
    out.finish();
}

namespace {

// Record 1 of a file only the vehicle manager writes: a "1" and the record number.
void write_side_record(const std::string& name, int record_length, FieldSlice one, FieldSlice number) {
    RecordFile file;
    open_record_file(file, name, record_length);
    set_field(file, one, "1");
    set_field(file, number, log_number_field(1, number.width));
    write_record(file, 1);
    close_file(file);
}

// Eight services, one per maintenance code, and four reminders, two of them due at an
// odometer (so that the due count reads the logs through).
void write_bench_books(char drive, const std::string& vehicle) {
    struct Service {
        char code;
        const char* text;
        int miles, months;
    };
    const Service services[] = {{'G', "OIL AND FILTER", 5000, 6},  {'H', "ROTATE TIRES", 7500, 0},
                                {'I', "WIPER BLADES", 0, 12},      {'J', "REGISTRATION", 0, 12},
                                {'K', "TIMING BELT", 60000, 60},   {'L', "BRAKE FLUID", 30000, 24},
                                {'M', "COOLANT", 50000, 36},       {'N', "INSPECTION", 12000, 12}};
    RecordFile book;
    open_record_file(book, service_book_name(drive, vehicle), service_record_length);
    for (const Service& s : services) {
        ServiceLine line;
        line.code = s.code;
        line.text = s.text;
        // Zero in the table means no interval of this kind and is stored as blanks, not as a
        // number.
        line.miles = s.miles ? typed_number_text(s.miles, 5) : std::string(6, ' ');
        line.months = s.months ? typed_number_text(s.months, 2) : std::string(3, ' ');
        write_service_line(book, new_book_record_number(book), line);
    }
    close_file(book);
    struct Due {
        const char* text;
        const char* date;
        int due_odometer, set_odometer;
        bool done;
    };
    // The four cover the cases of a date alone, an odometer alone, both together, and one already
    // done.
    const Due reminders[] = {{"RENEW PARKING PERMIT", "06-20-79", 0, 0, false},
                             {"CHECK SPARE TYRE", "        ", 999000, 990000, false},
                             {"REPLACE BATTERY", "01-01-75", 999500, 980000, false},
                             {"FIT WINTER TYRES", "11-01-70", 0, 0, true}};
    open_record_file(book, reminder_book_name(drive, vehicle), service_record_length);
    for (const Due& d : reminders) {
        Reminder reminder;
        reminder.text = d.text;
        reminder.due_date = d.date;
        reminder.due_odometer = d.due_odometer ? typed_number_text(d.due_odometer, 6) : std::string(7, ' ');
        reminder.set_odometer = typed_number_text(d.set_odometer, 6);
        reminder.done = d.done ? 'Y' : ' ';
        reminder.done_date = d.done ? "11-02-70" : "        ";
        write_reminder(book, new_book_record_number(book), reminder);
    }
    close_file(book);
}

}  // namespace

void make_bench_home(const std::string& dir, const BenchLogs& logs) {
    if (!valid_vehicle_name(logs.vehicle)) throw std::invalid_argument("not a vehicle name: " + logs.vehicle);
    std::filesystem::path previous = std::filesystem::current_path();
    // Its destructor runs on a normal return and on an exception alike. The error_code form of
    // current_path is used because a destructor must not throw.
    struct BackToPrevious {
        std::filesystem::path dir;
        ~BackToPrevious() {
            std::error_code ec;
            std::filesystem::current_path(dir, ec);
        }
    } back{previous};

    prepare_home(dir);
    // Lives until the function ends. As it is declared after back, it is destroyed first, and the
    // old directory is restored after that.
    Home made(read_suite_config());
    char drive = read_data_drive();
    RecordFile control;
    open_control_file(control, drive);

    CompanyRecord company;
    // As the first start leaves it: record 2 is never a vehicle's slot.
    company.status = 'D';
    company.name = "TARNWICK HAULAGE";
    write_company_record(control, company);

    // Read first and then changed, so that fields not set below keep what the slot held.
    ControlRecord vehicle = read_control_record(control, first_slot);
    vehicle.status = ' ';
    vehicle.name = logs.vehicle;
    const char* paid[6] = {"CASH", "CHECK", "FUEL CARD", "VISA", "ACCOUNT", "OTHER"};
    const char* maint[8] = {"SERVICE", "REPAIR", "TIRES", "ACCESSORIES", "LICENSE", "INSURANCE",
                            "LOAN", "MISC"};
    const char* travel[4] = {"BUSINESS", "PERSONAL", "MEDICAL", "CHARITY"};
    // Six, eight and four names, as many as the code letters the log functions draw from: A to F,
    // G to N, and A to D for travel.
    for (int i = 0; i < 6; ++i) vehicle.paid[i] = paid[i];
    for (int i = 0; i < 8; ++i) vehicle.maint[i] = maint[i];
    for (int i = 0; i < 4; ++i) vehicle.travel[i] = travel[i];
    write_control_record(control, first_slot, vehicle);
    select_vehicle(control, first_slot);
    close_file(control);

    // The vehicle's other files as the vehicle manager makes them, then its schedule and
    // reminders, so that the home passes tml check and the menu counts what is due.
    write_side_record(log_file_name(drive, logs.vehicle, ".TIR"), 256, {0, 1}, {1, 3});
    write_side_record(log_file_name(drive, logs.vehicle, ".INS"), 1408, {0, 1}, {1, 3});
    write_side_record(log_file_name(drive, logs.vehicle, ".LON"), 1408, {0, 1}, {1, 3});
    write_side_record(log_file_name(drive, logs.vehicle, ".IDR"), 1280, {0, 1}, {1, 3});
    // Both books get their first record here, which must come before write_bench_books adds lines
    // to them.
    write_side_record(service_book_name(drive, logs.vehicle), service_record_length, service_field::status,
                      service_field::record_number);
    write_side_record(reminder_book_name(drive, logs.vehicle), service_record_length, reminder_field::status,
                      reminder_field::record_number);
    write_bench_books(drive, logs.vehicle);
    release_suite_lock();

    // LogWriter opens its path directly with the system call, so the DOS-style name has to be
    // resolved to a real path first.
    write_bench_fuel_log(resolve_dos_name(fuel_log_name(drive, logs.vehicle)), logs.fuel_records);
    write_bench_maint_log(resolve_dos_name(maint_log_name(drive, logs.vehicle)), logs.maint_records);
    write_bench_travel_log(resolve_dos_name(travel_log_name(drive, logs.vehicle)), logs.travel_records);
    // As every writer of a log leaves it: the digest the due list reads beside the logs.
    if (!write_log_digest(drive, logs.vehicle)) throw std::runtime_error("the logs' digest could not be written");
}
