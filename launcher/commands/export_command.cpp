// tml export KIND: a log as CSV, in the tml format (every field of every record, the
// beginning, placeholder and deleted records included) or in LubeLogger's format.
#include <algorithm>
#include <cmath>
#include <filesystem>

#include "files/books.h"
#include "core/dates.h"
#include "exchange/book_csv.h"
#include "exchange/csv.h"
#include "exchange/log_csv.h"
#include "files/card_file.h"
#include "files/fuel_log_file.h"
#include "files/maint_log_file.h"
#include "files/travel_log_file.h"
#include "files/vehicle_units.h"
#include "files/service_book_file.h"
#include "kinds.h"

namespace {

// The logs are read 64 KiB at a time (512 records of 128 bytes): a 32,767-record log in
// 64 reads.
constexpr int export_block_records = 512;

// A code text as one LubeLogger tag: LubeLogger splits its tags at blanks, so the words
// of one text are joined by "_" ("Visa card" is the tag Visa_card; tml import reads "_"
// as a blank again).
std::string code_tag(const std::string& text) {
    std::string tag = plain_text(text);
    size_t first = tag.find_first_not_of(' ');
    tag = first == std::string::npos ? "" : tag.substr(first);
    for (char& c : tag)
        if (c == ' ') c = '_';
    return tag;
}

// The factors that take the vehicle's distances and volumes into the units asked for.
struct Conversion {
    double distance = 1, volume = 1;
    bool same = true;
};

Conversion conversion_of(const ExportJob& job) {
    Conversion c;
    c.same = job.units == job.vehicle_units;
    c.distance = distance_factor(job.vehicle_units, job.units);
    std::optional<double> volume = volume_factor(job.vehicle_units, job.units);
    if (!volume)
        throw DataRefusal(job.vehicle.name + " counts its energy in kWh: its fill-ups cannot be written in " +
                          units_info(job.units).volume + "; export it with --units as its own");
    c.volume = *volume;
    return c;
}

// LubeLogger keeps odometers as whole numbers and cuts a decimal its importer meets.
std::string whole_odometer(double value) { return plain_number(std::round(value), 0); }

// The vehicle's log with the extension, opened as open does, or refused: a log asked for
// by name must be there to be exported.
void open_log(ExportJob& job, RecordFile& log, bool (*open)(RecordFile&, std::string_view), const std::string& extension) {
    // The name passed to open carries the data drive, while the message uses path_of to show where
    // the file lies on this machine.
    if (!open(log, log_file_name(job.session.drive(), job.vehicle.name, extension)))
        throw DataRefusal(job.session.path_of(job.vehicle.name + extension) + ": missing or holds no whole record");
}

// The tml format of a book: the header, then every record 1..count, through the book's
// one table that tml import reads it back by.
void write_tml_rows(ExportJob& job, RecordFile& file, const TmlBook& book, long count) {
    TmlRowWriter rows(book, job.csv);
    rows.header();
    for (long k = 1; k <= count; ++k) {
        read_record(file, k);
        rows.row(file.buffer);
    }
}

void export_fuel(ExportJob& job) {
    RecordFile log;
    open_log(job, log, open_fuel_log, extension_of(BookKind::fuel));
    long count = fuel_record_count(log);
    ScanReads scan(log, export_block_records);
    if (job.format == "tml") {
        write_tml_rows(job, log, tml_book("fuel"), count);
    } else {
        Conversion to = conversion_of(job);
        job.csv.row({"Date", "Odometer", "FuelConsumed", "Cost", "FuelEconomy", "IsFillToFull", "MissedFuelUp",
                     "Notes", "Tags"});
        for (long k = 2; k <= count; ++k) {
            FuelRecord r = read_fuel_record(log, k);
            int paid = (r.paid >= 'A' && r.paid <= 'F') ? r.paid - 'A' : (r.paid >= 'a' && r.paid <= 'f') ? r.paid - 'a' : -1;
            std::optional<std::string> iso = iso_date(r.date);
            // The stored economy is in the vehicle's own unit; in others LubeLogger, which
            // computes its own from the odometers and the fuel, is given none.
            std::string economy = to.same && r.mpg_value() > 0 ? plain_number(r.mpg_value(), 2) : "0";
            job.csv.row({iso ? *iso : plain_text(r.date), whole_odometer(r.odometer_value() * to.distance),
                         plain_number(r.gallons_value() * to.volume, 3), plain_number(r.cost_value(), 2, true),
                         economy, r.full_fill() ? "True" : "False", "False", plain_text(r.comments),
                         paid >= 0 ? code_tag(job.vehicle.record.paid[paid]) : ""});
        }
    }
    close_file(log);
}

void export_maint(ExportJob& job) {
    RecordFile log;
    open_log(job, log, open_maint_log, extension_of(BookKind::maintenance));
    long count = maint_record_count(log);
    ScanReads scan(log, export_block_records);
    if (job.format == "tml") {
        write_tml_rows(job, log, tml_book("maint"), count);
    } else {
        Conversion to = conversion_of(job);
        job.csv.row({"Date", "Description", "Cost", "Notes", "Odometer", "Tags"});
        for (long n = 1; n <= count; ++n) {
            MaintRecord r = read_maint_record(log, n);
            if (r.deleted() || r.placeholder()) continue;
            char code = r.codes.size() > 1 ? r.codes[1] : ' ';
            int maint = (code >= 'G' && code <= 'N') ? code - 'G' : (code >= 'g' && code <= 'n') ? code - 'g' : -1;
            char loan = r.codes.size() > 2 ? r.codes[2] : ' ';
            std::string notes = loan == '*'   ? "Loan payment, included in cost per mile"
                                : loan == '#' ? "Loan payment, not included in cost per mile"
                                              : "";
            std::optional<std::string> iso = iso_date(r.date);
            job.csv.row({iso ? *iso : plain_text(r.date), plain_text(r.description),
                         plain_number(r.cost_value() + r.tax_value(), 2, true), notes,
                         whole_odometer(r.odometer_value() * to.distance),
                         maint >= 0 ? code_tag(job.vehicle.record.maint[maint]) : ""});
        }
    }
    close_file(log);
}

void export_travel(ExportJob& job) {
    RecordFile log;
    open_log(job, log, open_travel_log, extension_of(BookKind::travel));
    long count = travel_record_count(log);
    ScanReads scan(log, export_block_records);
    write_tml_rows(job, log, tml_book("travel"), count);
    close_file(log);
}

// The service schedule and the reminders, tml format only: every field of every record,
// the placeholder and deleted lines included.
// A missing book is refused when it is asked for by name; with KIND all it is left out
// (no file), as a home may hold vehicles older than the book.
bool open_book(ExportJob& job, RecordFile& book, const std::string& extension) {
    // Callers must return at once on false, before writing the header. The CSV text then stays
    // empty, which is how run_export_command knows to make no file.
    if (open_service_book(book, log_file_name(job.session.drive(), job.vehicle.name, extension))) return true;
    if (job.args.positional[0] == "all") return false;
    throw DataRefusal(job.session.path_of(job.vehicle.name + extension) + ": missing");
}

void export_schedule(ExportJob& job) {
    RecordFile book;
    if (!open_book(job, book, extension_of(BookKind::schedule))) return;
    ScanReads scan(book, export_block_records);
    write_tml_rows(job, book, tml_book("schedule"), book_record_count(book));
    close_file(book);
}

// A card book in the tml format: the record number, the status, then every field of the
// layout under its own name (dates as YYYY-MM-DD), the placeholder and deleted cards too.
void export_card_book(ExportJob& job, const CardLayout& layout, const char* kind) {
    RecordFile book;
    const std::string file = job.vehicle.name + std::string(layout.extension);
    if (open_card_book(book, card_book_name(job.session.drive(), job.vehicle.name, layout), layout) !=
        CardBookOpen::opened) {
        // Exporting every book, a vehicle from before the cards simply has none to give.
        if (job.args.positional[0] == "all") return;
        throw DataRefusal(job.session.path_of(file) + ": missing or holds no whole record");
    }
    ScanReads scan(book, export_block_records);
    write_tml_rows(job, book, tml_book(kind), card_record_count(book));
    close_file(book);
}

void export_reminders(ExportJob& job) {
    RecordFile book;
    if (!open_book(job, book, extension_of(BookKind::reminders))) return;
    ScanReads scan(book, export_block_records);
    write_tml_rows(job, book, tml_book("reminders"), book_record_count(book));
    close_file(book);
}

void export_ident(ExportJob& job) { export_card_book(job, identification_layout(), "ident"); }
void export_insurance(ExportJob& job) { export_card_book(job, insurance_layout(), "insurance"); }
void export_tires(ExportJob& job) { export_card_book(job, tire_layout(), "tires"); }
void export_loan(ExportJob& job) { export_card_book(job, loan_layout(), "loan"); }

const char* const export_help_text =
    "A log as CSV (RFC 4180: commas, quotes doubled, CR LF line ends, UTF-8 from\n"
    "code page 437), to standard output or to FILE.\n"
    "\n"
    "  --format tml         every field of every record (the beginning, placeholder and\n"
    "                       deleted records too), dates as YYYY-MM-DD, a field of zero\n"
    "                       bytes as U+2400: enough to rebuild the log (the default)\n"
    "  --format lubelogger  the fill-ups or the maintenance records as LubeLogger imports\n"
    "                       them: whole odometers, a code text as one tag (blanks as _)\n"
    "  --units us|metric|uk  the units of LubeLogger's rows: miles and US gallons, km and\n"
    "                       litres, or miles and litres (default: the vehicle's own)\n"
    "  -o FILE              write FILE (replaced whole) instead of standard output; with\n"
    "                       several logs (KIND all, --all) a directory that receives one\n"
    "                       file NAME.KIND.csv for each\n";

}  // namespace

// The exports of tml export: one row per book. See kinds.h for what a row holds.
const std::vector<ExportKind>& export_kinds() {
    static const std::vector<ExportKind> table = {
        {.name = "fuel",
         .summary = "the fuel log: the beginning record and every fill-up",
         .formats = {"tml", "lubelogger"},
         .write = export_fuel},
        {.name = "maint",
         .summary = "the maintenance log, placeholder and deleted records included",
         .formats = {"tml", "lubelogger"},
         .write = export_maint},
        {.name = "travel",
         .summary = "the travel log: every trip, placeholder and deleted trips included",
         .formats = {"tml"},
         .write = export_travel},
        {.name = "schedule",
         .summary = "the service schedule: code, service, interval in miles and months",
         .formats = {"tml"},
         .write = export_schedule},
        {.name = "reminders",
         .summary = "the reminders: text, due date and odometer, done or open",
         .formats = {"tml"},
         .write = export_reminders},
        {.name = "ident",
         .summary = "the identification and registration cards, placeholder and deleted cards included",
         .formats = {"tml"},
         .write = export_ident},
        {.name = "insurance",
         .summary = "the insurance cards, placeholder and deleted cards included",
         .formats = {"tml"},
         .write = export_insurance},
        {.name = "tires",
         .summary = "the tire records, placeholder and deleted records included",
         .formats = {"tml"},
         .write = export_tires},
        {.name = "loan",
         .summary = "the loan and lease cards, placeholder and deleted cards included",
         .formats = {"tml"},
         .write = export_loan},
    };
    return table;
}

std::vector<OptionRule> export_command_options() {
    return {{"--format", true, ""}, {"--units", true, ""}, {"-o", true, ""}};
}

std::string export_command_help() {
    std::string text = export_help_text;
    text += "\nKinds (or all):\n";
    for (const ExportKind& kind : export_kinds()) {
        std::string name = std::string("  ") + kind.name;
        // Pads the name to 10 columns but leaves at least one blank: "  fuel" has 6 characters and
        // grows to 10, while "  insurance" already has 11 and grows to 12, so its summary starts
        // further right.
        name.resize(std::max<size_t>(name.size() + 1, 10), ' ');
        std::string formats;
        for (const std::string& format : kind.formats) formats += (formats.empty() ? "" : ", ") + format;
        text += name + kind.summary + " (" + formats + ")\n";
    }
    return text;
}

int run_export_command(const CommandArgs& args, CommandIo& io) {
    if (args.positional.empty()) throw UsageError("name the log: tml export KIND (see --help)");
    if (args.positional.size() > 1) throw UsageError("unexpected argument " + args.positional[1]);
    std::string format = args.value("--format", "tml");
    if (format != "tml" && format != "lubelogger") throw UsageError("--format " + format + ": tml or lubelogger");
    // Another tracker's rows in the units asked for; the tml format keeps the records as
    // they are stored, which is its point.
    std::optional<Units> units;
    if (args.has("--units")) {
        std::string word = args.value("--units");
        if (word != "us" && word != "metric" && word != "uk") throw UsageError("--units " + word + ": us, metric or uk");
        if (format == "tml")
            throw UsageError("the tml format keeps the records as stored: --units is for --format lubelogger");
        units = parse_units(word);
    }
    std::vector<const ExportKind*> kinds;
    for (const ExportKind& kind : export_kinds())
        if (args.positional[0] == "all" || args.positional[0] == kind.name) {
            if (std::find(kind.formats.begin(), kind.formats.end(), format) == kind.formats.end()) {
                if (args.positional[0] == "all") continue;
                throw UsageError(std::string("the ") + kind.name + " log has no " + format + " format");
            }
            kinds.push_back(&kind);
        }
    if (kinds.empty()) throw UsageError("no log " + args.positional[0] + " (see --help for the kinds)");
    bool several = kinds.size() > 1 || args.all;
    std::string directory = args.value("-o");
    std::error_code ec;
    if (several && (directory.empty() || !std::filesystem::is_directory(directory, ec)))
        throw UsageError("several logs go to a directory: name one with -o DIR");

    std::unique_ptr<Session> session = Session::open(args);
    // Everything is read before anything is replaced, so that a refusal changes no file:
    // each log's CSV goes, as it is made, to a file beside its target (put in the target's
    // place once every log is read), or for standard output to a spool file; none is held
    // in memory.
    const std::string target = args.value("-o");
    const bool to_files = several || (!target.empty() && target != "-");
    std::vector<ReplacementFile> files;
    std::optional<OutputSpool> spool;
    for (const Vehicle& vehicle : session->vehicles(args)) {
        for (const ExportKind* kind : kinds) {
            const std::string path =
                several ? (std::filesystem::path(directory) / (vehicle.name + "." + kind->name + ".csv")).string() : target;
            // Made at the first bytes: a book the vehicle does not have gives no file.
            std::optional<ReplacementFile> file;
            CsvWriter csv([&](std::string_view bytes) {
                if (!to_files) {
                    if (!spool) spool.emplace();
                    spool->append(bytes);
                    return;
                }
                if (!file) file.emplace(path);
                file->write(bytes);
            });
            csv.guard_formulas();
            ExportJob job{*session, vehicle, args, format, csv};
            job.vehicle_units = vehicle_units(session->drive(), vehicle.name);
            job.units = units ? *units : job.vehicle_units;
            kind->write(job);
            csv.finish();
            if (!file) continue;
            file->start_flush();
            files.push_back(std::move(*file));
        }
    }
    if (to_files) {
        commit_files(files);
    } else if (spool) {
        spool->copy_to(io.out);
        io.out.flush();
    }
    return 0;
}
