// The cost-per-mile report: what the vehicle cost over a date range and what each mile
// cost, by kind of cost and by maintenance code, on one page (REPORT.CPM).
#include <optional>
#include <string>
#include <vector>

#include "core/numbers.h"
#include "files/card_file.h"
#include "ledger/cost_per_mile.h"
#include "reports.h"

namespace {

constexpr const char* money_picture = "$$#####,.##";
constexpr const char* per_mile_picture = "$$#.###";
constexpr const char* distance_picture = "#########,.#";
constexpr int label_width = 30;

// Colours of the screen report, as in the totals screens of the other reports.
constexpr int title_colour = report_colour::title;
constexpr int heading_colour = report_colour::heading;
constexpr int label_colour = report_colour::listed;

std::string padded(std::string text, size_t width) {
    text.resize(width, ' ');
    return text;
}

// Label from column 4, the amount in columns 34-44 and its cost per mile in columns 50-56;
// without a cost per mile the line ends after the amount.
std::string amount_line(const std::string& label, double cost, const std::optional<double>& per_mile) {
    std::string line = "   " + padded(label, label_width) + home_amount(format_picture(money_picture, cost));
    if (per_mile) line += "     " + home_amount(format_picture(per_mile_picture, *per_mile));
    return line;
}

std::string amount_line(const std::string& label, const CostItem& item) {
    return amount_line(label, item.cost, item.per_mile);
}

// "PER MILE", or "PER KM" for a vehicle counted in km.
std::string per_distance(Units units) { return units_info(units).km ? "PER KM" : "PER MILE"; }
std::string column_heading(Units units) { return std::string(40, ' ') + "COST    " + per_distance(units); }
const std::string double_rule = std::string(33, ' ') + std::string(11, '=') + std::string(5, ' ') + std::string(7, '=');
const std::string sum_rule = std::string(33, ' ') + std::string(11, '-') + std::string(5, ' ') + std::string(7, '-');

struct CostReportLines {
    std::vector<std::string> head;     // title, company and vehicle, the period
    std::vector<std::string> figures;  // odometer, miles, gallons and MPG
    std::vector<std::string> costs;    // each kind of cost with its cost per mile, and all
    std::vector<std::string> by_code;  // the maintenance codes
    std::vector<std::string> closing;  // the loan legend and, without miles, why no cost per mile
};

CostReportLines report_lines(const CostPerMile& cpm, const ReportTexts& texts) {
    CostReportLines lines;
    const UnitsInfo& info = units_info(texts.units);
    lines.head = {
        std::string(30, ' ') + "** COST " + per_distance(texts.units) + " **",
        padded(texts.company, 71) + texts.vehicle,
        " ",
        "   FROM: " + padded(home_date(shown_text(cpm.from)), 8) + "   TO: " + padded(home_date(shown_text(cpm.to)), 8),
        " ",
    };
    lines.figures = {
        "   ODOMETER:" + format_picture(distance_picture, cpm.start_odometer) + "   TO" +
            format_picture(distance_picture, cpm.end_odometer) + distance_caption("   MILES DRIVEN =", texts.units) +
            format_picture(distance_picture, cpm.miles),
        // Without two full fills there is no average: the line ends at its label.
        padded("   " + std::string(info.volume) + ":", 12) + format_picture(distance_picture, cpm.gallons) + "   AVG-" +
            info.economy + " =" +
            (cpm.average_mpg ? format_picture("###.#", *cpm.average_mpg) : std::string()),
        " ",
    };
    lines.costs = {
        money_heading(column_heading(texts.units), "COST"),
        double_rule,
        amount_line("FUEL", cpm.fuel),
        amount_line("MAINTENANCE", cpm.maintenance),
        amount_line("LOANS  * INCLUDED IN CPM", cpm.loans),
        amount_line(cpm.insurance_cards_found ? "INSURANCE" : "INSURANCE (NO POLICY CARD)", cpm.insurance),
        sum_rule,
        amount_line("ALL", cpm.all),
        " ",
        // Shown so that the whole outlay is on the page, but never in a cost per mile.
        amount_line("LOANS  # NOT INCLUDED IN CPM", cpm.loans_not_counted, std::nullopt),
        " ",
    };
    lines.by_code.push_back("   MAINTENANCE BY CODE:");
    for (int i = 0; i < 8; ++i)
        lines.by_code.push_back(amount_line(std::string(1, "GHIJKLMN"[i]) + " = " + texts.maint[i], cpm.codes[i]));
    lines.by_code.push_back(" ");
    lines.closing.push_back("   LOAN:  * = Included In CPM      # = Not Included In CPM");
    if (!cpm.has_miles())
        lines.closing.push_back(std::string("   NO ") + info.distance + " DRIVEN IN THIS PERIOD: NO COST " +
                                per_distance(texts.units));
    return lines;
}

// The maintenance log and the policy cards lie beside the fuel log: the same drive and
// vehicle name, their own extensions.
std::string beside(const std::string& fuel_log_name, const std::string& extension) {
    return fuel_log_name.substr(0, fuel_log_name.rfind('.')) + extension;
}

CostPerMile compute_for(RecordFile& fuel_log, const ReportOptions& options, Units units) {
    RecordFile maint, insurance;
    bool have_maint = open_maint_log(maint, beside(fuel_log.name, ".MNT"));
    bool have_insurance = open_card_book(insurance, beside(fuel_log.name, std::string(insurance_layout().extension)),
                                         insurance_layout()) == CardBookOpen::opened;
    CostPerMile cpm = compute_cost_per_mile(&fuel_log, have_maint ? &maint : nullptr,
                                            have_insurance ? &insurance : nullptr, options.from, options.to, units);
    if (have_maint) close_file(maint);
    if (have_insurance) close_file(insurance);
    return cpm;
}

void write_rows(Console& console, int& row, const std::vector<std::string>& lines, int colour) {
    for (const std::string& line : lines) console.write_at(row++, 1, colour, line);
}

}  // namespace

void cost_defaults(RecordFile& fuel_log, ReportOptions& options) {
    RecordFile maint;
    bool have_maint = open_maint_log(maint, beside(fuel_log.name, ".MNT"));
    DateRange period = whole_period(&fuel_log, have_maint ? &maint : nullptr);
    if (have_maint) close_file(maint);
    options.from = period.from;
    options.to = period.to;
}

CostPerMile cost_report_figures(RecordFile& fuel_log, const ReportOptions& options, Units units) {
    return compute_for(fuel_log, options, units);
}

void print_cost_report(TextOutput& out, RecordFile& fuel_log, const ReportOptions& options,
                       const ReportTexts& texts) {
    CostReportLines lines = report_lines(cost_report_figures(fuel_log, options, texts.units), texts);
    int counter = 0;
    for (const auto* part : {&lines.head, &lines.figures, &lines.costs, &lines.by_code, &lines.closing})
        for (const std::string& line : *part) {
            out.write_line(line);
            ++counter;
        }
    fill_page(out, counter);
}

void show_cost_report(Console& console, RecordFile& fuel_log, const ReportOptions& options,
                      const ReportTexts& texts) {
    CostReportLines lines = report_lines(compute_for(fuel_log, options, texts.units), texts);
    const std::vector<std::string> title(lines.head.begin(), lines.head.begin() + 2);
    const std::vector<std::string> period(lines.head.begin() + 2, lines.head.end());

    // The costs first, then the maintenance codes under the same head: a screen each.
    console.clear_screen();
    int row = 1;
    write_rows(console, row, title, title_colour);
    write_rows(console, row, period, heading_colour);
    write_rows(console, row, lines.figures, heading_colour);
    write_rows(console, row, lines.costs, label_colour);
    write_rows(console, row, lines.closing, heading_colour);
    console.pause_loops(3000);

    console.clear_screen();
    row = 1;
    write_rows(console, row, title, title_colour);
    write_rows(console, row, period, heading_colour);
    write_rows(console, row, {lines.by_code.front(), " ", column_heading(texts.units), double_rule}, heading_colour);
    write_rows(console, row, {lines.by_code.begin() + 1, lines.by_code.end()}, label_colour);
    console.pause_loops(4000);
    console.clear_screen();
}
