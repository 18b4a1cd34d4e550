// The fuel-log report: fill-ups between two dates, optionally only some paid codes, with
// the totals per paid code and the average miles per gallon of the period's full fills.
#include <utility>

#include "core/numbers.h"
#include "ledger/economy.h"
#include "reports.h"

namespace {

constexpr int last_body_line = 55;         // the listing stops when the counter reaches it
constexpr int totals_fit_after_line = 44;  // beyond this the totals go to a page of their own
constexpr int last_screen_row = 20;

// Where the fuel report's parts stand: the title on the page and on the totals, the paid
// codes' legend under a page (B and E, C and F in columns of their own), and the listed
// items, which stand at the same columns on the page and on the screen.
namespace fuel_layout {
constexpr int title_column = 34;
constexpr int legend_second_column = 38, legend_third_column = 59;
constexpr int date_column = 2, odometer_column = 13, gallons_column = 24, fill_column = 33, mpg_column = 37,
              cost_column = 45, paid_column = 56, comments_column = 60;
constexpr int rule_width = 76;  // the screen's "=" rule under the listing
}  // namespace fuel_layout

const std::string title = "** FUEL-LOG **";
const std::string heading_line =
    "   DATE     ODOMETER   # GAL  FULL   MPG   COST ($)  PAID      COMMENTS        ";
// The headings in the vehicle's units: its volume over the gallons' five columns and its
// economy over the seven around the MPG's five.
std::string heading_line_in(Units units) {
    const UnitsInfo& info = units_info(units);
    std::string line = heading_line;
    line.replace(fuel_layout::gallons_column - 1, 5, info.volume_column);
    line.replace(fuel_layout::mpg_column - 2, 7, info.report_economy_column);
    return line;
}

// The headings in the vehicle's units and the home's currency ("COST ($)", "COST (EUR)").
std::string heading_line_in(Units units, Currency currency) {
    std::string line = heading_line_in(units);
    if (currency == Currency::dollar) return line;
    // "COST ($)" stands over the eight columns before the cost's last two.
    std::string cost = "COST " + currency_heading(currency);
    cost.resize(8, ' ');
    line.replace(line.find("COST ($)"), 8, cost);
    return line;
}

// A word of the totals in the vehicle's units, padded to the US word's width so that the
// figures keep their columns ("Km    " for "Miles ").
std::string unit_word(const char* word, const char* us_word) {
    std::string text = word;
    text.resize(std::max(text.size(), std::string_view(us_word).size()), ' ');
    return text;
}

// "   FOR AVG-MPG:" and "       AVG-MPG: " with the vehicle's economy, right-aligned.
std::string average_label(Units units, const char* tail) {
    std::string label = std::string("AVG-") + units_info(units).economy + tail;
    return std::string(label.size() < 16 ? 16 - label.size() : 0, ' ') + label;
}

// The lead of the figures the average is taken over, as wide in every unit.
std::string for_average_label(Units units) { return units == Units::us ? "   FOR AVG-MPG:" : "   FOR AVERAGE:"; }

const std::string heading_rule =
    " ========   ========   =====  ====  =====  ========  ====  ==================  ";
const std::string dash_line =
    " - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - -  ";

char fold_paid(char code) { return (code >= 'a' && code <= 'f') ? static_cast<char>(code - 32) : code; }

int paid_index(char folded) { return (folded >= 'A' && folded <= 'F') ? folded - 'A' : -1; }

const NumericPicture odometer_picture("######.#");
const NumericPicture gallons_picture("###.#");
const NumericPicture mpg_picture("###.#");
const NumericPicture cost_picture("###.##");

// The 77 characters of the line of the record the scan listed last, built on the record's
// bytes in the log's buffer, without a string per item (a report over the longest log is
// 32,767 lines); the screen shows its items at the same columns. No part of the line can meet the fit
// check or the printer's own line end after 80 characters, so it is written whole.
void build_record_line(ReportLine& line, const FuelScan& scan) {
    const std::string_view bytes(scan.log->buffer);
    auto field = [&](FieldSlice slice) {
        return bytes.substr(static_cast<size_t>(slice.offset), static_cast<size_t>(slice.width));
    };
    line.clear();
    line.blanks(1);
    if (scan.listed == 1)
        line.fixed("", 8);
    else if (home_date_order() == DateOrder::mdy)
        line.fixed(field(fuel_field::date), 8);
    else
        line.fixed(home_date(field(fuel_field::date)), 8);
    line.blanks(3);
    line.picture(odometer_picture, scan.odometer);
    line.blanks(3);
    line.positive_picture(gallons_picture, scan.gallons);
    line.blanks(4);
    line.fixed(field(fuel_field::fill), 1);
    line.blanks(3);
    FieldNumber mpg;
    read_field_number(field(fuel_field::mpg), mpg);
    line.positive_picture(mpg_picture, mpg);
    line.blanks(3);
    line.positive_picture(cost_picture, scan.cost);
    line.blanks(5);
    line.fixed(field(fuel_field::paid), 1);
    line.blanks(3);
    line.fixed(field(fuel_field::comments), 18);
}

void print_header(TextOutput& out, const ReportTexts& texts) {
    print_page_header(out, fuel_layout::title_column, title, texts, heading_line_in(texts.units, home_currency()),
                      heading_rule);
}

void write_paid_legend(TextOutput& out, const ReportTexts& texts) {
    using namespace fuel_layout;
    out.write_text("   PAID CODES:  A = " + texts.paid[0]);
    out.tab_to(legend_second_column);
    out.write_text("B = " + texts.paid[1]);
    out.tab_to(legend_third_column);
    out.write_line("C = " + texts.paid[2]);
    out.write_text("                D = " + texts.paid[3]);
    out.tab_to(legend_second_column);
    out.write_text("E = " + texts.paid[4]);
    out.tab_to(legend_third_column);
    out.write_line("F = " + texts.paid[5]);
}

// The 16 characters in front of each code text of the totals: the dates of the period.
std::string code_line_lead(int i, const ReportOptions& options) {
    switch (i) {
    case 0: return home_date(fixed_width(options.from, 8)) + std::string(8, ' ');
    case 1: return "   TO           ";
    case 2: return home_date(fixed_width(options.to, 8)) + std::string(8, ' ');
    default: return std::string(16, ' ');
    }
}

// The totals: on paper two blank lines under the heading where the screen, short of rows,
// has one; on the screen the dates and "TO" in front of the code texts stand out in white
// (the blanks after them and the code text are in the code text's colour), and the last
// line ends without its line end (row 24).
StyledLines totals_lines(const ReportOptions& options, const ReportTexts& texts, const FuelTotals& totals,
                         double miles, const FuelAverage& average) {
    using OnScreen = StyledLine::OnScreen;
    const UnitsInfo& units = units_info(texts.units);
    const std::string distance = unit_word(units.distance_word, "Miles") + " =";
    const std::string volume = unit_word(units.volume_word, "Gallons") + " =";
    StyledLines lines = {totals_heading_line(fuel_layout::title_column, title, texts), blank_line(OnScreen::empty_row),
                         blank_line(OnScreen::left_out),
                         figures_line("** GRAND TOTAL: ", {{distance, "#########,.#", miles},
                                                           {"  " + volume, "########,.#", totals.gallons},
                                                           {"  Cost =", "$$########,.##", totals.cost}}),
                         blank_line(OnScreen::empty_row), blank_line(OnScreen::empty_row)};
    for (int i = 0; i < 6; ++i) {
        std::string lead = code_line_lead(i, options);
        size_t date_part = (i == 1) ? 5 : (i == 0 || i == 2) ? 8 : 0;
        StyledLine line = figures_line(lead.substr(date_part) + texts.paid[i],
                                       {{"      " + volume, "########,.#", totals.code_gallons[i]},
                                        {"  Cost =", "$$########,.##", totals.code_cost[i]}});
        line.spans.insert(line.spans.begin(), {.text = lead.substr(0, date_part), .colour = report_colour::heading});
        lines.push_back(line);
    }
    lines.push_back(blank_line(OnScreen::empty_row));
    lines.push_back(blank_line(OnScreen::empty_row));
    lines.push_back(figures_line(for_average_label(texts.units), {{" " + distance, "#########,.#", average.miles},
                                                                  {"  " + volume, "########,.#", average.gallons},
                                                                  {"  Cost =", "$$########,.##", average.cost}}));
    lines.push_back(blank_line(OnScreen::empty_row));
    lines.push_back(figures_line(average_label(texts.units, ": "), {{"", "###.#", average.mpg}}));
    lines.back().ends_on_screen = false;
    return lines;
}

// ---- screen ----

void show_header(Console& console, const ReportTexts& texts) {
    show_page_header(console, title, texts, heading_line_in(texts.units, home_currency()), heading_rule);
}

// A listed record on the screen: the items of its printed line at their columns.
void show_record_line(Console& console, int row, const ReportLine& line) {
    using namespace fuel_layout;
    show_line_items(console, row, line,
                    {{date_column, false}, {odometer_column, true}, {gallons_column, true}, {fill_column, false},
                     {mpg_column, true}, {cost_column, true}, {paid_column, false}, {comments_column, false}});
}

}  // namespace

namespace {

std::string_view fuel_field_bytes(const RecordFile& log, FieldSlice slice) {
    return std::string_view(log.buffer).substr(static_cast<size_t>(slice.offset), static_cast<size_t>(slice.width));
}

bool full_fill(char fill) { return fill == 'Y' || fill == 'y'; }

// L, found from the end of the log; 0 when the period has no average.
long average_walk_end(RecordFile& log, const ReportOptions& options) {
    // Miles travelled are known only when every fill-up of the period is listed.
    if (options.partial_paid) return 0;
    ScanReads scan(log);
    auto key_of = [&](long k) {
        read_record(log, k);
        return date_key(fuel_field_bytes(log, fuel_field::date));
    };
    auto full_at = [&](long k) {
        read_record(log, k);
        return full_fill(log.buffer[static_cast<size_t>(fuel_field::fill.offset)]);
    };
    // The beginning record bounds every walk.
    long last = fuel_record_count(log);
    while (last > 1 && key_of(last) > options.to_key) --last;
    while (last > 1 && !full_at(last)) --last;
    if (last <= 1 || key_of(last) < options.from_key) return 0;
    return last;
}

// Record k, whose bytes are the log's buffer, taken into the walk when it is the next one
// before L. A record dated before FROM starts the search for F again, and the sums with
// it; after F the record's gallons and cost are added (amounts() gives them).
template <typename Amounts>
void take_into_walk(FuelAverageWalk& walk, long k, std::int64_t key, const RecordFile& log,
                    const ReportOptions& options, Amounts amounts) {
    if (k != walk.walked + 1 || k >= walk.last) return;
    walk.walked = k;
    if (key < options.from_key) {
        walk.seeking = true;
        walk.gallons = walk.cost = 0;
    } else if (walk.seeking) {
        if (full_fill(log.buffer[static_cast<size_t>(fuel_field::fill.offset)])) {
            walk.first = k;
            walk.seeking = false;
        }
    } else {
        auto [gallons, cost] = amounts();
        walk.gallons += gallons;
        walk.cost += cost;
    }
}

std::pair<double, double> amounts_in_buffer(const RecordFile& log) {
    return {text_to_number(fuel_field_bytes(log, fuel_field::gallons)),
            text_to_number(fuel_field_bytes(log, fuel_field::cost))};
}

}  // namespace

Verdict fuel_verdict(long k, std::int64_t key, char paid_code, const ReportOptions& options) {
    if (key < options.from_key) return Verdict::skipped;
    if (key > options.to_key) return Verdict::scan_over;
    // The beginning record has no paid code: it belongs to the report only when every code
    // is selected.
    if (k == 1) return options.partial_paid ? Verdict::skipped : Verdict::listed;
    char code = fold_paid(paid_code);
    if (code == ' ') return options.partial_paid ? Verdict::skipped : Verdict::listed;
    for (char selected : options.paid)
        if (selected != ' ' && selected == code) return Verdict::listed;
    return Verdict::skipped;
}

FuelScan start_fuel_scan(RecordFile& log) {
    FuelScan scan;
    scan.log = &log;
    scan.count = fuel_record_count(log);
    // The beginning record carries no date of its own; it counts as dated like the first
    // fill-up (zero bytes, and so 0, when there is none).
    scan.record1_key = date_key(read_fuel_record(log, 2).date);
    return scan;
}

bool advance_fuel_scan(FuelScan& scan, const ReportOptions& options, FuelTotals& totals) {
    RecordFile& log = *scan.log;
    while (!scan.over && scan.next <= scan.count) {
        long k = scan.next;
        read_record(log, k);
        const std::string_view bytes(log.buffer);
        auto field = [&](FieldSlice slice) {
            return bytes.substr(static_cast<size_t>(slice.offset), static_cast<size_t>(slice.width));
        };
        const char paid = bytes[static_cast<size_t>(fuel_field::paid.offset)];
        std::int64_t key = k == 1 ? scan.record1_key : date_key(field(fuel_field::date));
        Verdict verdict = fuel_verdict(k, key, paid, options);
        if (verdict == Verdict::scan_over) {
            // The log is kept in date order: a later record inside the range again is
            // taken to be a typing slip and not looked at.
            scan.over = true;
            return false;
        }
        scan.next = k + 1;
        if (verdict == Verdict::skipped) {
            if (scan.walks_average)
                take_into_walk(scan.average, k, key, log, options, [&] { return amounts_in_buffer(log); });
            continue;
        }

        scan.listed = k;
        read_field_number(field(fuel_field::gallons), scan.gallons);
        read_field_number(field(fuel_field::cost), scan.cost);
        read_field_number(field(fuel_field::odometer), scan.odometer);
        const double gallons = scan.gallons.value, cost = scan.cost.value, odometer = scan.odometer.value;
        if (scan.walks_average)
            take_into_walk(scan.average, k, key, log, options, [&] { return std::pair{gallons, cost}; });
        totals.gallons += gallons;
        totals.cost += cost;
        int code = k == 1 ? -1 : paid_index(fold_paid(paid));
        if (code >= 0 && options.paid[code] == fold_paid(paid)) {
            totals.code_gallons[code] += gallons;
            totals.code_cost[code] += cost;
        }
        if (!options.partial_paid) {
            if (!totals.any_listed) {
                totals.start_odometer = odometer;
            } else {
                totals.last_odometer = odometer;
                totals.miles = totals.last_odometer - totals.start_odometer;
            }
        }
        totals.any_listed = true;
        return true;
    }
    return false;
}

std::optional<FuelRecord> next_listed_fuel_record(FuelScan& scan, const ReportOptions& options,
                                                  FuelTotals& totals) {
    if (!advance_fuel_scan(scan, options, totals)) return std::nullopt;
    return read_fuel_record(*scan.log, scan.listed);
}

bool fuel_records_may_follow(const FuelScan& scan) { return !scan.over && scan.next <= scan.count; }

void begin_fuel_average(FuelScan& scan, const ReportOptions& options) {
    scan.average = FuelAverageWalk{};
    scan.average.last = average_walk_end(*scan.log, options);
    scan.walks_average = true;
}

FuelAverage finish_fuel_average(FuelScan& scan, const ReportOptions& options, const FuelTotals& totals,
                                Units units) {
    const FuelAverage none;
    FuelAverageWalk& walk = scan.average;
    if (!scan.walks_average || walk.last <= 1) return none;
    RecordFile& log = *scan.log;
    ScanReads reads(log);
    for (long k = walk.walked + 1; k < walk.last; ++k) {
        read_record(log, k);
        take_into_walk(walk, k, date_key(fuel_field_bytes(log, fuel_field::date)), log, options,
                       [&] { return amounts_in_buffer(log); });
    }
    // No full fill after the last record dated before FROM, short of L.
    if (walk.seeking) return none;
    FuelFigures at_last = read_fuel_figures(log, walk.last);
    FuelAverage average;
    average.gallons = walk.gallons + at_last.gallons;
    average.cost = walk.cost + at_last.cost;
    average.miles = at_last.odometer - read_fuel_figures(log, walk.first).odometer;
    // Fuel summing to 0 comes only from damaged records; such a period has no average.
    average.mpg = economy(average.miles, average.gallons, units).value_or(0);
    if (totals.miles == 0) return none;
    return average;
}

FuelAverage fuel_average(RecordFile& log, const ReportOptions& options, const FuelTotals& totals, Units units) {
    FuelScan walk_alone = start_fuel_scan(log);
    begin_fuel_average(walk_alone, options);
    return finish_fuel_average(walk_alone, options, totals, units);
}

namespace {

// A fuel report under way, the same steps for the printer and the screen: the scan with
// its average walk, the totals, and the line of the record listed last.
struct FuelReportRun {
    const ReportOptions& options;
    const ReportTexts& texts;
    ScanReads reads;
    FuelScan scan;
    FuelTotals totals;
    ReportLine line;
    FuelReportRun(RecordFile& log, const ReportOptions& o, const ReportTexts& t)
        : options(o), texts(t), reads(log), scan(start_fuel_scan(log)) {
        begin_fuel_average(scan, options);
    }
    // The line of the next listed record; false when the listing is over.
    bool next_line() {
        if (!advance_fuel_scan(scan, options, totals)) return false;
        build_record_line(line, scan);
        return true;
    }
    bool done() const { return !fuel_records_may_follow(scan); }
    StyledLines totals_body() {
        return totals_lines(options, texts, totals, options.partial_paid ? 0 : totals.miles,
                            finish_fuel_average(scan, options, totals, texts.units));
    }
};

}  // namespace

void print_fuel_report(TextOutput& out, RecordFile& log, const ReportOptions& options,
                       const ReportTexts& texts) {
    FuelReportRun run(log, options, texts);
    print_report_pages(out, {last_body_line, 4, totals_fit_after_line, 17},
                       {[&](TextOutput& page) { print_header(page, texts); },
                        [&] {
                            if (!run.next_line()) return 0;
                            out.write_line(run.line.text());
                            return 1;
                        },
                        [&] { return run.done(); },
                        [&](TextOutput& page) {
                            page.write_line(dash_line);
                            page.write_line(" ");
                            write_paid_legend(page, texts);
                        },
                        [&] { print_lines(out, run.totals_body()); }});
}

std::string fuel_report_line(RecordFile& log, long k) {
    const ReportOptions options = every_record_options();
    FuelScan scan = start_fuel_scan(log);
    scan.next = k;
    FuelTotals totals;
    if (!advance_fuel_scan(scan, options, totals) || scan.listed != k) return "";
    ReportLine line;
    build_record_line(line, scan);
    return std::string(line.text());
}

void show_fuel_report(Console& console, RecordFile& log, const ReportOptions& options,
                      const ReportTexts& texts) {
    FuelReportRun run(log, options, texts);
    show_report_pages(console, {report_page::first_screen_row, last_screen_row, fuel_layout::rule_width},
                      {[&] { show_header(console, texts); },
                       [&](int row) {
                           if (!run.next_line()) return 0;
                           show_record_line(console, row, run.line);
                           return 1;
                       },
                       [&] { return run.done(); },
                       [&](int row) {
                           console.set_colour(report_colour::footer);
                           console.move_cursor(row, 1);
                           console.write_line(dash_line);
                           write_paid_legend(console, texts);
                       },
                       [&] { show_lines(console, run.totals_body()); }});
}
