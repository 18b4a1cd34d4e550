#include "exchange/home_check.h"

#include <cmath>
#include <filesystem>
#include <map>
#include <set>

#include "core/dates.h"
#include "core/numbers.h"
#include "exchange/book_import.h"
#include "exchange/log_csv.h"
#include "exchange/record_checks.h"
#include "exchange/text_code.h"
#include "files/log_digest.h"
#include "files/travel_log_file.h"
#include "files/books.h"
#include "files/control_files.h"
#include "files/fuel_log_file.h"
#include "files/vehicle_units.h"
#include "files/home.h"
#include "files/journal.h"
#include "files/maint_log_file.h"
#include "ledger/fuel_mpg.h"

namespace {

std::string in_quotes(std::string_view field) { return field_in_quotes(field); }

// A stored number as shown in a finding: without the blanks around it.
std::string bare(std::string_view field) {
    std::string text = plain_text(field);
    size_t first = text.find_first_not_of(' ');
    return first == std::string::npos ? "" : text.substr(first);
}

// An empty field counts as all zero too.
bool all_zero(std::string_view field) { return field.find_first_not_of('\0') == std::string_view::npos; }

// Brings the text to exactly the width, so a longer text is cut as well as a shorter one filled.
std::string padded(std::string text, size_t width) {
    text.resize(width, ' ');
    return text;
}

class Checker {
public:
    Checker(RecordFile& control, char drive) : control_(control), drive_(drive) {}

    void found(const std::string& file, long record, const std::string& what, bool mendable = false) {
        result.findings.push_back({file, record, what, mendable});
    }

    std::string dos(const std::string& file) const { return std::string(1, drive_) + ":" + file; }

    bool exists(const std::string& file) const {
        // With the error code the test does not throw; a path that cannot be examined counts as
        // not there.
        std::error_code ec;
        return std::filesystem::exists(resolve_dos_name(dos(file)), ec);
    }

    void check_drive_file() {
        RecordFile file;
        // A drive file that does not open is passed over without a finding.
        if (!open_existing_record_file(file, "TDRIVE.CTL", 128)) return;
        long length = file_length(file);
        if (length != 128) found("TDRIVE.CTL", 0, "length " + std::to_string(length) + " bytes, not one record of 128");
        close_file(file);
    }

    // The control file's records 1-23; the active slots' vehicles.
    std::vector<std::string> check_control() {
        const std::string name = "TML.CTL";
        // The division drops a broken last record. 5,700 bytes are 22 whole records and 68 bytes
        // over: both findings are made, and the mend starts at record 23, where the leftover bytes
        // lie.
        long length = file_length(control_);
        long records = length / control_record_length;
        if (length % control_record_length != 0)
            found(name, 0, "length " + std::to_string(length) + " bytes is not a whole number of 256-byte records");
        if (records < last_slot) {
            found(name, 0,
                  "holds " + std::to_string(records) + " of its 23 records: records " + std::to_string(records + 1) +
                      "-23 are missing",
                  true);
            result.mends.push_back(first_state_records(records));
        }
        std::vector<std::string> active;
        std::set<std::string> seen;
        // Only whole records that are present are read, and records beyond the last slot are not
        // looked at.
        for (long n = 1; n <= std::min<long>(records, last_slot); ++n) {
            read_record(control_, n);
            const std::string& b = control_.buffer;
            // A record begins with its own number in two bytes and a blank; the number must equal
            // the position it is read from.
            int number = bytes_to_int16(b.substr(0, 2));
            if (number != n || b[2] != ' ')
                found(name, n, "record number " + std::to_string(number) + " in record " + std::to_string(n));
            char status = b[3];
            // Records before the first slot describe no vehicle, so their status must be "D" and
            // nothing more of them is read.
            if (n < first_slot) {
                if (status != 'D') found(name, n, "status " + in_quotes(std::string(1, status)) + ", not \"D\"");
                continue;
            }
            if (status == 'D') continue;
            if (status != ' ') {
                found(name, n, "slot status " + in_quotes(std::string(1, status)) + " is neither active nor free");
                continue;
            }
            ControlRecord slot = read_control_record(control_, static_cast<int>(n));
            std::string vehicle = current_vehicle_name(slot);
            if (vehicle.empty()) {
                found(name, n, "active slot with the name " + in_quotes(slot.name) + ", not a vehicle name");
                continue;
            }
            // The repeated name is reported but not added, so the vehicle's files are checked once
            // and their findings do not appear twice.
            if (!seen.insert(vehicle).second) found(name, n, "a second active slot named " + vehicle);
            else active.push_back(vehicle);
        }
        return active;
    }

    // Builds one mend for all missing records: with 20 present it starts at record 21 and holds
    // three records, 768 bytes, end to end.
    Mend first_state_records(long have) {
        Mend mend;
        mend.file = "TML.CTL";
        mend.record = have + 1;
        mend.record_length = control_record_length;
        mend.what = "records " + std::to_string(have + 1) + "-23 written in their first state (free slots)";
        for (long n = have + 1; n <= last_slot; ++n) {
            // The layout of a first-state record: its number, "D", blank name, texts and
            // request, zero bytes elsewhere.
            std::string record(control_record_length, '\0');
            std::string number = int16_to_bytes(static_cast<int>(n)) + " ";
            record.replace(0, 3, number);
            record[3] = 'D';
            // Record 2 has a layout of its own: 40 blanks from offset 5 and zero bytes after them.
            if (n == 2) {
                record.replace(5, 40, std::string(40, ' '));
            } else {
                // The sum is 242, so the blanks fill offsets 5 to 246 and the two written next
                // fill 247 and 248. Each replacement is as long as what it replaces, which keeps
                // the record at its full length.
                record.replace(5, 8 + 6 * 15 + 8 * 13 + 4 * 10, std::string(8 + 6 * 15 + 8 * 13 + 4 * 10, ' '));
                record.replace(247, 2, "  ");
            }
            mend.bytes += record;
        }
        return mend;
    }

    void check_vehicle(const std::string& vehicle) {
        for (const Book& book : vehicle_books) {
            std::string file = vehicle + std::string(book.extension);
            if (exists(file)) continue;
            bool placeholder = book.first == FirstRecord::placeholder;
            found(file, 0, std::string("missing") + (placeholder ? ": a new one with its placeholder record" : ""),
                  placeholder);
            if (placeholder) result.mends.push_back(placeholder_mend(file, "created with its placeholder record"));
        }
        const std::string gas = vehicle + extension_of(BookKind::fuel);
        const std::string mnt = vehicle + extension_of(BookKind::maintenance);
        // What the three logs say, taken as they are read through for their own checks, is
        // held against the digest of them.
        DigestWitness witness;
        for (const Book& book : vehicle_books) {
            std::string file = vehicle + std::string(book.extension);
            if (book.kind != BookKind::fuel && book.kind != BookKind::maintenance && exists(file)) {
                check_book_length(file, book.record_length);
                check_book_records(file, *tml_book_of_extension(book.extension),
                                   book.kind == BookKind::travel ? &witness : nullptr);
            }
        }
        if (exists(gas)) check_fuel_log(gas, vehicle_units(drive_, vehicle), witness);
        if (exists(mnt)) check_maint_log(mnt, witness);
        if (witness.state(drive_, vehicle) == DigestState::wrong) {
            found(vehicle + ".HST", 0, "the digest of the logs says other than they do: it is made again from them",
                  true);
            result.wrong_digests.push_back(vehicle);
        }
    }

    // Serves both a missing maintenance log and an empty one: "1", a blank, the record number 1
    // and zero bytes to the end, to be written as record 1.
    Mend placeholder_mend(const std::string& file, const std::string& what) {
        std::string record(log_record_length, '\0');
        record[0] = '1';
        record[1] = ' ';
        record.replace(2, 4, log_number_field(1, 4));
        return {file, 1, log_record_length, record, what};
    }

    // Every record of a book other than the two logs: its number at its position, the
    // placeholder only as the only record, and the fields its screens would write.
    void check_book_records(const std::string& file, const TmlBook& book, DigestWitness* trips = nullptr) {
        RecordFile records;
        if (!open_existing_record_file(records, dos(file), book.record_length)) return;
        const long count = std::min<long>(file_length(records) / book.record_length, max_log_records);
        FieldSlice number{};
        for (const TmlColumn& column : book.columns)
            if (column.kind == TmlCellKind::number) number = column.at;
        ScanReads scan(records);
        for (long n = 1; n <= count; ++n) {
            read_record(records, n);
            const std::string& bytes = records.buffer;
            // A book of one record never written (zero bytes, as reading past the end
            // gives) holds nothing, as one of its placeholder only.
            if (count == 1 && bytes.find_first_not_of('\0') == std::string::npos) break;
            if (trips)
                trips->trip(bytes[static_cast<size_t>(travel_field::status.offset)],
                            std::string_view(bytes).substr(static_cast<size_t>(travel_field::end.offset),
                                                           static_cast<size_t>(travel_field::end.width)),
                            std::string_view(bytes).substr(static_cast<size_t>(travel_field::date.offset),
                                                           static_cast<size_t>(travel_field::date.width)));
            std::string_view field(bytes.data() + number.offset, static_cast<size_t>(number.width));
            int at = bytes_to_int16(field.substr(0, 2));
            if (at != n || field.substr(2).find_first_not_of(' ') != std::string_view::npos)
                found(file, n, "record number " + std::to_string(at) + " at position " + std::to_string(n));
            if (bytes[static_cast<size_t>(book.status.offset)] == '1' && count != 1)
                found(file, n, "a placeholder record among real records");
            for (const std::string& fault : book_record_faults(book, bytes, n)) found(file, n, fault);
        }
        close_file(records);
    }

    // A book torn by a power cut (a card written half) or cut by hand is longer or shorter
    // than its records: the programs read it only to its last whole record.
    void check_book_length(const std::string& file, int record_length) {
        RecordFile book;
        if (!open_existing_record_file(book, dos(file), record_length)) return;
        long length = file_length(book);
        if (length % record_length != 0)
            found(file, 0,
                  "length " + std::to_string(length) + " bytes: " + std::to_string(length % record_length) +
                      " bytes after the last whole record of " + std::to_string(record_length));
        close_file(book);
    }

    // Returns how many records the callers may read: a broken last record is reported and left
    // out, and the count is capped at the highest number a signed 16-bit record number can hold.
    long log_length(RecordFile& log, const std::string& file) {
        long length = file_length(log);
        if (length % log_record_length != 0)
            found(file, 0,
                  "length " + std::to_string(length) + " bytes: " + std::to_string(length % log_record_length) +
                      " bytes after the last whole record");
        long records = length / log_record_length;
        if (records > max_log_records) {
            found(file, 0, std::to_string(records) + " records: only the first 32,767 are read");
            records = max_log_records;
        }
        return records;
    }

    // The four bytes are the 16-bit number and two blanks. They lie at offset 1 in a fuel record
    // and at offset 2 in a maintenance record, so the callers cut them out.
    void check_number_field(const std::string& file, long k, const std::string& field) {
        int number = bytes_to_int16(field.substr(0, 2));
        if (number != k || field.substr(2, 2) != "  ")
            found(file, k, "record number " + std::to_string(number) + " at position " + std::to_string(k));
    }

    // Fill-up k (k >= 2) against the record before it and the stretch since the last full fill.
    void check_fill(const std::string& file, long k, const FuelRecord& r, const std::string& bytes, double odometer,
                    double before_odometer, const MpgStretch& stretch, Units units) {
        if (!(odometer > before_odometer))
            found(file, k,
                  "odometer " + plain_number(odometer, 1) + " does not rise above record " + std::to_string(k - 1) +
                      "'s " + plain_number(before_odometer, 1));
        const std::string_view stored_field = std::string_view(bytes).substr(31, 8);
        // A partial fill's field is only wrong when it reads as an MPG.
        if (!r.full_fill() && (all_zero(stored_field) || text_to_number(stored_field) == 0)) return;
        if (mpg_field_holds(stored_field, stretch, r, units)) return;
        const std::string stored(stored_field);
        std::string rule = padded(mpg_field(stretch, r, units), 8);
        std::string was = all_zero(stored) ? "none" : bare(stored);
        std::string should = all_zero(rule) ? "none" : bare(rule);
        found(file, k, "stored MPG " + was + " differs from the fuel log's rule: " + should, true);
        std::string mended = bytes;
        mended.replace(31, 8, rule);
        result.mends.push_back({file, k, log_record_length, mended, "MPG " + should + " (was " + was + ")"});
    }

    // The stored economy is held against the rule in the vehicle's own unit.
    void check_fuel_log(const std::string& file, Units units, DigestWitness& witness) {
        RecordFile log;
        if (!open_existing_record_file(log, dos(file), log_record_length)) return;
        long count = log_length(log, file);
        if (count == 0) {
            found(file, 0, "holds no record: the beginning record (the beginning odometer) is missing");
            close_file(log);
            return;
        }
        // One pass, in blocks: of the records before, only the odometer of the one just
        // before and the stretch since the last full fill are kept, so that the longest log
        // is checked in the memory of a short one.
        ScanReads scan(log, 512);
        MpgStretch stretch;
        double before_odometer = 0;
        for (long k = 1; k <= count; ++k) {
            const FuelRecord r = read_fuel_record(log, k);
            // The record's bytes as read, in the buffer until the next record is.
            const std::string& bytes = log.buffer;
            witness.fuel(k, r.odometer, r.date);
            check_number_field(file, k, bytes.substr(1, 4));
            for (const std::string& fault : fuel_record_faults(r, k)) found(file, k, fault);
            const double odometer = r.odometer_value();
            if (k == 1) {
                // An edited log may lack the beginning record's "Y": record 1 is a base anyway.
                stretch.base_odometer = odometer;
                before_odometer = odometer;
                continue;
            }
            check_fill(file, k, r, bytes, odometer, before_odometer, stretch, units);
            stretch.pass(r);
            before_odometer = odometer;
        }
        close_file(log);
    }

    void check_maint_log(const std::string& file, DigestWitness& witness) {
        RecordFile log;
        if (!open_existing_record_file(log, dos(file), log_record_length)) return;
        long count = log_length(log, file);
        if (count == 0) {
            found(file, 0, "holds no record: the placeholder record is missing", true);
            result.mends.push_back(placeholder_mend(file, "placeholder record written"));
            close_file(log);
            return;
        }
        ScanReads scan(log, 512);
        for (long n = 1; n <= count; ++n) {
            MaintRecord r = read_maint_record(log, n);
            witness.maint(n, r.status, r.odometer, r.codes, r.date);
            check_number_field(file, n, log.buffer.substr(2, 4));
            if (r.placeholder()) {
                if (n != 1 || count != 1) found(file, n, "a placeholder record among real records");
                continue;
            }
            for (const std::string& fault : maint_record_faults(r)) found(file, n, fault);
        }
        close_file(log);
    }

    HomeCheck result;

private:
    RecordFile& control_;
    char drive_;
};

}  // namespace

// The control file must come before the vehicles, since it yields the list of names; the findings
// keep this order.
HomeCheck check_home(RecordFile& control, char drive) {
    Checker checker(control, drive);
    checker.check_drive_file();
    for (const std::string& vehicle : checker.check_control()) checker.check_vehicle(vehicle);
    return checker.result;
}

void apply_mends(const std::vector<Mend>& mends, char drive) {
    if (mends.empty()) return;
    const std::string directory = directory_of_path(resolve_dos_name(std::string(1, drive) + ":TML.CTL"));
    Journal change(directory);
    // Everything is kept before the first byte is written: of each file the one stretch
    // from its first mended byte to its last, so that a log with every MPG wrong costs one
    // entry of the journal, not one (and a flush) per record.
    struct Stretch {
        std::string path;
        off_t first = 0, end = 0;
    };
    std::map<std::string, Stretch> stretches;
    std::vector<std::string> order;  // the files in the order of their first mend
    for (const Mend& mend : mends) {
        off_t first = static_cast<off_t>(mend.record - 1) * mend.record_length;
        off_t end = first + static_cast<off_t>(mend.bytes.size());
        auto [it, added] = stretches.try_emplace(mend.file, Stretch{"", first, end});
        if (added) {
            it->second.path = resolve_dos_name(std::string(1, drive) + ":" + mend.file);
            order.push_back(mend.file);
        }
        it->second.first = std::min(it->second.first, first);
        it->second.end = std::max(it->second.end, end);
    }
    for (const std::string& name : order) {
        const Stretch& stretch = stretches.at(name);
        std::error_code ec;
        if (!std::filesystem::exists(stretch.path, ec))
            change.keep_file(stretch.path);
        else
            change.keep(stretch.path, stretch.first, static_cast<size_t>(stretch.end - stretch.first));
    }
    // Each file is opened once, and flushed once when it closes; mends of consecutive
    // records go out together, up to 64 KiB at a time.
    std::map<std::string, RecordFile> files;
    RecordFile* run_file = nullptr;
    long run_first = 0;
    std::string run_bytes;
    auto flush_run = [&] {
        if (run_file && !run_bytes.empty()) write_records(*run_file, run_first, run_bytes);
        run_bytes.clear();
    };
    for (const Mend& mend : mends) {
        auto [it, added] = files.try_emplace(mend.file);
        RecordFile& file = it->second;
        if (added) open_record_file(file, std::string(1, drive) + ":" + mend.file, mend.record_length);
        const long records = static_cast<long>(mend.bytes.size() / static_cast<size_t>(mend.record_length));
        if (&file != run_file || mend.record != run_first + static_cast<long>(run_bytes.size()) / mend.record_length ||
            run_bytes.size() >= 64 * 1024) {
            flush_run();
            run_file = &file;
            run_first = mend.record;
        }
        run_bytes.append(mend.bytes, 0, static_cast<size_t>(records) * static_cast<size_t>(mend.record_length));
    }
    flush_run();
    for (auto& [name, file] : files) close_file(file);
    change.commit();
}
