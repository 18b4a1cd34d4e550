// The maintenance, accessories and miscellaneous report: records between two dates,
// optionally only some paid codes, maintenance codes and loan or non-loan entries, with the
// grand total, the totals per paid code, per maintenance code and of the loan payments.
#include "core/numbers.h"
#include "reports.h"

namespace {

constexpr int last_body_line = page_length - 11;         // 55: a page holds 50 body lines
constexpr int totals_fit_after_line = page_length - 32;  // 34
constexpr int footer_screen_row = 18;

// Where the maintenance report's parts stand: the titles on the page and on the totals, the
// code legend under a page (the printer's one column further right), and the listed items,
// which stand at the same columns on the page and on the screen.
namespace maint_layout {
constexpr int title_column = 19;
constexpr int totals_title_column = 27;
constexpr int paid_legend_second_column = 35, paid_legend_third_column = 56;  // B and E, C and F
constexpr int maint_legend_columns[] = {27, 45, 63};                         // H to J, L to N
constexpr int date_column = 2, odometer_column = 13, description_column = 22, cost_column = 47, tax_column = 58,
              total_column = 65, codes_column = 77;
constexpr int rule_width = 78;  // the screen's "=" rule under the listing
}  // namespace maint_layout

const std::string title = "** MAINTENANCE/ACCESSORIES/MISCELLANEOUS-LOG **";
const std::string totals_title = "** MAINT/ACCESS/MISC-LOG **";
const std::string heading_line =
    "   DATE    ODOMETER      DESCRIPTION              COST     TAX     TOTAL   CODE";
const std::string heading_rule =
    " ========  ========  ========================    ======   =====   =======  ====";
const std::string loan_legend_printer = " LOAN:   * = Included In CPM      # = Not Included In CPM";
const std::string loan_legend_file = " LOAN:  * = Included In CPM      # = Not Included In CPM";

char fold(char code, char first, char last) {
    char lower_first = static_cast<char>(first + 32), lower_last = static_cast<char>(last + 32);
    return (code >= lower_first && code <= lower_last) ? static_cast<char>(code - 32) : code;
}

// The three code characters: paid, maintenance and loan.
char paid_code_of(std::string_view codes) { return fold(codes[0], 'A', 'F'); }
char maint_code_of(std::string_view codes) { return fold(codes[1], 'G', 'N'); }
char loan_code_of(std::string_view codes) { return codes[2]; }

// Whether a code is one of the letters still selected (a blank code never is).
template <size_t Size>
bool selected(char code, const std::array<char, Size>& slots) {
    if (code == ' ') return false;
    for (char slot : slots)
        if (slot != ' ' && slot == code) return true;
    return false;
}

void add(MaintAmounts& amounts, double cost, double tax, double total) {
    amounts.cost += cost;
    amounts.tax += tax;
    amounts.total += total;
}

// The date is hidden only while no code filter is in force: a code filter is a search,
// and the user must see when the found payments were made.
bool date_hidden(char hidden, const ReportOptions& options) {
    return hidden == 'Y' && !options.partial_paid && !options.partial_maint;
}

const NumericPicture odometer_picture("######");
const NumericPicture cost_picture("#####,.##");
const NumericPicture tax_picture("###.##");

// What a listing line shows of a record: its texts as stored and its amounts as read.
struct MaintLineFields {
    char hidden;
    std::string_view date, description, codes;
    const FieldNumber &odometer, &cost, &tax, &total;
};

// The 79 columns of a selected record's line, built in place (a report over the longest
// log is 32,767 lines); the screen shows its items at the same columns.
void build_record_line(ReportLine& line, const MaintLineFields& fields, const ReportOptions& options) {
    line.clear();
    line.blanks(1);
    if (date_hidden(fields.hidden, options))
        line.fixed("", 8);
    else if (home_date_order() == DateOrder::mdy)
        line.fixed(fields.date, 8);
    else
        line.fixed(home_date(fields.date), 8);
    line.blanks(3);
    line.positive_picture(odometer_picture, fields.odometer);
    line.blanks(3);
    line.fixed(fields.description, 24);
    line.blanks(1);
    line.positive_picture(cost_picture, fields.cost);
    line.blanks(2);
    line.positive_picture(tax_picture, fields.tax);
    line.blanks(1);
    line.positive_picture(cost_picture, fields.total);
    line.blanks(3);
    line.fixed(fields.codes, 3);
}

// The fields of the record a scan selected last, from its bytes in the log's buffer; the
// odometer is read into the given number.
MaintLineFields scanned_fields(const MaintScan& scan, FieldNumber& odometer) {
    const std::string_view bytes(scan.log->buffer);
    auto field = [&](FieldSlice slice) {
        return bytes.substr(static_cast<size_t>(slice.offset), static_cast<size_t>(slice.width));
    };
    read_field_number(field(maint_field::odometer), odometer);
    return {bytes[static_cast<size_t>(maint_field::hidden.offset)],
            field(maint_field::date),
            field(maint_field::description),
            field(maint_field::codes),
            odometer,
            scan.cost,
            scan.tax,
            scan.total};
}

// The column headings: the odometer's in the vehicle's distance, the cost's in the home's money.
std::string headings(const ReportTexts& texts) {
    std::string line = heading_line;
    line.replace(line.find("ODOMETER"), 8, odometer_caption(texts.units));
    return money_heading(line, "COST");
}

void print_header(TextOutput& out, const ReportTexts& texts) {
    print_page_header(out, maint_layout::title_column, title, texts, headings(texts), heading_rule);
}

// The code legend under every page. The printer's lines start one column further right
// and its two maintenance lines fill all 80 columns, so that the printer's own line end
// after the 80th character ends them; a report file has no such line end, so its lines are
// one column shorter and end with their own.
void write_code_legend(TextOutput& out, const ReportTexts& texts, bool printer_columns) {
    int shift = printer_columns ? 1 : 0;
    const std::string paid_lead = printer_columns ? " PAID:   A = " : " PAID:  A = ";
    const std::string paid_lead2 = printer_columns ? "         D = " : "        D = ";
    const std::string maint_lead = printer_columns ? " MAINT:  G = " : " MAINT: G = ";
    const std::string maint_lead2 = printer_columns ? "         K = " : "        K = ";
    using maint_layout::paid_legend_second_column, maint_layout::paid_legend_third_column;
    out.write_text(paid_lead + texts.paid[0]);
    out.tab_to(paid_legend_second_column + shift);
    out.write_text("B = " + texts.paid[1]);
    out.tab_to(paid_legend_third_column + shift);
    out.write_line("C = " + texts.paid[2]);
    out.write_text(paid_lead2 + texts.paid[3]);
    out.tab_to(paid_legend_second_column + shift);
    out.write_text("E = " + texts.paid[4]);
    out.tab_to(paid_legend_third_column + shift);
    out.write_line("F = " + texts.paid[5]);
    for (int line = 0; line < 2; ++line) {
        int base = line * 4;
        out.write_text((line == 0 ? maint_lead : maint_lead2) + texts.maint[base]);
        static constexpr char labels[] = "GHIJKLMN";
        for (int i = 1; i < 4; ++i) {
            out.tab_to(maint_layout::maint_legend_columns[i - 1] + shift);
            out.write_text(std::string(1, labels[base + i]) + " = " + texts.maint[base + i]);
        }
        if (!printer_columns) out.new_line();
    }
    out.write_line(printer_columns ? loan_legend_printer : loan_legend_file);
}

void print_footer(TextOutput& out, PrintedOn where, const ReportTexts& texts) {
    std::string dashes;
    for (int i = 0; i < 39; ++i) dashes += " -";
    out.write_line(dashes);
    out.write_line(" ");
    write_code_legend(out, texts, where == PrintedOn::printer);
}

// A totals line: what it is of, then the cost, tax and total.
StyledLine amounts_line(std::string lead, const MaintAmounts& amounts, const char* cost_label = " Cost =") {
    return figures_line(std::move(lead), {{cost_label, "$$########,.##", amounts.cost},
                                          {"  Tax =", "$$#######,.##", amounts.tax},
                                          {"  Total =", "$$########,.##", amounts.total}});
}

std::string dates_line(const ReportOptions& options) {
    return home_date(fixed_width(options.from, 8)) + " TO " + home_date(fixed_width(options.to, 8));
}

// The totals. The screen, short of rows, leaves out the second blank line under the
// heading, and its last line ends without its line end, which would scroll the totals off
// the top (row 24); its blank lines are blanks in the colour of what comes before.
StyledLines totals_lines(const ReportOptions& options, const ReportTexts& texts, const MaintTotals& totals) {
    using OnScreen = StyledLine::OnScreen;
    StyledLines lines = {
        totals_heading_line(maint_layout::totals_title_column, totals_title, texts),
        blank_line(OnScreen::as_printed, report_colour::title),
        blank_line(OnScreen::left_out),
        {.spans = {{.text = dates_line(options), .colour = report_colour::heading}}},
        blank_line(OnScreen::as_printed, report_colour::heading),
        amounts_line("** GRAND TOTAL: ", totals.grand, "Cost ="),
        blank_line(OnScreen::as_printed, report_colour::figure),
        blank_line(OnScreen::as_printed, report_colour::figure),
    };
    for (int i = 0; i < 6; ++i) lines.push_back(amounts_line(texts.paid[i], totals.paid[i]));
    lines.push_back(blank_line(OnScreen::as_printed, report_colour::figure));
    for (int i = 0; i < 8; ++i) lines.push_back(amounts_line("  " + texts.maint[i], totals.maint[i]));
    lines.push_back(blank_line(OnScreen::as_printed, report_colour::figure));
    lines.push_back(amounts_line("         LOANS:", totals.loans));
    lines.back().ends_on_screen = false;
    return lines;
}

// ---- screen ----

void show_header(Console& console, const ReportTexts& texts) {
    console.clear_screen();
    console.set_colour(report_colour::title);
    console.write_text(title);
    console.tab_to(report_page::vehicle_column);
    console.write_line(texts.vehicle);
    console.write_line(" ");
    console.set_colour(report_colour::heading);
    console.write_line(headings(texts));
    console.write_line(heading_rule);
}

// A listed record on the screen: the items of its printed line at their columns.
void show_record_line(Console& console, int row, const ReportLine& line) {
    using namespace maint_layout;
    show_line_items(console, row, line,
                    {{date_column, false}, {odometer_column, true}, {description_column, false}, {cost_column, true},
                     {tax_column, true}, {total_column, true}, {codes_column, false}});
}

void show_footer(Console& console, const ReportTexts& texts) {
    console.set_colour(report_colour::footer);
    console.move_cursor(footer_screen_row, 1);
    std::string dashes;
    for (int i = 0; i < 39; ++i) dashes += " -";
    console.write_line(dashes);
    // The printer's columns: each maintenance line fills its row and the screen's wrap
    // after column 80 takes the next one to the following row.
    write_code_legend(console, texts, true);
}

}  // namespace

bool maint_filter_in_force(const ReportOptions& options) {
    return options.partial_paid || options.partial_maint || options.loan[loans_only] == 'Y' ||
           options.loan[not_loans] == 'Y';
}

namespace {

Verdict maint_verdict_of(std::string_view date, char status, std::string_view codes, const ReportOptions& options) {
    std::int64_t key = date_key(date);
    if (key < options.from_key) return Verdict::skipped;
    if (key > options.to_key) return Verdict::scan_over;
    if (status == 'D') return Verdict::deleted;
    if (options.partial_maint && !selected(maint_code_of(codes), options.maint)) return Verdict::skipped;
    if (options.partial_paid && !selected(paid_code_of(codes), options.paid)) return Verdict::skipped;
    char loan = loan_code_of(codes);
    if (options.loan[loans_only] == 'Y' && loan == ' ') return Verdict::skipped;
    if (options.loan[not_loans] == 'Y' && loan != ' ') return Verdict::skipped;
    return Verdict::listed;
}

}  // namespace

Verdict maint_verdict(const MaintRecord& record, const ReportOptions& options) {
    std::string codes = record.codes;
    codes.resize(3, '\0');
    return maint_verdict_of(record.date, record.status, codes, options);
}

MaintScan start_maint_scan(RecordFile& log) {
    MaintScan scan;
    scan.log = &log;
    scan.count = maint_record_count(log);
    return scan;
}

bool advance_maint_scan(MaintScan& scan, const ReportOptions& options, MaintTotals& totals) {
    RecordFile& log = *scan.log;
    while (scan.next <= scan.count) {
        read_record(log, scan.next);
        const std::string_view bytes(log.buffer);
        auto field = [&](FieldSlice slice) {
            return bytes.substr(static_cast<size_t>(slice.offset), static_cast<size_t>(slice.width));
        };
        const std::string_view codes = field(maint_field::codes);
        Verdict verdict = maint_verdict_of(field(maint_field::date), bytes[static_cast<size_t>(maint_field::status.offset)],
                                           codes, options);
        if (verdict == Verdict::scan_over) {
            // The log is kept in date order: the first later record ends the report.
            scan.next = scan.count + 1;
            return false;
        }
        ++scan.next;
        // A deleted record ends this step without a record, so that without a filter it
        // keeps its place in the listing as an empty line.
        if (verdict == Verdict::deleted) return false;
        if (verdict == Verdict::skipped) continue;

        read_field_number(field(maint_field::cost), scan.cost);
        read_field_number(field(maint_field::tax), scan.tax);
        read_field_number(field(maint_field::total), scan.total);
        const double cost = scan.cost.value, tax = scan.tax.value, total = scan.total.value;
        add(totals.grand, cost, tax, total);
        char paid = paid_code_of(codes);
        if (paid >= 'A' && paid <= 'F') add(totals.paid[paid - 'A'], cost, tax, total);
        char maint = maint_code_of(codes);
        if (maint >= 'G' && maint <= 'N') add(totals.maint[maint - 'G'], cost, tax, total);
        if (loan_code_of(codes) != ' ') add(totals.loans, cost, tax, total);
        return true;
    }
    return false;
}

std::optional<MaintRecord> next_selected_maint_record(MaintScan& scan, const ReportOptions& options,
                                                      MaintTotals& totals) {
    if (!advance_maint_scan(scan, options, totals)) return std::nullopt;
    return read_maint_record(*scan.log, scan.next - 1);
}

bool maint_scan_done(const MaintScan& scan) { return scan.next > scan.count; }

std::string maint_record_line(const MaintRecord& record, const ReportOptions& options) {
    std::string codes = record.codes;
    codes.resize(3, '\0');
    ReportLine line;
    const FieldNumber odometer = read_field_number(record.odometer), cost = read_field_number(record.cost),
                      tax = read_field_number(record.tax), total = read_field_number(record.total);
    build_record_line(line, {record.hidden, record.date, record.description, codes, odometer, cost, tax, total},
                      options);
    return std::string(line.text());
}

std::string maint_report_line(RecordFile& log, long n) {
    const ReportOptions options = every_record_options();
    MaintScan scan = start_maint_scan(log);
    scan.next = n;
    MaintTotals totals;
    if (!advance_maint_scan(scan, options, totals) || scan.next != n + 1) return "";
    ReportLine line;
    FieldNumber odometer;
    build_record_line(line, scanned_fields(scan, odometer), options);
    return std::string(line.text());
}

namespace {

// A maintenance report under way, the same steps for the printer and the screen: the scan,
// the totals and the line of the record selected last.
struct MaintReportRun {
    const ReportOptions& options;
    ScanReads reads;
    MaintScan scan;
    MaintTotals totals;
    const bool filter;
    ReportLine line;
    FieldNumber odometer;
    MaintReportRun(RecordFile& log, const ReportOptions& o)
        : options(o), reads(log), scan(start_maint_scan(log)), filter(maint_filter_in_force(o)) {}
    // What the next step lists: a record's line, the empty line a deleted record keeps
    // while no filter is in force, or nothing.
    enum class Step { line, empty_line, none };
    Step next() {
        if (!advance_maint_scan(scan, options, totals)) return filter ? Step::none : Step::empty_line;
        build_record_line(line, scanned_fields(scan, odometer), options);
        return Step::line;
    }
};

}  // namespace

void print_maint_report(TextOutput& out, PrintedOn where, RecordFile& log,
                        const ReportOptions& options, const ReportTexts& texts) {
    MaintReportRun run(log, options);
    print_report_pages(out, {last_body_line, 7, totals_fit_after_line, 25},
                       {[&](TextOutput& page) { print_header(page, texts); },
                        [&] {
                            MaintReportRun::Step step = run.next();
                            if (step == MaintReportRun::Step::none) return 0;
                            out.write_line(step == MaintReportRun::Step::line ? run.line.text() : " ");
                            return 1;
                        },
                        [&] { return maint_scan_done(run.scan); },
                        [&](TextOutput& page) { print_footer(page, where, texts); },
                        [&] { print_lines(out, totals_lines(options, texts, run.totals)); }});
}

void show_maint_report(Console& console, RecordFile& log, const ReportOptions& options,
                       const ReportTexts& texts) {
    MaintReportRun run(log, options);
    show_report_pages(console, {report_page::first_screen_row, footer_screen_row - 1, maint_layout::rule_width},
                      {[&] { show_header(console, texts); },
                       [&](int row) {
                           MaintReportRun::Step step = run.next();
                           if (step == MaintReportRun::Step::line) show_record_line(console, row, run.line);
                           return step == MaintReportRun::Step::none ? 0 : 1;
                       },
                       [&] { return maint_scan_done(run.scan); }, [&](int) { show_footer(console, texts); },
                       [&] { show_lines(console, totals_lines(options, texts, run.totals)); }});
}
