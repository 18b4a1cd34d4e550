// The travel-log report: the trips between two dates, optionally of some travel codes
// only, two lines a trip (the purpose under the destination, so that both print whole),
// and the totals per travel code with each code's share of the period's miles (km for a
// vehicle counted in km: the headings say which).
#include "core/dates.h"
#include "core/numbers.h"
#include "reports.h"

namespace {

constexpr int last_body_line = 55;  // a trip's two lines end at or before this line
constexpr int totals_lines = 12;
constexpr int last_screen_row = 20;

const std::string title = "** TRAVEL-LOG **";
const std::string heading_line = "   DATE      START      END     MILES  CODE DESTINATION / PURPOSE      TOLLS";
const std::string heading_rule = " ========  ========  ========  ======= ==== ========================  =======";
const std::string dash_line =
    " - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - -  ";
const std::string totals_heading = "   CODE             TRIPS         MILES   SHARE          TOLLS";
const std::string totals_rule = "   ====             =====         =====   =====          =====";

// Where the travel report's parts stand: the title on the page and on the totals, the
// travel codes' legend under a page (B and D in a column of their own), and a trip's items,
// which stand at the same columns on the page and on the screen; the purpose under the
// destination.
namespace travel_layout {
constexpr int title_column = 33;
constexpr int legend_second_column = 38;
constexpr int date_column = 2, start_column = 12, end_column = 22, miles_column = 32, code_column = 42,
              destination_column = 45, tolls_column = 71;
constexpr int purpose_column = destination_column;
constexpr int rule_width = 76;  // the screen's "=" rule under the listing
}  // namespace travel_layout

// A trip's two lines, written once for the printer, a report file and the screen: on paper
// the items with the blanks between them, on the screen each item at its column.
StyledLines trip_lines(const TravelRecord& trip) {
    using namespace travel_layout;
    const int listed = report_colour::listed;
    auto blanks = [&](std::string text) -> Span { return {.text = std::move(text), .colour = listed}; };
    auto item = [&](std::string text, int column) -> Span {
        return {.text = std::move(text), .colour = listed, .screen_column = column};
    };
    auto number = [&](std::string text, int column) -> Span {
        return {.text = std::move(text), .colour = listed, .number = true, .screen_column = column};
    };
    StyledLine first = {.spans = {blanks(" "),
                                  item(home_date(fixed_width(trip.date, 8)), date_column),
                                  blanks("  "),
                                  number(format_picture("######.#", trip.start_value()), start_column),
                                  blanks("  "),
                                  number(format_picture("######.#", trip.end_value()), end_column),
                                  blanks("  "),
                                  number(format_picture("#####.#", trip.miles()), miles_column),
                                  blanks("   "),
                                  item(shown_text(std::string(1, trip.code)), code_column),
                                  blanks("  "),
                                  item(fixed_width(trip.destination, 24), destination_column),
                                  blanks("  "),
                                  number(positive_picture("####.##", trip.tolls_value()), tolls_column)}};
    StyledLine second = {
        .spans = {blanks(std::string(purpose_column - 1, ' ')), item(fixed_width(trip.purpose, 24), purpose_column)}};
    return {first, second};
}

void print_header(TextOutput& out, const ReportTexts& texts) {
    print_page_header(out, travel_layout::title_column, title, texts, money_heading(distance_caption(heading_line, texts.units), "TOLLS"), heading_rule);
}

void write_code_legend(TextOutput& out, const ReportTexts& texts) {
    out.write_text("   TRAVEL CODES:  A = " + texts.travel[0]);
    out.tab_to(travel_layout::legend_second_column);
    out.write_line("B = " + texts.travel[1]);
    out.write_text("                  C = " + texts.travel[2]);
    out.tab_to(travel_layout::legend_second_column);
    out.write_line("D = " + texts.travel[3]);
}

// The share of the period's miles, blank when the period has none.
std::string share_text(double miles, double period_miles) {
    if (!(period_miles > 0)) return "      ";
    return format_picture("###.#", miles / period_miles * 100) + "%";
}

struct TotalsLine {
    std::string lead;  // 17 characters: the code and its text, or ALL TRIPS
    std::string trips, miles, share, tolls;
};

std::vector<TotalsLine> totals_lines_of(const TravelTotals& totals, const ReportTexts& texts) {
    std::vector<TotalsLine> lines;
    for (int i = 0; i < 4; ++i)
        lines.push_back({std::string("   ") + static_cast<char>('A' + i) + " = " + texts.travel[i],
                         format_picture("#####", static_cast<double>(totals.code_trips[i])),
                         format_picture("#########,.#", totals.code_miles[i]),
                         share_text(totals.code_miles[i], totals.period_miles),
                         home_amount(format_picture("$$#######,.##", totals.code_tolls[i]))});
    lines.push_back({fixed_width("   ALL TRIPS", 17), format_picture("#####", static_cast<double>(totals.trips)),
                     format_picture("#########,.#", totals.miles), share_text(totals.miles, totals.period_miles),
                     home_amount(format_picture("$$#######,.##", totals.tolls))});
    return lines;
}

// A totals line: its lead in the lead's colour, the figures and the blanks between them in
// the figures' colour.
StyledLine styled_totals_line(const TotalsLine& line) {
    const int figure = report_colour::figure;
    return {.spans = {{.text = line.lead + "   ", .colour = report_colour::total_lead},
                      {.text = line.trips, .colour = figure, .number = true},
                      {.text = "  ", .colour = figure},
                      {.text = line.miles, .colour = figure, .number = true},
                      {.text = "  " + line.share + "  ", .colour = figure},
                      {.text = line.tolls, .colour = figure, .number = true}}};
}

// The totals; the screen shows the blank lines as empty rows.
StyledLines travel_totals_lines(const ReportOptions& options, const ReportTexts& texts, const TravelTotals& totals) {
    using OnScreen = StyledLine::OnScreen;
    auto heading = [](std::string text) -> StyledLine {
        return {.spans = {{.text = std::move(text), .colour = report_colour::heading}}};
    };
    StyledLines lines = {totals_heading_line(travel_layout::title_column, title, texts),
                         blank_line(OnScreen::empty_row),
                         heading(" " + home_date(fixed_width(options.from, 8)) + " TO " + home_date(fixed_width(options.to, 8))),
                         blank_line(OnScreen::empty_row),
                         heading(money_heading(distance_caption(totals_heading, texts.units), "TOLLS")),
                         heading(totals_rule)};
    std::vector<TotalsLine> code_lines = totals_lines_of(totals, texts);
    for (int i = 0; i < 4; ++i) lines.push_back(styled_totals_line(code_lines[i]));
    lines.push_back(blank_line(OnScreen::empty_row));
    lines.push_back(styled_totals_line(code_lines[4]));
    return lines;
}

// ---- screen ----

void show_header(Console& console, const ReportTexts& texts) {
    show_page_header(console, title, texts, money_heading(distance_caption(heading_line, texts.units), "TOLLS"), heading_rule);
}

}  // namespace

Verdict travel_verdict(const TravelRecord& trip, std::int64_t key, const ReportOptions& options) {
    if (!trip.live()) return Verdict::skipped;
    if (key < options.from_key || key > options.to_key) return Verdict::skipped;
    int slot = trip.code_slot();
    // A trip without one of the four codes (only from a damaged or edited log) belongs to
    // the report only while every code is selected, as a fill-up without a paid code does.
    if (slot < 0) return options.partial_travel ? Verdict::skipped : Verdict::listed;
    return options.travel[slot] == "ABCD"[slot] ? Verdict::listed : Verdict::skipped;
}

void travel_defaults(RecordFile& log, ReportOptions& options) {
    // The whole period: the earliest and the latest date of the live trips; an empty log
    // gives the placeholder's empty date for both.
    ScanReads reads(log);
    const long count = travel_record_count(log);
    std::int64_t first = 0, last = 0;
    options.from = options.to = read_travel_record(log, 1).date;
    for (long k = 1; k <= count; ++k) {
        TravelRecord trip = read_travel_record(log, k);
        if (!trip.live()) continue;
        std::int64_t key = date_key(trip.date);
        if (first == 0 || key < first) {
            first = key;
            options.from = trip.date;
        }
        if (last == 0 || key > last) {
            last = key;
            options.to = trip.date;
        }
    }
}

TravelScan start_travel_scan(RecordFile& log) {
    TravelScan scan;
    scan.log = &log;
    scan.count = travel_record_count(log);
    return scan;
}

// Trips are entered as they are remembered, not always in date order: the whole log is
// read, and every trip of the period is listed wherever it lies.
std::optional<TravelRecord> next_listed_trip(TravelScan& scan, const ReportOptions& options, TravelTotals& totals) {
    while (scan.next <= scan.count) {
        TravelRecord trip = read_travel_record(*scan.log, scan.next++);
        std::int64_t key = date_key(trip.date);
        if (trip.live() && key >= options.from_key && key <= options.to_key) totals.period_miles += trip.miles();
        if (travel_verdict(trip, key, options) != Verdict::listed) continue;
        ++totals.trips;
        totals.miles += trip.miles();
        totals.tolls += trip.tolls_value();
        int slot = trip.code_slot();
        if (slot >= 0) {
            ++totals.code_trips[slot];
            totals.code_miles[slot] += trip.miles();
            totals.code_tolls[slot] += trip.tolls_value();
        }
        return trip;
    }
    return std::nullopt;
}

namespace {

// The listing a trip ahead, so that a page knows whether another trip follows it.
struct TripAhead {
    TravelScan scan;
    const ReportOptions& options;
    TravelTotals& totals;
    std::optional<TravelRecord> ahead;
    TripAhead(RecordFile& log, const ReportOptions& o, TravelTotals& t)
        : scan(start_travel_scan(log)), options(o), totals(t), ahead(next_listed_trip(scan, o, t)) {}
    std::optional<TravelRecord> next() {
        std::optional<TravelRecord> trip = ahead;
        if (trip) ahead = next_listed_trip(scan, options, totals);
        return trip;
    }
    bool more() const { return ahead.has_value(); }
};

}  // namespace

TravelTotals print_travel_report(TextOutput& out, RecordFile& log, const ReportOptions& options,
                                 const ReportTexts& texts) {
    ScanReads reads(log);
    TravelTotals totals;
    TripAhead trips(log, options, totals);
    int counter = 0;
    for (;;) {
        print_header(out, texts);
        counter = report_page::header_lines;
        while (counter + 2 <= last_body_line && trips.more()) {
            print_lines(out, trip_lines(*trips.next()));
            counter += 2;
        }
        out.write_line(dash_line);
        out.write_line(" ");
        write_code_legend(out, texts);
        counter += 4;
        if (!trips.more()) break;
        fill_page(out, counter);
    }
    if (counter + 2 + totals_lines > page_length) {
        fill_page(out, counter);
        counter = 0;
    } else {
        out.write_line(std::string(report_page::rule_width, '='));
        out.write_line(" ");
        counter += 2;
    }
    print_lines(out, travel_totals_lines(options, texts, totals));
    fill_page(out, counter + totals_lines);
    return totals;
}

std::vector<std::string> trip_report_lines(const TravelRecord& trip) {
    std::vector<std::string> lines;
    for (const StyledLine& line : trip_lines(trip)) {
        std::string text;
        for (const Span& span : line.spans) text += span.text;
        lines.push_back(text);
    }
    return lines;
}

void show_travel_report(Console& console, RecordFile& log, const ReportOptions& options, const ReportTexts& texts) {
    ScanReads reads(log);
    TravelTotals totals;
    TripAhead trips(log, options, totals);
    int row = report_page::first_screen_row;
    for (;;) {
        show_header(console, texts);
        row = report_page::first_screen_row;
        while (row + 1 <= last_screen_row && trips.more()) {
            StyledLines lines = trip_lines(*trips.next());
            show_listing_line(console, row, lines[0]);
            show_listing_line(console, row + 1, lines[1]);
            row += 2;
        }
        if (!trips.more()) break;
        console.set_colour(report_colour::footer);
        console.move_cursor(row, 1);
        console.write_line(dash_line);
        write_code_legend(console, texts);
        console.pause_loops(3000);
    }
    console.set_colour(report_colour::heading);
    console.move_cursor(row, 1);
    console.write_text(" " + std::string(travel_layout::rule_width, '='));
    console.pause_loops(3000);
    console.clear_screen();
    show_lines(console, travel_totals_lines(options, texts, totals));
    console.pause_loops(4000);
    console.clear_screen();
}
