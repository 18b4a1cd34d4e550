// Bringing records in from CSV files: the tml format and the exports of LubeLogger,
// Fuelly, aCar and Drivvo, told apart by their header names (case and spacing ignored).
// Reading a file gives the fill-ups and maintenance records it holds, already in the form
// the logs store them, each with the line it came from, or the lines that cannot be taken.
// Planning checks every row against the vehicle's logs and says what would be added and
// what skipped; nothing here writes a file.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/dates.h"
#include "core/units.h"
#include "exchange/csv.h"
#include "files/fuel_log_file.h"
#include "files/maint_log_file.h"

enum class ImportFormat { automatic, tml, lubelogger, fuelly, acar, drivvo, fuelio };
enum class ImportUnits { from_file, us, metric };

// "auto", "tml", ... ; nothing for another name.
std::optional<ImportFormat> import_format_named(std::string_view name);
const char* import_format_name(ImportFormat format);

struct ImportSettings {
    ImportFormat format = ImportFormat::automatic;
    ImportUnits units = ImportUnits::from_file;
    // Nothing: the file decides (a day above 12 in the first or second place, a four-digit
    // year first); a file that cannot decide is refused whole.
    std::optional<DateOrder> date_order;
    // The suite's vehicle the rows go into, and the file's vehicle they are taken from, in
    // a file of several vehicles (aCar's whole export); without one, the file's vehicle of
    // the suite's vehicle's name.
    std::string vehicle_name;
    std::string file_vehicle;
    // The vehicle's code texts: a tag or payment naming one becomes its letter.
    std::vector<std::string> paid_texts;   // A-F
    std::vector<std::string> maint_texts;  // G-N
    // The vehicle's units (UNITS.CFG): the rows are converted into them. A file that does
    // not say its units (LubeLogger's, whose units are a setting of its own) is read in
    // them unless --units says otherwise.
    Units vehicle_units = Units::us;
};

// A line of the file that says something: a row that cannot be taken (a problem), or one
// that is taken with a change the user should know of (a warning).
struct LineNote {
    int line = 0;
    std::string text;
};

// The lines a file is refused for: the first twenty by line and how many in all, so that
// a file of a million bad rows is said in a screenful and held in the memory of twenty.
// Notes of one line keep the order they came in.
class LineNotes {
public:
    static constexpr size_t kept = 20;
    void push_back(LineNote note);
    void clear() { first_.clear(), count_ = 0; }
    bool empty() const { return count_ == 0; }
    size_t size() const { return count_; }  // all of them, kept or not
    const std::vector<LineNote>& first() const { return first_; }
    std::vector<LineNote>::const_iterator begin() const { return first_.begin(); }
    std::vector<LineNote>::const_iterator end() const { return first_.end(); }

private:
    std::vector<LineNote> first_;
    size_t count_ = 0;
};

// The bytes of a file to import, read from their start as often as the reading needs:
// the order of a file's dates and its decimal mark are known only once every row is seen,
// and the rows are then read a second time rather than held.
struct ImportText {
    std::function<CsvReader::Source()> from_start;
    CsvReader rows() const { return CsvReader(from_start()); }
};
// A text held by the caller for as long as the ImportText is used.
ImportText import_text(std::string_view text);

// A fill-up or a maintenance record to import, its texts held at the log's field widths
// side by side rather than as strings: the 32,767 rows a log can take fit in a few MiB.
// The texts given are at their widths, as the log stores them.
struct ImportedFill {
    ImportedFill() = default;
    ImportedFill(int line, const FuelRecord& record, bool beginning, bool missed_before);
    FuelRecord record() const;
    void set_record(const FuelRecord& record);
    std::string_view date() const { return {texts_, static_cast<size_t>(fuel_field::date.width)}; }
    double odometer_value() const;

    int line = 0;
    bool beginning = false;       // record 1 of a tml-format file
    bool missed_before = false;   // the tracker marked a missed fill-up before this one

private:
    char status_ = ' ', fill_ = 'N', paid_ = ' ';
    int number_ = 0;
    char texts_[fuel_field::date.width + fuel_field::odometer.width + fuel_field::gallons.width +
                fuel_field::mpg.width + fuel_field::cost.width + fuel_field::comments.width] = {};
};

struct ImportedEntry {
    ImportedEntry() = default;
    ImportedEntry(int line, const MaintRecord& record, bool placeholder);
    MaintRecord record() const;
    void set_record(const MaintRecord& record);

    int line = 0;
    bool placeholder = false;     // the placeholder record of a tml-format file

private:
    char status_ = ' ', hidden_ = ' ';
    int number_ = 0;
    char texts_[maint_field::date.width + maint_field::odometer.width + maint_field::description.width +
                maint_field::cost.width + maint_field::tax.width + maint_field::total.width +
                maint_field::codes.width] = {};
};

struct ImportedFile {
    ImportFormat format = ImportFormat::automatic;  // the format found
    // The file as a whole cannot be taken (no format reads it, its dates can be read two
    // ways): one line that says what to do next, and no rows.
    std::optional<LineNote> refusal;
    bool keeps_order = false;  // tml: the rows are records in file order, never sorted
    Units units = Units::us;   // the vehicle's, which the rows' numbers are in
    std::vector<ImportedFill> fills;
    std::vector<ImportedEntry> entries;
    // Rows for a book other than the two logs (LubeLogger's odometer records go into the
    // travel log as trips, its reminders into the reminder book): that book's kind and
    // each row as the cells of its tml format, numbered 1.
    std::string book_kind;
    std::vector<std::pair<int, std::vector<std::string>>> book_rows;
    LineNotes problems;
    std::vector<LineNote> warnings;
};

// The rows of a CSV file, read twice: once for what the file says of itself as a whole
// (its dates' order, its decimal mark), then row by row into the records kept. A text no
// format reads is one problem on line 1. A file of more fill-ups (or maintenance records)
// than a log holds is refused at the first row beyond.
ImportedFile read_import_file(const ImportText& text, const ImportSettings& settings);
ImportedFile read_import_file(std::string_view text, const ImportSettings& settings);

// ---- the plan against the logs ----

struct PlannedFill {
    ImportedFill row;
    long record = 0;  // where it goes in the fuel log
};

struct PlannedEntry {
    ImportedEntry row;
    long record = 0;
};

struct ImportPlan {
    bool new_beginning = false;    // record 1 of the fuel log replaced by the file's
    FuelRecord beginning;
    int beginning_line = 0;
    std::vector<PlannedFill> fills;
    std::vector<PlannedEntry> entries;
    std::vector<int> skipped;      // lines already in the log (or earlier in the file)
    LineNotes problems;
    std::vector<LineNote> warnings;
    bool empty() const { return !new_beginning && fills.empty() && entries.empty(); }
};

// Checks every row (dates, odometers rising above the log's last reading, the fields'
// ranges, the 32,767 records of a log) and computes the MPG of each full fill by the fuel
// log's rule. Either log may be nullptr when the vehicle has none: rows for it are then
// problems. The rows of a file that is not in the tml format are taken in date order.
// The file's rows move into the plan (pass the file with std::move when it is not needed
// again): a log's worth of rows is held once.
ImportPlan plan_import(ImportedFile file, RecordFile* fuel_log, RecordFile* maint_log);

// Writes the plan into the logs it was made against, as one journalled change: the
// beginning record, then the new records in ascending order, every field as planned
// (status and numbers included). A failure part-way puts both logs back as they were.
void write_import(const ImportPlan& plan, RecordFile* fuel_log, RecordFile* maint_log);
