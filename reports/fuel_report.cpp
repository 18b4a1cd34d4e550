// The fuel-log report: fill-ups between two dates, optionally only some paid codes, with
// the totals per paid code and the average miles per gallon of the period's full fills.
#include "core/numbers.h"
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

const std::string heading_line =
    "   DATE     ODOMETER   # GAL  FULL   MPG   COST ($)  PAID      COMMENTS        ";
const std::string heading_rule =
    " ========   ========   =====  ====  =====  ========  ====  ==================  ";
const std::string dash_line =
    " - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - -  ";

char fold_paid(char code) { return (code >= 'a' && code <= 'f') ? static_cast<char>(code - 32) : code; }

int paid_index(char folded) { return (folded >= 'A' && folded <= 'F') ? folded - 'A' : -1; }

struct FuelLineItems {
    std::string date, odometer, gallons, fill, mpg, cost, paid, comments;
};

// The line items of the record the scan listed last, its figures as the scan read them.
FuelLineItems line_items(const FuelRecord& record, const FuelScan& scan) {
    FuelLineItems items;
    items.date = scan.listed == 1 ? std::string(8, ' ') : fixed_width(record.date, 8);
    items.odometer = format_picture_of_text("######.#", record.odometer);
    items.gallons = positive_picture("###.#", scan.gallons, record.gallons);
    items.fill = shown_text(std::string(1, record.fill));
    items.mpg = positive_picture("###.#", record.mpg_value(), record.mpg);
    items.cost = positive_picture("###.##", scan.cost, record.cost);
    items.paid = shown_text(std::string(1, record.paid));
    items.comments = fixed_width(record.comments, 18);
    return items;
}

// One line of 77 characters, written whole: no part of it can meet the fit check or the
// printer's own line end after 80 characters, so this is what writing it piece by piece
// would give, at a fraction of the calls (a report over the longest log is 32,767 lines).
void print_record_line(TextOutput& out, const FuelLineItems& items) {
    std::string line;
    line.reserve(80);
    line += ' ';
    line += items.date;
    line += "   ";
    line += items.odometer;
    line += "   ";
    line += items.gallons;
    line += "    ";
    line += items.fill;
    line += "   ";
    line += items.mpg;
    line += "   ";
    line += items.cost;
    line += "     ";
    line += items.paid;
    line += "   ";
    line += items.comments;
    out.write_text(line);
    out.new_line();
}

void print_header(TextOutput& out, const ReportTexts& texts) {
    print_page_header(out, fuel_layout::title_column, "** FUEL-LOG **", texts, heading_line, heading_rule);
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
    case 0: return fixed_width(options.from, 8) + std::string(8, ' ');
    case 1: return "   TO           ";
    case 2: return fixed_width(options.to, 8) + std::string(8, ' ');
    default: return std::string(16, ' ');
    }
}

void print_totals(TextOutput& out, const ReportOptions& options, const ReportTexts& texts,
                  const FuelTotals& totals, double miles, const FuelAverage& average) {
    out.write_text("- TOTALS -");
    out.tab_to(fuel_layout::title_column);
    out.write_text("** FUEL-LOG **");
    out.tab_to(report_page::vehicle_column);
    out.write_line(texts.vehicle);
    out.write_line(" ");
    out.write_line(" ");
    write_figures(out, {{"** GRAND TOTAL: Miles =", "#########,.#", miles},
                        {"  Gallons =", "########,.#", totals.gallons},
                        {"  Cost =", "$$########,.##", totals.cost}});
    out.write_line(" ");
    out.write_line(" ");
    for (int i = 0; i < 6; ++i)
        write_figures(out, {{code_line_lead(i, options) + texts.paid[i] + "      Gallons =", "########,.#",
                             totals.code_gallons[i]},
                            {"  Cost =", "$$########,.##", totals.code_cost[i]}});
    out.write_line(" ");
    out.write_line(" ");
    write_figures(out, {{"   FOR AVG-MPG: Miles =", "#########,.#", average.miles},
                        {"  Gallons =", "########,.#", average.gallons},
                        {"  Cost =", "$$########,.##", average.cost}});
    out.write_line(" ");
    write_figures(out, {{"       AVG-MPG: ", "###.#", average.mpg}});
}

// ---- screen ----

void show_header(Console& console, const ReportTexts& texts) {
    console.clear_screen();
    console.set_colour(report_colour::title);
    console.write_text("** FUEL-LOG **");
    console.tab_to(report_page::vehicle_column);
    console.write_line(texts.vehicle);
    console.new_line();
    console.set_colour(report_colour::heading);
    console.write_line(heading_line);
    console.write_line(heading_rule);
}

void show_record_line(Console& console, int row, const FuelLineItems& items) {
    using namespace fuel_layout;
    console.set_colour(report_colour::listed);
    console.move_cursor(row, date_column);
    console.write_text(items.date);
    console.move_cursor(row, odometer_column);
    console.write_number(items.odometer);
    console.move_cursor(row, gallons_column);
    console.write_number(items.gallons);
    console.move_cursor(row, fill_column);
    console.write_text(items.fill);
    console.move_cursor(row, mpg_column);
    console.write_number(items.mpg);
    console.move_cursor(row, cost_column);
    console.write_number(items.cost);
    console.move_cursor(row, paid_column);
    console.write_text(items.paid);
    console.move_cursor(row, comments_column);
    console.write_text(items.comments);
}

void show_totals(Console& console, const ReportOptions& options, const ReportTexts& texts,
                 const FuelTotals& totals, double miles, const FuelAverage& average) {
    console.set_colour(report_colour::title);
    console.write_text("- TOTALS -");
    console.tab_to(fuel_layout::title_column);
    console.write_text("** FUEL-LOG **");
    console.tab_to(report_page::vehicle_column);
    console.write_line(texts.vehicle);
    console.new_line();
    console.set_colour(report_colour::total_lead);
    console.write_text("** GRAND TOTAL: ");
    show_figures(console, {{"Miles =", "#########,.#", miles},
                           {"  Gallons =", "########,.#", totals.gallons},
                           {"  Cost =", "$$########,.##", totals.cost}});
    console.new_line();
    console.new_line();
    for (int i = 0; i < 6; ++i) {
        std::string lead = code_line_lead(i, options);
        // The dates and "TO" stand out in white; the blanks after them and the code text
        // are in the code text's colour.
        size_t date_part = (i == 1) ? 5 : (i == 0 || i == 2) ? 8 : 0;
        console.set_colour(report_colour::heading);
        console.write_text(lead.substr(0, date_part));
        console.set_colour(report_colour::total_lead);
        console.write_text(lead.substr(date_part) + texts.paid[i]);
        show_figures(console, {{"      Gallons =", "########,.#", totals.code_gallons[i]},
                               {"  Cost =", "$$########,.##", totals.code_cost[i]}});
    }
    console.new_line();
    console.new_line();
    console.set_colour(report_colour::total_lead);
    console.write_text("   FOR AVG-MPG:");
    show_figures(console, {{" Miles =", "#########,.#", average.miles},
                           {"  Gallons =", "########,.#", average.gallons},
                           {"  Cost =", "$$########,.##", average.cost}});
    console.new_line();
    console.set_colour(report_colour::total_lead);
    console.write_text("       AVG-MPG: ");
    console.set_colour(report_colour::figure);
    console.write_number(format_picture("###.#", average.mpg));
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

std::optional<FuelRecord> next_listed_fuel_record(FuelScan& scan, const ReportOptions& options,
                                                  FuelTotals& totals) {
    while (!scan.over && scan.next <= scan.count) {
        long k = scan.next;
        FuelRecord record = read_fuel_record(*scan.log, k);
        std::int64_t key = k == 1 ? scan.record1_key : date_key(record.date);
        Verdict verdict = fuel_verdict(k, key, record.paid, options);
        if (verdict == Verdict::scan_over) {
            // The log is kept in date order: a later record inside the range again is
            // taken to be a typing slip and not looked at.
            scan.over = true;
            return std::nullopt;
        }
        scan.next = k + 1;
        if (verdict == Verdict::skipped) continue;

        scan.listed = k;
        double gallons = scan.gallons = record.gallons_value();
        double cost = scan.cost = record.cost_value();
        double odometer = scan.odometer = record.odometer_value();
        totals.gallons += gallons;
        totals.cost += cost;
        int code = k == 1 ? -1 : paid_index(fold_paid(record.paid));
        if (code >= 0 && options.paid[code] == fold_paid(record.paid)) {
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
        return record;
    }
    return std::nullopt;
}

bool fuel_records_may_follow(const FuelScan& scan) { return !scan.over && scan.next <= scan.count; }

FuelAverage fuel_average(RecordFile& log, const ReportOptions& options, const FuelTotals& totals) {
    const FuelAverage none;
    // Miles travelled are known only when every fill-up of the period is listed.
    if (options.partial_paid) return none;
    ScanReads scan(log);
    long count = fuel_record_count(log);
    // The walks look at dates and fill flags alone, on the record's bytes.
    auto key_of = [&](long k) {
        read_record(log, k);
        return date_key(std::string_view(log.buffer).substr(fuel_field::date.offset, fuel_field::date.width));
    };
    auto full_at = [&](long k) {
        read_record(log, k);
        char fill = log.buffer[fuel_field::fill.offset];
        return fill == 'Y' || fill == 'y';
    };

    // L, the last full fill of the period; the beginning record bounds every walk.
    long last = count;
    while (last > 1 && key_of(last) > options.to_key) --last;
    while (last > 1 && !full_at(last)) --last;
    if (last <= 1) return none;
    if (key_of(last) < options.from_key) return none;

    // F, the first full fill of the period: below the first record dated before FROM, the
    // tank's level is not known, so the walk goes back up to a full fill, never past L.
    long first = 1;
    for (long j = last - 1; j > 1; --j) {
        if (key_of(j) < options.from_key) {
            first = j + 1;
            while (first < last && !full_at(first)) ++first;
            break;
        }
    }
    if (first >= last) return none;

    FuelAverage average;
    for (long k = first + 1; k <= last; ++k) {
        FuelFigures record = read_fuel_figures(log, k);
        average.gallons += record.gallons;
        average.cost += record.cost;
    }
    average.miles = read_fuel_figures(log, last).odometer - read_fuel_figures(log, first).odometer;
    // Gallons summing to 0 come only from damaged records; such a period has no average.
    average.mpg = average.gallons != 0 ? average.miles / average.gallons : 0;
    if (totals.miles == 0) return none;
    return average;
}

void print_fuel_report(TextOutput& out, RecordFile& log, const ReportOptions& options,
                       const ReportTexts& texts) {
    ScanReads reads(log);
    FuelScan scan = start_fuel_scan(log);
    FuelTotals totals;
    print_report_pages(
        out, {last_body_line, 4, totals_fit_after_line, 17},
        {[&] { print_header(out, texts); },
         [&] {
             std::optional<FuelRecord> record = next_listed_fuel_record(scan, options, totals);
             if (record) print_record_line(out, line_items(*record, scan));
             return record ? 1 : 0;
         },
         [&] { return !fuel_records_may_follow(scan); },
         [&] {
             out.write_line(dash_line);
             out.write_line(" ");
             write_paid_legend(out, texts);
         },
         [&] {
             print_totals(out, options, texts, totals, options.partial_paid ? 0 : totals.miles,
                          fuel_average(log, options, totals));
         }});
}

void show_fuel_report(Console& console, RecordFile& log, const ReportOptions& options,
                      const ReportTexts& texts) {
    ScanReads reads(log);
    FuelScan scan = start_fuel_scan(log);
    FuelTotals totals;
    show_report_pages(console, {report_page::first_screen_row, last_screen_row, fuel_layout::rule_width},
                      {[&] { show_header(console, texts); },
                       [&](int row) {
                           std::optional<FuelRecord> record = next_listed_fuel_record(scan, options, totals);
                           if (record) show_record_line(console, row, line_items(*record, scan));
                           return record ? 1 : 0;
                       },
                       [&] { return !fuel_records_may_follow(scan); },
                       [&](int row) {
                           console.set_colour(report_colour::footer);
                           console.move_cursor(row, 1);
                           console.write_line(dash_line);
                           write_paid_legend(console, texts);
                       },
                       [&] {
                           show_totals(console, options, texts, totals, options.partial_paid ? 0 : totals.miles,
                                       fuel_average(log, options, totals));
                       }});
}
