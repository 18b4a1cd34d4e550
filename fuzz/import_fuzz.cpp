// Arbitrary bytes as a CSV file handed to tml import, in every format: reading and
// planning never fail other than by listing bad lines, a planned import always rises in
// odometer and numbers its records one after the other, a field of any bytes comes back
// from its tml-format cell byte for byte, and an import accepted into a vehicle's logs
// leaves a home in which tml check finds nothing wrong.
// links: tml_exchange
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "exchange/home_check.h"
#include "exchange/import.h"
#include "exchange/log_csv.h"
#include "files/books.h"
#include "files/control_files.h"
#include "fuzz_home.h"

namespace {

// A vehicle VAN in slot 4 with every book, its logs new: the beginning record at 1000.0
// miles and the placeholder.
void new_vehicle_books() {
    for (const Book& book : vehicle_books)
        if (book.kind != BookKind::fuel && book.kind != BookKind::maintenance)
            write_file("VAN" + std::string(book.extension), std::string(static_cast<size_t>(book.record_length), '\0'));
    write_file("VAN.GAS", "");
    write_file("VAN.MNT", "");
    RecordFile fuel, maint;
    open_record_file(fuel, "C:VAN.GAS", 128);
    write_beginning_record(fuel, "001000.0");
    close_file(fuel);
    open_record_file(maint, "C:VAN.MNT", 128);
    write_placeholder_record(maint);
    close_file(maint);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    make_fuzz_home();
    RecordFile control;
    open_control_file(control, 'C');
    ControlRecord van = read_control_record(control, 4);
    van.status = ' ';
    van.name = "VAN     ";
    write_control_record(control, 4, van);
    select_vehicle(control, 4);
    close_file(control);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 64 * 1024) return 0;
    const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    const unsigned mode = data[0] % 8;
    if (mode == 7) {
        // A field of these bytes, at their own width, through its cell and back.
        std::string why;
        std::optional<std::string> back = tml_field(tml_cell(bytes), bytes.size(), &why);
        check(back.has_value() && *back == bytes, "a tml cell reads back as its field");
        return 0;
    }
    ImportSettings settings;
    settings.format = static_cast<ImportFormat>(mode);  // auto and every format
    settings.units = (data[0] & 8) ? ImportUnits::metric : ImportUnits::from_file;
    settings.date_order = static_cast<DateOrder>((data[0] >> 4) % 3);
    settings.paid_texts = {"CASH", "VISA", "", "", "", ""};
    settings.maint_texts = {"OIL", "", "", "", "", "", "", ""};
    ImportedFile file = read_import_file(bytes, settings);
    for (const LineNote& note : file.problems) check(note.line >= 1 && !note.text.empty(), "a problem names its line");
    ImportPlan plan = plan_import(file, nullptr, nullptr);
    // Without logs nothing can be planned, and every row is a problem of its own.
    check(plan.fills.empty() && plan.entries.empty(), "no log, nothing planned");
    if (!file.fills.empty() || !file.entries.empty()) check(!plan.problems.empty(), "rows without a log are refused");
    for (const ImportedFill& fill : file.fills) {
        const FuelRecord r = fill.record();
        check(r.date.size() == 8 && r.odometer.size() == 9 && r.comments.size() == 18,
              "a fill-up's fields have their widths");
    }
    for (const ImportedEntry& entry : file.entries) {
        const MaintRecord r = entry.record();
        check(r.description.size() == 24 && r.codes.size() == 3, "an entry's fields have their widths");
    }
    if (file.refusal || !file.problems.empty() || (file.fills.empty() && file.entries.empty())) return 0;

    // Into a new vehicle's logs: what the checks accept, tml check then finds sound.
    new_vehicle_books();
    RecordFile fuel, maint;
    check(open_fuel_log(fuel, "C:VAN.GAS") && open_maint_log(maint, "C:VAN.MNT"), "the new logs open");
    ImportPlan into = plan_import(file, &fuel, &maint);
    if (into.problems.empty() && !into.empty()) write_import(into, &fuel, &maint);
    close_file(fuel);
    close_file(maint);
    if (!into.problems.empty() || into.empty()) return 0;
    RecordFile control;
    open_control_file(control, 'C');
    HomeCheck found = check_home(control, 'C');
    close_file(control);
    for (const Finding& f : found.findings) std::fprintf(stderr, "%s record %ld: %s\n", f.file.c_str(), f.record, f.what.c_str());
    check(found.findings.empty(), "an accepted import leaves nothing for tml check to find");
    return 0;
}
