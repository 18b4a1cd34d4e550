// tml import FILE: fill-ups and maintenance records from another tracker's CSV file (or
// from the tml format) into a vehicle's logs. Every row is checked before anything is
// written; one bad row refuses the whole file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <istream>
#include <sstream>

#include "files/books.h"
#include "files/vehicle_units.h"
#include "core/currency.h"
#include "core/dates.h"
#include "core/errors.h"
#include "exchange/book_import.h"
#include "exchange/csv.h"
#include "exchange/import.h"
#include "exchange/log_csv.h"
#include "files/fuel_log_file.h"
#include "files/maint_log_file.h"
#include "kinds.h"

namespace {

// 67,108,864 bytes; a file of exactly this size still passes, because the check refuses only sizes
// above it.
constexpr size_t largest_file = 64L * 1024 * 1024;

std::string too_large(const std::string& path) { return path + ": larger than 64 MiB, no tracker's export is"; }

// The file being imported, open for as long as the import reads it.
struct OpenInput {
    int fd = -1;
    OpenInput() = default;
    OpenInput(const OpenInput&) = delete;
    OpenInput& operator=(const OpenInput&) = delete;
    ~OpenInput() {
        if (fd >= 0) ::close(fd);
    }
};

// A file to import is a regular file (standard input is "-"): a FIFO would hold the
// command until someone writes to it, a device such as /dev/zero never ends. Its size is
// known before a byte is read.
void open_input(OpenInput& input, const std::string& path) {
    input.fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (input.fd < 0) throw DataRefusal(path + ": cannot be read: " + std::strerror(errno));
    struct stat st;
    if (::fstat(input.fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const char* kind = S_ISDIR(st.st_mode) ? "a directory" : S_ISFIFO(st.st_mode) ? "a FIFO" : "a device";
        throw DataRefusal(path + ": Bad file number: it is " + std::string(kind) +
                          ", not a file; give a file, or - for standard input");
    }
    if (static_cast<std::uint64_t>(st.st_size) > largest_file) throw DataRefusal(too_large(path));
}

// Standard input, which can be read only once, kept in an unlinked file of its own (0600)
// to be read from its start as often as the import needs; never more than the cap.
void spool_input(OpenInput& input, std::istream& in, const std::string& path) {
    const char* dir = std::getenv("TMPDIR");
    std::string name = std::string(dir && *dir ? dir : "/tmp") + "/tml-import-XXXXXX";
    input.fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (input.fd < 0) throw DataRefusal(path + ": cannot be kept to read: " + std::strerror(errno));
    ::unlink(name.c_str());
    char block[64 * 1024];
    size_t kept = 0;
    while (in.read(block, sizeof block) || in.gcount() > 0) {
        size_t n = static_cast<size_t>(in.gcount());
        kept += n;
        if (kept > largest_file) throw DataRefusal(too_large(path));
        for (size_t done = 0; done < n;) {
            ssize_t w = ::write(input.fd, block + done, n - done);
            if (w < 0 && errno == EINTR) continue;
            if (w < 0) throw DataRefusal(path + ": cannot be kept to read: " + std::strerror(errno));
            done += static_cast<size_t>(w);
        }
    }
}

// The input's bytes from its start, a block at a time.
ImportText input_text(const OpenInput& input, const std::string& path) {
    const int fd = input.fd;
    return {[fd, path] {
        return CsvReader::Source([fd, path, at = off_t{0}](char* block, size_t size) mutable {
            for (;;) {
                ssize_t n = ::pread(fd, block, size, at);
                if (n < 0 && errno == EINTR) continue;
                if (n < 0) throw DataRefusal(path + ": cannot be read: " + std::strerror(errno));
                at += n;
                // A file that grows while it is read is held to the cap all the same.
                if (static_cast<std::uint64_t>(at) > largest_file) throw DataRefusal(too_large(path));
                return static_cast<size_t>(n);
            }
        });
    }};
}

// The bad lines of a refused file: the first twenty, then how many more, so that a file
// of a million bad rows says so in a screenful.
void say_problems(CommandIo& io, const std::string& path, const LineNotes& problems) {
    for (const LineNote& note : problems) io.err << path << " line " << note.line << ": " << note.text << "\n";
    if (problems.size() > problems.first().size())
        io.err << path << ": " << problems.size() - problems.first().size() << " more not shown\n";
    io.err << "tml import: " << path << ": " << problems.size() << (problems.size() == 1 ? " bad line" : " bad lines")
           << "; nothing was written\n";
}

// "2-5, 9": the lines in runs.
std::string lines_text(const std::vector<int>& lines) {
    std::string text;
    // Each pass takes one run from i to j. For 2, 3, 4, 5, 9 the first pass stops at j = 3 and
    // gives "2-5", the next starts at i = 4 and gives ", 9". Runs are found only between
    // neighbours in ascending order; a repeated number starts a new run.
    for (size_t i = 0; i < lines.size();) {
        size_t j = i;
        while (j + 1 < lines.size() && lines[j + 1] == lines[j] + 1) ++j;
        text += (text.empty() ? "" : ", ") + std::to_string(lines[i]);
        if (j > i) text += "-" + std::to_string(lines[j]);
        i = j + 1;
    }
    return text;
}

std::string records_text(size_t n) { return std::to_string(n) + (n == 1 ? " record" : " records"); }

// A book opened for an import into it, or refused: the vehicle manager makes the books.
void open_book(RecordFile& file, Session& session, const Vehicle& vehicle, const TmlBook& book) {
    if (!open_existing_record_file(file, log_file_name(session.drive(), vehicle.name, book.extension),
                                   book.record_length))
        throw DataRefusal(session.path_of(vehicle.name + book.extension) +
                          ": missing; the vehicle manager makes a vehicle's books");
}

// The plan said, and written unless it is a dry run.
int run_book_plan(const BookPlan& plan, RecordFile& file, const std::string& name, const Vehicle& vehicle,
                  const std::string& path, const CommandArgs& args, CommandIo& io) {
    for (const LineNote& note : plan.warnings) io.err << path << " line " << note.line << ": " << note.text << "\n";
    if (!plan.problems.empty()) {
        say_problems(io, path, plan.problems);
        close_file(file);
        return 1;
    }
    const bool dry = args.has("--dry-run");
    if (dry)
        for (size_t i = 0; i < plan.records.size(); ++i)
            io.out << "line " << plan.records[i].line << ": " << name << " record " << plan.positions[i] << "\n";
    else
        write_book_import(plan, file);
    close_file(file);
    if (plan.restore) {
        io.out << vehicle.name << ": " << (dry ? "would restore " : "restored ") << name << " whole, "
               << records_text(plan.records.size()) << "\n";
        return 0;
    }
    io.out << vehicle.name << ": " << (dry ? "would add " : "added ") << records_text(plan.records.size()) << " to "
           << name;
    if (!plan.skipped.empty())
        io.out << "; skipped " << plan.skipped.size() << " already in the book or placeholders (lines "
               << lines_text(plan.skipped) << ")";
    io.out << "\n";
    return 0;
}

// A book of the tml format: restored whole into an empty book, or the records it lacks
// added. The fuel and maintenance logs add through the fill-up and service checks instead
// (nothing: go on with them).
std::optional<int> import_tml_book(const ImportText& text, const ImportSettings& settings, Session& session,
                                   const Vehicle& vehicle, const std::string& path, const CommandArgs& args,
                                   CommandIo& io) {
    if (settings.format != ImportFormat::automatic && settings.format != ImportFormat::tml) return std::nullopt;
    CsvRow first;
    const TmlBook* book = nullptr;
    BookFile read;
    try {
        if (!text.rows().next(first) || !(book = tml_book_of_header(first.cells))) return std::nullopt;
        read = read_tml_book(*book, text);
    } catch (const CsvError&) {
        return std::nullopt;  // said by the reading of the other formats
    }
    RecordFile file;
    open_book(file, session, vehicle, *book);
    bool logs_add = book->kind == "fuel" || book->kind == "maint";
    if (logs_add && read.problems.empty() && !(book_is_empty(*book, file) && read.whole_book())) {
        close_file(file);
        return std::nullopt;
    }
    return run_book_plan(plan_book_import(std::move(read), file), file, vehicle.name + book->extension, vehicle, path,
                         args, io);
}

// Another tracker's rows for a book other than the two logs (LubeLogger's odometer
// records, its reminders): added after the book's own records, never a restore.
int import_book_rows(const ImportedFile& imported, Session& session, const Vehicle& vehicle, const std::string& path,
                     const CommandArgs& args, CommandIo& io) {
    const TmlBook& book = tml_book(imported.book_kind);
    RecordFile file;
    open_book(file, session, vehicle, book);
    BookFile read;
    read.book = &book;
    read.problems = imported.problems;
    for (const auto& [line, cells] : imported.book_rows) {
        std::string why;
        if (std::optional<std::string> bytes = tml_book_record(book, cells, &why))
            read.records.push_back({line, *bytes});
        else
            read.problems.push_back({line, why});
    }
    BookPlan plan = plan_book_import(std::move(read), file, false);
    plan.warnings.insert(plan.warnings.begin(), imported.warnings.begin(), imported.warnings.end());
    return run_book_plan(plan, file, vehicle.name + book.extension, vehicle, path, args, io);
}

ImportSettings settings_of(const CommandArgs& args) {
    ImportSettings settings;
    std::string format = args.value("--format", "auto");
    std::optional<ImportFormat> named = import_format_named(format);
    if (!named) throw UsageError("--format " + format + ": auto, tml, lubelogger, fuelly, acar, drivvo or fuelio");
    settings.format = *named;
    std::string units = args.value("--units", "");
    if (units == "us")
        settings.units = ImportUnits::us;
    else if (units == "metric")
        settings.units = ImportUnits::metric;
    else if (!units.empty())
        throw UsageError("--units " + units + ": us or metric");
    std::string order = args.value("--date-order", "");
    if (order.empty())
        ;  // the file's dates decide
    else if (order == "mdy")
        settings.date_order = DateOrder::mdy;
    else if (order == "dmy")
        settings.date_order = DateOrder::dmy;
    else if (order == "ymd")
        settings.date_order = DateOrder::ymd;
    else
        throw UsageError("--date-order " + order + ": mdy, dmy or ymd");
    return settings;
}

// An amount as the dry run tells it: the home's currency sign (in UTF-8, as the terminal
// takes it) before the plain number.
std::string amount_text(double value) { return currency_sign_utf8(home_currency()) + plain_number(value, 2, true); }

std::string fill_line(const FuelRecord& r, Units units) {
    if (units != Units::us) {
        const UnitsInfo& unit = units_info(units);
        std::string km = unit.distance_word;
        for (char& c : km) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return plain_number(r.odometer_value(), 1) + " " + km + ", " + plain_number(r.gallons_value(), 1) + " " +
               unit.volume_word + " " + (r.full_fill() ? "full" : "partial") + ", " + amount_text(r.cost_value());
    }
    return plain_number(r.odometer_value(), 1) + " mi, " + plain_number(r.gallons_value(), 1) + " gal " +
           (r.full_fill() ? "full" : "partial") + ", " + amount_text(r.cost_value());
}

std::string entry_line(const MaintRecord& r) {
    return plain_text(r.description) + ", " + amount_text(r.cost_value() + r.tax_value()) +
           (r.deleted() ? " (deleted)" : "");
}

const char* const import_help_text =
    "Fill-ups and maintenance records from a CSV file into the vehicle's logs, the format\n"
    "told by the header names (case and spacing ignored). Every row is checked first: one\n"
    "bad row refuses the whole file, the bad lines are listed (the first 20 and a count)\n"
    "and nothing is written.\n"
    "Rows already in the log (the same date and odometer; for maintenance also the same\n"
    "description) are skipped, so importing a file twice adds nothing. The MPG of each\n"
    "full fill is computed as the fuel log computes it.\n"
    "\n"
    "A book of tml export (any of the nine) comes back whole into an empty book, byte for\n"
    "byte; into a book that holds records, the records it lacks are added after its own.\n"
    "FILE - reads standard input, its format then said with --format.\n"
    "\n"
    "  --format auto|tml|lubelogger|fuelly|acar|drivvo|fuelio   the file's format (default auto)\n"
    "  --units us|metric   miles and US gallons, or kilometres and litres (default: as\n"
    "                      the file's headers or rows say, else us)\n"
    "  --date-order mdy|dmy|ymd   how dates such as 05/04/2023 are read (default: as\n"
    "                      the file's dates tell, a day above 12 or a year first);\n"
    "                      YYYY-MM-DD is always read as such\n"
    "  --file-vehicle NAME  in a file of several vehicles (aCar's whole export), the one\n"
    "                      to take (default: the one of the vehicle's name, or the only one)\n"
    "  --dry-run           print what would be added and skipped, write nothing\n";

}  // namespace

std::vector<OptionRule> import_command_options() {
    return {{"--format", true, ""},
            {"--units", true, ""},
            {"--date-order", true, ""},
            {"--file-vehicle", true, ""},
            {"--dry-run", false, ""}};
}

std::string import_command_help() { return import_help_text; }

int run_import_command(const CommandArgs& args, CommandIo& io) {
    if (args.positional.empty()) throw UsageError("name the file: tml import FILE (- for standard input)");
    if (args.positional.size() > 1) throw UsageError("unexpected argument " + args.positional[1]);
    if (args.all) throw UsageError("a file goes into one vehicle: name it with --vehicle NAME");
    ImportSettings settings = settings_of(args);
    // "-" is standard input, which has no name to tell its format by, nor a header a user
    // can look at first: the format is said.
    const bool from_stdin = args.positional[0] == "-";
    if (from_stdin && !args.has("--format"))
        throw UsageError("standard input has no name to tell its format by: say it with --format");
    const std::string path = from_stdin ? "standard input" : absolute_command_path(args.positional[0]);
    OpenInput input;
    if (from_stdin)
        spool_input(input, *io.in, path);
    else
        open_input(input, path);
    const ImportText text = input_text(input, path);

    std::unique_ptr<Session> session = Session::open(args);
    Vehicle vehicle = session->vehicles(args).front();
    if (std::optional<int> status = import_tml_book(text, settings, *session, vehicle, path, args, io)) return *status;
    settings.vehicle_name = vehicle.name;
    settings.file_vehicle = args.value("--file-vehicle");
    for (int i = 0; i < 6; ++i) settings.paid_texts.push_back(vehicle.record.paid[i]);
    for (int i = 0; i < 8; ++i) settings.maint_texts.push_back(vehicle.record.maint[i]);
    settings.vehicle_units = vehicle_units(session->drive(), vehicle.name);
    ImportedFile file = read_import_file(text, settings);
    if (file.refusal) {
        io.err << path << " line " << file.refusal->line << ": " << file.refusal->text << "\n";
        return 1;
    }
    if (!file.book_kind.empty()) return import_book_rows(file, *session, vehicle, path, args, io);

    RecordFile fuel, maint;
    bool has_fuel = open_fuel_log(fuel, fuel_log_name(session->drive(), vehicle.name));
    bool has_maint = open_maint_log(maint, maint_log_name(session->drive(), vehicle.name));
    ImportPlan plan = plan_import(std::move(file), has_fuel ? &fuel : nullptr, has_maint ? &maint : nullptr);

    for (const LineNote& note : plan.warnings) io.err << path << " line " << note.line << ": " << note.text << "\n";
    if (!plan.problems.empty()) {
        say_problems(io, path, plan.problems);
        return 1;
    }

    const std::string gas = vehicle.name + extension_of(BookKind::fuel);
    const std::string mnt = vehicle.name + extension_of(BookKind::maintenance);
    const bool dry = args.has("--dry-run");
    const char* verb = dry ? "would add" : "added";
    if (dry) {
        if (plan.new_beginning)
            io.out << "line " << plan.beginning_line << ": " << gas << " record 1, beginning odometer "
                   << plain_number(plan.beginning.odometer_value(), 1) << "\n";
        for (const PlannedFill& f : plan.fills) {
            const FuelRecord r = f.row.record();
            io.out << "line " << f.row.line << ": " << gas << " record " << f.record << ", " << home_date(r.date) << ", "
                   << fill_line(r, settings.vehicle_units) << "\n";
        }
        for (const PlannedEntry& e : plan.entries) {
            const MaintRecord r = e.row.record();
            io.out << "line " << e.row.line << ": " << mnt << " record " << e.record << ", " << home_date(r.date) << ", "
                   << entry_line(r) << "\n";
        }
    } else if (!plan.empty()) {
        write_import(plan, has_fuel ? &fuel : nullptr, has_maint ? &maint : nullptr);
    }
    io.out << vehicle.name << ": " << verb << " " << plan.fills.size()
           << (plan.fills.size() == 1 ? " fill-up" : " fill-ups") << " and " << plan.entries.size()
           << (plan.entries.size() == 1 ? " maintenance record" : " maintenance records");
    if (plan.new_beginning) io.out << " and the beginning record";
    if (!plan.skipped.empty())
        io.out << "; skipped " << plan.skipped.size() << " already in the log (lines " << lines_text(plan.skipped)
               << ")";
    io.out << "\n";
    if (has_fuel) close_file(fuel);
    if (has_maint) close_file(maint);
    return 0;
}
