// The report generator: REPORT MENU #1, the report options (date range, code selections,
// loan choice), the destination, and the fuel-log and maintenance-log reports to the
// printer, the screen or the report files REPORT.GAS and REPORT.MNT.
//
// The report bodies are written against TextOutput, so one body serves the printer and the
// report file; selection, totals and the average are plain functions of records and
// options, testable without a terminal.
#pragma once

#include "core/currency.h"
#include "core/units.h"
#include <algorithm>
#include <array>
#include <functional>
#include <initializer_list>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/dates.h"
#include "core/numbers.h"
#include "core/texts.h"
#include "report/styled_lines.h"
#include "screen/console.h"
#include "files/card_file.h"
#include "ledger/card_figures.h"
#include "ledger/cost_per_mile.h"
#include "files/control_files.h"
#include "screen/field_entry.h"
#include "screen/keys.h"
#include "files/fuel_log_file.h"
#include "files/maint_log_file.h"
#include "files/record_file.h"
#include "files/report_file.h"
#include "files/travel_log_file.h"
#include "screen/colours.h"

// ---- Options shared by both reports ----

constexpr int page_length = 66;

// What every report's page has in the same place: on paper the header's lines and the
// vehicle's name at the right of the header and the totals; on the screen the listing
// under the four rows of the heading.
namespace report_page {
constexpr int header_lines = 5;      // title, company and vehicle, a blank, headings, their rule
constexpr int vehicle_column = 72;
constexpr int rule_width = 79;       // the "=" rule that opens the totals on the last page
constexpr int first_screen_row = 5;  // the listing's first row on the screen
}  // namespace report_page

// The screen reports' colours, by the part of the report they show.
namespace report_colour {
constexpr int title = colour::help;         // the report's title and the vehicle (light cyan)
constexpr int heading = colour::highlight;  // the column headings, their rule and a period's dates
constexpr int listed = colour::normal;      // the listed records
constexpr int footer = colour::prompt;      // the dashes and code legend under a full page
constexpr int total_lead = colour::title;   // what a totals line is of: GRAND TOTAL, a code's text
constexpr int figure_label = colour::prompt;  // "Gallons =" and the like before each figure
constexpr int figure = colour::help;        // the figures of the totals
}  // namespace report_colour

enum LoanSlot { loan_all = 0, loans_only = 1, not_loans = 2 };

struct ReportOptions {
    std::string from, to;  // 8-character dates as shown, MM-DD-YY
    std::int64_t from_key = 0, to_key = 0;
    // Each slot holds its own letter (selected) or a blank.
    std::array<char, 6> paid{'A', 'B', 'C', 'D', 'E', 'F'};
    std::array<char, 8> maint{'G', 'H', 'I', 'J', 'K', 'L', 'M', 'N'};
    std::array<char, 3> loan{'Y', ' ', ' '};  // exactly one "Y" once a pass has ended
    std::array<char, 4> travel{'A', 'B', 'C', 'D'};
    bool partial_paid = false;
    bool partial_maint = false;
    bool partial_travel = false;
    char destination = ' ';  // "P", "S" or "F"
};

// Sets the partial selections and the date keys, as confirming the options does.
void confirm_options(ReportOptions& options);
// Options that list every record: the whole century window, every code selected.
ReportOptions every_record_options();

// Report dates are compared by date_key, with its century window.


// What the reports print about the vehicle, as stored but with zero and control bytes as blanks.
struct ReportTexts {
    std::string vehicle;  // 8 characters
    std::string company;  // 40 characters
    std::array<std::string, 6> paid;   // 15 characters each
    std::array<std::string, 8> maint;  // 13 characters each
    std::array<std::string, 4> travel; // 10 characters each
    Units units = Units::us;           // the vehicle's (UNITS.CFG)
};
ReportTexts report_texts(const ControlRecord& record1, const CompanyRecord& company);

// Lines of one blank up to the end of the page, so that every page is 66 lines long.
void fill_page(TextOutput& out, int line_counter);

// A stored text cut or padded to a width, control bytes as blanks.
std::string fixed_width(std::string_view text, size_t width);

// A listing line built item by item in place: a report over the longest log is 32,767
// lines, and a string per item was most of its time. Items are the texts above; the line
// keeps where each stands, so that the screen shows the same items at their columns (a
// number too wide for its picture, "%" and all, included).
class ReportLine {
public:
    void clear() {
        end_ = bytes_;
        items_ = 0;
    }
    // Both fill through a local pointer: a store through end_ itself could change end_, so
    // the compiler would reload it after every byte.
    void blanks(int count) {
        make_room(count);
        std::fill_n(end_, count, ' ');
        end_ += count;
    }
    void fixed(std::string_view text, size_t width) {  // as fixed_width
        make_room(static_cast<long>(width));
        char* const out = end_;
        begin_item();
        // A field of a record is as wide as its item, a width known where the line is built.
        if (text.size() >= width) {
            std::memcpy(out, text.data(), width);
        } else {
            std::copy_n(text.data(), text.size(), out);
            std::fill_n(out + text.size(), width - text.size(), ' ');
        }
        // Control bytes show as blanks. A stored text rarely has one: eight bytes are
        // looked at a step, and from the first word that has one on byte by byte.
        size_t i = 0;
        for (; i + 8 <= width; i += 8) {
            std::uint64_t word;
            std::memcpy(&word, out + i, 8);
            if (((word - 0x2020202020202020u) & ~word & 0x8080808080808080u) != 0) break;
        }
        for (; i < width; ++i)
            if (static_cast<unsigned char>(out[i]) < 32) out[i] = ' ';
        end_ = out + width;
        end_item();
    }
    void picture(const NumericPicture& picture, const FieldNumber& number) {
        make_room(picture.room());
        begin_item();
        end_ = put_picture(end_, picture, number);
        end_item();
    }
    void positive_picture(const NumericPicture& picture, const FieldNumber& number) {
        make_room(picture.room());
        begin_item();
        end_ = put_positive_picture(end_, picture, number);
        end_item();
    }
    std::string_view text() const { return {bytes_, static_cast<size_t>(end_ - bytes_)}; }
    // Item i (from 0) as it stands in the line; blanks between items are none.
    std::string_view item(int i) const {
        const Item& at = item_at_[i];
        return {bytes_ + at.begin, static_cast<size_t>(at.end - at.begin)};
    }
    int items() const { return items_; }

private:
    // A line too long is a programming fault.
    void make_room(long count) const {
        if (count < 0 || count > bytes_ + sizeof bytes_ - end_) line_too_long();
    }
    [[noreturn]] static void line_too_long();
    void begin_item() {
        if (items_ == max_items) line_too_long();
        item_at_[items_].begin = static_cast<short>(end_ - bytes_);
    }
    void end_item() { item_at_[items_++].end = static_cast<short>(end_ - bytes_); }
    struct Item {
        short begin, end;
    };
    static constexpr int max_items = 16;
    char bytes_[512];
    char* end_ = bytes_;
    Item item_at_[max_items];
    int items_ = 0;
};

// A value through its picture when above 0, else as many blanks as the picture is wide.
std::string positive_picture(std::string_view picture, double value);
// The same for a field whose value was read from its text: pictured on the text's own
// digits, which gives the same picture without a conversion to and from binary.
std::string positive_picture(std::string_view picture, double value, std::string_view text);

// The five lines on top of every printed page: the title centred at title_column, the
// company name and the vehicle, a blank line, the column headings and their rule.
void print_page_header(TextOutput& out, int title_column, std::string_view title, const ReportTexts& texts,
                       std::string_view heading_line, std::string_view heading_rule);


// Rows 1-4 of a screen page: the title and the vehicle, a blank row, the column headings
// and their rule.
void show_page_header(Console& console, std::string_view title, const ReportTexts& texts,
                      std::string_view heading_line, std::string_view heading_rule);

// A label and a number through its picture: one item of a totals line.
struct Figure {
    std::string label;
    std::string_view picture;
    double value;
};
// The first line of the totals: "- TOTALS -", the report's title at title_column and the
// vehicle, in the title's colour.
StyledLine totals_heading_line(int title_column, std::string_view title, const ReportTexts& texts);
// A totals line: what it is of (in the lead's colour), then each figure's label and its
// number through the picture (an empty label is left out).
// Amounts of a "$" picture carry the home's currency.
StyledLine figures_line(std::string lead, std::initializer_list<Figure> figures);
// A heading line over amounts, in the home's currency: where the amounts go without a
// symbol for want of one (the euro), the column's word is followed by the currency's code,
// moved left into the blanks before it so that the heading keeps its columns and its end
// ("    COST" becomes "COST EUR"). Other currencies show on the amounts themselves.
std::string money_heading(std::string line, std::string_view word);

// Where an item of a listing line stands on the screen: the column it has on paper.
struct LineItem {
    int column;   // 1-based
    bool number;  // written as numbers are, so that its "%" overflow shows as on paper
};
// The items of a printed listing line on a row, one LineItem each in the line's order, in
// the listed records' colour; the blanks between them are not written.
void show_line_items(Console& console, int row, const ReportLine& line, std::initializer_list<LineItem> items);

// ---- The page frame of a report ----

// A report body as the frame drives it: its header, one step of its listing (the lines it
// wrote, 0 or more; a step may write none), whether the listing is over, the footer under
// each page and the totals. The header and the footer are the same on every page: the
// frame has each written once and writes that again on every page (a report over the
// longest log is some 650 pages).
struct ReportBody {
    std::function<void(TextOutput&)> header;
    std::function<int()> step;
    std::function<bool()> done;
    std::function<void(TextOutput&)> footer;
    std::function<void()> totals;
};

// The printed shape (printer and report file): pages of header (5 lines), listing up to
// last_body_line and footer; the totals under a rule on the last page when the counter is
// at most totals_fit_after_line there, else on a page of their own; every page 66 lines.
struct PrintedShape {
    int last_body_line;
    int footer_lines;
    int totals_fit_after_line;
    int totals_lines;
};
void print_report_pages(TextOutput& out, const PrintedShape& shape, const ReportBody& body);

// A report body on the screen: the same parts, its listing's steps and footer given the
// row they start on.
struct ScreenBody {
    std::function<void()> header;
    std::function<int(int row)> step;
    std::function<bool()> done;
    std::function<void(int row)> footer;
    std::function<void()> totals;
};

// The screen's shape: pages of header and listing from first_row to last_row; a full page
// with more to come gets the footer (from the row after the listing) and a pause; then a
// rule of rule_width "=" after a blank at the row after the listing, a pause, and the
// totals screen.
struct ScreenShape {
    int first_row;
    int last_row;
    int rule_width;
};
void show_report_pages(Console& console, const ScreenShape& shape, const ScreenBody& body);

// What a scan step makes of one record: list it, pass over it, end the scan (a record
// dated after TO), or end the step without a record (a deleted maintenance record).
enum class Verdict { listed, skipped, scan_over, deleted };

// ---- Fuel-log report ----

struct FuelTotals {
    bool any_listed = false;
    double start_odometer = 0, last_odometer = 0;
    double miles = 0, gallons = 0, cost = 0;
    std::array<double, 6> code_gallons{}, code_cost{};
};

struct FuelAverage {
    double miles = 0, gallons = 0, cost = 0, mpg = 0;
};

// Record k of the log with its date key (record 1 is dated by record 2).
Verdict fuel_verdict(long k, std::int64_t key, char paid_code, const ReportOptions& options);

// The average-MPG walk: L is the last full fill of the period, F the first full fill
// after the last record before L dated before FROM (the beginning record when there is
// none); the average is over the records after F up to L. The walk takes the records in
// ascending order up to L, so the listing's scan can take them in as it reads them.
struct FuelAverageWalk {
    long last = 0;         // L; 1 or less: no average
    long first = 1;        // F as far as the walk has come
    bool seeking = false;  // a record dated before FROM was met and no full fill after it yet
    long walked = 1;       // records up to this one are taken in
    double gallons = 0, cost = 0;  // of the records after F taken in so far
};

// The walk through the log for the listing: records in ascending order, ending at the
// first record dated after TO.
struct FuelScan {
    RecordFile* log = nullptr;
    long count = 0;       // N
    long next = 1;        // the next record to examine
    bool over = false;    // a record dated after TO was met
    long listed = 0;      // the record listed last
    std::int64_t record1_key = 0;
    // The figures of the record listed last, read once for its sums and its line.
    FieldNumber odometer, gallons, cost;
    // Taken along when begun (begin_fuel_average): the listing reads the records anyway.
    FuelAverageWalk average;
    bool walks_average = false;
};
FuelScan start_fuel_scan(RecordFile& log);
// Moves to the next listed record and adds its sums to the totals; false when the scan is
// done. The record's bytes are then the log's buffer.
bool advance_fuel_scan(FuelScan& scan, const ReportOptions& options, FuelTotals& totals);
// The next listed record, its sums added to the totals; nothing when the scan is done.
std::optional<FuelRecord> next_listed_fuel_record(FuelScan& scan, const ReportOptions& options,
                                                  FuelTotals& totals);
// Record N not yet examined and the scan not over.
bool fuel_records_may_follow(const FuelScan& scan);

// The average of the period's full fills: none while only some paid codes are selected,
// or when the listing found no miles.
FuelAverage fuel_average(RecordFile& log, const ReportOptions& options, const FuelTotals& totals,
                         Units units = Units::us);
// The same, with the walk taken along by the scan: begun before the scan's first record,
// finished once the listing is done (reading the records up to L the scan did not reach).
void begin_fuel_average(FuelScan& scan, const ReportOptions& options);
FuelAverage finish_fuel_average(FuelScan& scan, const ReportOptions& options, const FuelTotals& totals,
                                Units units = Units::us);

// The printed listing and totals: the same lines go to the printer and to REPORT.GAS.
void print_fuel_report(TextOutput& out, RecordFile& log, const ReportOptions& options,
                       const ReportTexts& texts);
// The screen listing with its pauses, then the totals screen.
void show_fuel_report(Console& console, RecordFile& log, const ReportOptions& options,
                      const ReportTexts& texts);
// The report's line of record k, as the listing prints it with every code selected.
std::string fuel_report_line(RecordFile& log, long k);

// ---- Maintenance-log report ----

struct MaintAmounts {
    double cost = 0, tax = 0, total = 0;
};

struct MaintTotals {
    MaintAmounts grand;
    std::array<MaintAmounts, 6> paid{};
    std::array<MaintAmounts, 8> maint{};
    MaintAmounts loans;
};

// Any filter in force: then records that give no line leave no empty line either.
bool maint_filter_in_force(const ReportOptions& options);
// Record R, dated by its own date field.
Verdict maint_verdict(const MaintRecord& record, const ReportOptions& options);

struct MaintScan {
    RecordFile* log = nullptr;
    long count = 0;  // N
    long next = 1;   // R
    // The amounts of the record selected last, read once for its sums and its line.
    FieldNumber cost, tax, total;
};
MaintScan start_maint_scan(RecordFile& log);
// Moves to the next selected record and adds its amounts to the totals: false when the
// step ends without one (see below). The record's bytes are then the log's buffer.
bool advance_maint_scan(MaintScan& scan, const ReportOptions& options, MaintTotals& totals);
// The next selected record with its amounts added to the totals, or nothing (a record out
// of the selection that ends the step: deleted, past the end, or after TO).
std::optional<MaintRecord> next_selected_maint_record(MaintScan& scan, const ReportOptions& options,
                                                      MaintTotals& totals);
bool maint_scan_done(const MaintScan& scan);  // the pointer has passed N
// The report's line of record n, as the listing prints it with every code selected.
std::string maint_report_line(RecordFile& log, long n);

// The 79-column line of a selected record.
std::string maint_record_line(const MaintRecord& record, const ReportOptions& options);

enum class PrintedOn { printer, report_file };
void print_maint_report(TextOutput& out, PrintedOn where, RecordFile& log,
                        const ReportOptions& options, const ReportTexts& texts);
void show_maint_report(Console& console, RecordFile& log, const ReportOptions& options,
                       const ReportTexts& texts);

// ---- Travel-log report ----

struct TravelTotals {
    long trips = 0;  // the listed trips
    double miles = 0, tolls = 0;
    std::array<long, 4> code_trips{};
    std::array<double, 4> code_miles{}, code_tolls{};
    // The miles of every live trip of the period, whatever its code: what the shares are of.
    double period_miles = 0;
};

// Whether a trip (dated by key) is listed: a live trip of the period whose code is
// selected; a trip without a code A-D only while every code is.
Verdict travel_verdict(const TravelRecord& trip, std::int64_t key, const ReportOptions& options);
// FROM and TO: the earliest and the latest date of the live trips.
void travel_defaults(RecordFile& log, ReportOptions& options);

struct TravelScan {
    RecordFile* log = nullptr;
    long count = 0;  // N
    long next = 1;   // the next record to examine
};
TravelScan start_travel_scan(RecordFile& log);
// The next listed trip with its sums added to the totals; nothing once the log is read.
std::optional<TravelRecord> next_listed_trip(TravelScan& scan, const ReportOptions& options, TravelTotals& totals);

// The printed listing and totals (printer and REPORT.TRV); the totals are given back.
TravelTotals print_travel_report(TextOutput& out, RecordFile& log, const ReportOptions& options,
                                 const ReportTexts& texts);
// The report's two lines of a trip (the trip, then its purpose), as the listing prints them.
std::vector<std::string> trip_report_lines(const TravelRecord& trip);
void show_travel_report(Console& console, RecordFile& log, const ReportOptions& options, const ReportTexts& texts);

// ---- Cost-per-mile report ----

// FROM and TO: the whole period of the fuel log and of the maintenance log beside it.
void cost_defaults(RecordFile& fuel_log, ReportOptions& options);
// One page: the period's miles, gallons and average MPG; fuel, maintenance, loans "*" and
// insurance with their costs per mile and their sum; loans "#" shown but not counted; the
// maintenance cost of each code G-N. The maintenance log and the policy cards are read
// beside the fuel log.
void print_cost_report(TextOutput& out, RecordFile& fuel_log, const ReportOptions& options,
                       const ReportTexts& texts);
// The report's figures (fuel log, maintenance log and policy cards beside it), as the
// page prints them (the average economy in the vehicle's units, as its distances and
// volumes are); tml report cost --json gives the same.
CostPerMile cost_report_figures(RecordFile& fuel_log, const ReportOptions& options, Units units = Units::us);
// The same lines on two screens, with their pauses.
void show_cost_report(Console& console, RecordFile& fuel_log, const ReportOptions& options,
                      const ReportTexts& texts);

// ---- The kinds of report ----

// What a report body gets: its own file open (the records from 1), the confirmed options,
// the texts it prints, and the drive and vehicle for reports that read further files.
struct ReportInput {
    RecordFile& log;
    const ReportOptions& options;
    const ReportTexts& texts;
    char drive;
    const ControlRecord& vehicle;
};

// The code selections an options screen offers besides FROM and TO.
struct OptionGroups {
    bool paid = false;             // paid slots A-F
    bool maint_and_loans = false;  // maintenance slots G-N and the three loan choices
    bool travel = false;           // travel slots A-D
};

// One row per kind of report. The report menu's request (record 1, bytes 247-248) names
// the row; this program's state code is the request and a blank.
struct ReportKind {
    const char* request;       // "F1"
    Key menu_key;              // its key on REPORT MENU #1, Key::none when it has none there
    const char* title;         // of the options screen, on row 1 in colour 12
    int title_column;
    // The title for a vehicle counted in km where the title names the distance, ending
    // where the other ends; none: the one title in every unit.
    const char* km_title = nullptr;
    bool bar_cell_before_title;
    OptionGroups groups;
    std::string_view extension;  // the vehicle's file it reads (".GAS")
    bool (*open)(RecordFile& file, std::string_view name);  // false: missing or empty
    const char* missing;       // "* NO FUEL-LOG RECORDS: " + name + missing_tail
    void (*defaults)(RecordFile& log, ReportOptions& options);  // FROM and TO
    const char* printing_message;
    int printing_column;
    const char* creating_message;
    int creating_column;
    const char* report_file;   // "REPORT.GAS" on the data drive
    const char* file_refusal;  // when that name is the vehicle's own file (a vehicle REPORT)
    void (*print)(TextOutput& out, PrintedOn where, const ReportInput& input);
    void (*show)(Console& console, const ReportInput& input);
    // false: a report of no period and no codes (the due list), which goes straight to
    // the destination without an options screen.
    bool asks_options = true;
};

// ---- MAINTENANCE/REMINDER report ----

// The due list of the vehicle: services, open reminders and the cards' dates.
void print_reminder_report(TextOutput& out, PrintedOn where, const ReportInput& input);
void show_reminder_report(Console& console, const ReportInput& input);

// The row of a request ("F1"), or nothing for a request no report answers.
const ReportKind* report_kind(std::string_view request);
// Every row, in the order of the table.
const std::vector<ReportKind>& report_kinds();

// ---- The record cards' reports ----

// The rows of the four card books (card_reports.cpp): F4 identification and registration,
// F5 insurance, F6 tires, F7 loan or lease.
ReportKind identification_report_kind();
ReportKind insurance_report_kind();
ReportKind tire_report_kind();
ReportKind loan_report_kind();

// The blocks of lines of each report: the live cards whose own date (purchase, period
// from, first payment, the tire record's date) lies between FROM and TO, or that have
// none. A loan card comes with its schedule, the payments made (from maint_log, when
// there is one) and the balance; the tire report is its history and the miles of each set
// installed in the range, up to the current odometer.
std::vector<std::vector<std::string>> identification_report_blocks(RecordFile& book, const ReportOptions& options);
std::vector<std::vector<std::string>> insurance_report_blocks(RecordFile& book, const ReportOptions& options);
std::vector<std::vector<std::string>> loan_report_blocks(RecordFile& book, const ReportOptions& options,
                                                         RecordFile* maint_log);
std::vector<std::vector<std::string>> tire_report_blocks(RecordFile& book, const ReportOptions& options,
                                                         double current_odometer, Units units = Units::us);
// The live cards a card report lists, with their record numbers, in book order.
std::vector<std::pair<long, Card>> listed_report_cards(RecordFile& book, const CardLayout& layout,
                                                       const ReportOptions& options);
// The tire report's figures: the live tire records dated in the range with their record
// numbers, what they cost, the sets fitted in the range with their miles, and the current
// odometer the sets still on run to.
struct TireReportFigures {
    std::vector<std::pair<long, Card>> history;
    double cost = 0;
    std::vector<TireSet> sets;
    double current_odometer = 0;
};
TireReportFigures tire_report_figures(RecordFile& book, const ReportOptions& options, double current_odometer);
// The odometer the tire report counts to: the highest reading of the vehicle's logs and of
// its tire records.
double tire_report_odometer(RecordFile& book, char drive, std::string_view vehicle);
// The loan report's figures of a card: the monthly payment (typed, or worked out) and the
// worked-out one, the schedule, and the payments made up to TO with what they paid and
// the balance left; no schedule and no payments without a term.
struct LoanReportFigures {
    LoanTerms terms;
    long long worked_out = 0, payment = 0;  // cents
    bool typed = false, differs = false;
    std::vector<ScheduleRow> schedule;
    std::vector<LoanPayment> payments;
    long long paid = 0, balance = 0;  // cents
};
LoanReportFigures loan_report_figures(const Card& card, RecordFile* maint_log, const ReportOptions& options);
// What a loan card's report says under the card.
std::vector<std::string> loan_summary_lines(const Card& card, RecordFile* maint_log, const ReportOptions& options);

// ---- The program ----

struct TlgtmState {
    enum class Mode {
        start,   // REPORT MENU #1 (or the requested report) comes next
        menu,    // the menu shows and keys are read
        report,  // the report of `report` runs
        leave,   // back to the report menu program
    };
    Mode mode = Mode::start;
    const ReportKind* report = nullptr;
    char drive = 0;
    RecordFile control;
    ControlRecord vehicle;  // record 1 of TML.CTL
    CompanyRecord company;
    ReportOptions options;
    RecordFile log;
    ReportFile report_file;
    MessageLine message;          // a message is on row 18 until the next key
    std::string pending_message;  // shown on REPORT MENU #1 once it is drawn
};

void run_tlgtm(Console& console);
