// The reports of the four card books: IDENTIFICATION/REGISTRATION and INSURANCE print
// their cards; LOAN/LEASE prints each card with its amortisation schedule, the payments
// made so far (maintenance records with a loan code) and the balance; TIRES prints the
// history and the miles each set has run. Each is a list of blocks of lines, printed in
// pages of 66 lines (printer and report file) or shown a screen at a time.
#include <algorithm>
#include <optional>

#include "files/books.h"
#include "core/dates.h"
#include "core/numbers.h"
#include "ledger/card_figures.h"
#include "files/card_sheets.h"
#include "files/fuel_log_file.h"
#include "files/log_file.h"
#include "files/maint_log_file.h"
#include "files/travel_log_file.h"
#include "reports.h"

namespace {

// Fifteen lines fit on a screen, so a report of 40 lines takes three: 15, 15 and 10.
constexpr int first_screen_row = 3;
constexpr int last_screen_row = 17;
constexpr int title_row = 1, title_column = 2;  // the title and, at the page's column, the vehicle
constexpr int shown_width = 79;                  // a line is shown up to its 79th character

// Sums are kept in whole cents and become a decimal number only here, at the moment of printing:
// 123456 cents goes to the picture as 1234.56. A figure wider than its picture comes back with a
// "%" in it, which is what the loan report looks for before it uses the text.
std::string money(long long cents) { return home_amount(format_picture("$$#####,.##", static_cast<double>(cents) / 100.0)); }
std::string amount(long long cents) { return format_picture("#######,.##", static_cast<double>(cents) / 100.0); }
// The picture is eight characters wide, the same as the FROM, TO and distance columns of the tire
// sets. Changing one means changing the other.
std::string miles(double value) { return format_picture("#######,", value); }

// A table's columns: the heading over a rule of "=" as wide as the column, one blank
// between columns.
struct Column {
    // A view does not own its text, so the heading must outlive the table. It is filled from
    // literals and from the captions of the units.
    std::string_view heading;
    size_t width;
};

// Cells are matched to columns by position. A line is as long as the widths added up plus one
// blank for each column, so columns of 4 and 8 give 14 characters. Missing cells at the end become
// blanks, and a cell longer than its column is cut on the right, so the columns after it keep
// their place.
std::string table_line(const std::vector<Column>& columns, const std::vector<std::string>& cells) {
    std::string line;
    for (size_t i = 0; i < columns.size(); ++i) {
        std::string cell = i < cells.size() ? cells[i] : std::string();
        cell.resize(columns[i].width, ' ');
        line += " " + cell;
    }
    return line;
}

// The result is two lines, the headings and the rule under them. Both go through table_line, so
// they line up with the rows whatever the widths are.
std::vector<std::string> table_head(const std::vector<Column>& columns) {
    std::vector<std::string> headings, rules;
    for (const Column& c : columns) {
        headings.emplace_back(c.heading);
        rules.emplace_back(c.width, '=');
    }
    return {table_line(columns, headings), table_line(columns, rules)};
}

// Numbers stand at the right of their column.
std::string right(std::string text, size_t width) {
    // The test comes before the subtraction because sizes are unsigned: a text longer than the
    // column would otherwise ask for an enormous number of blanks. Such a text is returned whole.
    if (text.size() < width) text.insert(0, width - text.size(), ' ');
    return text;
}

// Stored text is made fit to show first and is then cut or padded to exactly the width. An empty
// field therefore still fills its column.
std::string fixed(std::string text, size_t width) {
    text = shown_text(text);
    text.resize(width, ' ');
    return text;
}


// A card is listed when its own date lies between FROM and TO; a card without a date
// always is (a blank FROM or TO sets no limit).
bool in_range(std::string_view date, const ReportOptions& options) {
    // Dates are compared as number keys, and both limits are inclusive: a card dated on FROM or on
    // TO is listed. A key of 0 means "no date" for the card and "no limit" for the options.
    const long key = card_date_key(date);
    if (key == 0) return true;
    if (options.from_key != 0 && key < options.from_key) return false;
    if (options.to_key != 0 && key > options.to_key) return false;
    return true;
}

// The layout is recognised by its address, not by its contents, so callers must pass the object
// the layout function returns. A copy, or the layout of a new book without a line here, would be
// taken for the tires and dated by the wrong field.
int dating_field(const CardLayout& layout) {
    if (&layout == &identification_layout()) return ident::purchase_date;
    if (&layout == &insurance_layout()) return insure::period_from;
    if (&layout == &loan_layout()) return loan::first_payment;
    return tire::date;
}

}  // namespace

// Records are numbered from 1, and each listed card keeps its record number. With record 2 deleted
// the list holds 1 and 3, so the numbers still lead back to the file.
std::vector<std::pair<long, Card>> listed_report_cards(RecordFile& book, const CardLayout& layout,
                                                       const ReportOptions& options) {
    std::vector<std::pair<long, Card>> cards;
    const int field = dating_field(layout);
    const long count = card_record_count(book);
    ScanReads scan(book);
    for (long n = 1; n <= count; ++n) {
        Card card = read_card(book, layout, n);
        if (card.live() && in_range(card.values[static_cast<size_t>(field)], options)) cards.emplace_back(n, card);
    }
    return cards;
}

namespace {

std::vector<std::pair<long, Card>> listed_cards(RecordFile& book, const CardLayout& layout,
                                                const ReportOptions& options) {
    return listed_report_cards(book, layout, options);
}

// One pass finds the earliest and the latest date among the live cards, comparing the keys but
// keeping the text as stored. Cards dated in March, January and June give January to June. Only
// the texts from and to are set; from_key and to_key are left as they were, and in_range reads
// those.
void defaults_of(RecordFile& book, const CardLayout& layout, ReportOptions& options) {
    const int field = dating_field(layout);
    long first = 0, last = 0;
    std::string from, to;
    const long count = card_record_count(book);
    for (long n = 1; n <= count; ++n) {
        Card card = read_card(book, layout, n);
        if (!card.live()) continue;
        const std::string& date = card.values[static_cast<size_t>(field)];
        const long key = card_date_key(date);
        if (key == 0) continue;
        // 0 stands for "none yet", so the first dated card sets both ends. The comma keeps both
        // assignments under the one condition: key and text must change together.
        if (first == 0 || key < first) first = key, from = date;
        if (last == 0 || key > last) last = key, to = date;
    }
    // A book without a dated card gives eight blanks at both ends, so the fields have the same
    // width as a real date.
    options.from = from.empty() ? std::string(8, ' ') : from.substr(0, 8);
    options.to = to.empty() ? std::string(8, ' ') : to.substr(0, 8);
}

// One block of one line, so that a report with nothing to list still prints a page or shows a
// screen that says why.
std::vector<std::vector<std::string>> no_cards_block(std::string_view what) {
    return {{" NO " + std::string(what) + " BETWEEN THESE DATES"}};
}

// Each card is a block of its own, which is what puts a blank line between two cards on the
// screen.
std::vector<std::vector<std::string>> sheets_of(RecordFile& book, const CardLayout& layout,
                                                const ReportOptions& options, std::string_view none) {
    std::vector<std::vector<std::string>> blocks;
    for (const auto& [n, card] : listed_cards(book, layout, options)) blocks.push_back(card_sheet_lines(layout, &card));
    if (blocks.empty()) return no_cards_block(none);
    return blocks;
}

// The vehicle's current odometer as the tire report counts it: the highest reading of
// its logs that are there, and of the tire records themselves.
double current_odometer(char drive, std::string_view vehicle, double tire_highest) {
    // Starting from the tire records' reading means a vehicle without any of the three logs still
    // gets an odometer. A log that does not open is passed over.
    double highest = tire_highest;
    // The same file object serves the three logs in turn, so each one is closed before the next is
    // opened.
    RecordFile log;
    if (open_fuel_log(log, fuel_log_name(drive, vehicle))) {
        const long count = fuel_record_count(log);
        ScanReads scan(log);
        for (long k = 1; k <= count; ++k) highest = std::max(highest, read_fuel_record(log, k).odometer_value());
        close_file(log);
    }
    if (open_maint_log(log, maint_log_name(drive, vehicle))) {
        const long count = maint_record_count(log);
        ScanReads scan(log);
        for (long n = 1; n <= count; ++n) {
            MaintRecord record = read_maint_record(log, n);
            // A deleted maintenance record does not count: a mistyped reading that was deleted
            // would otherwise hold the odometer too high and give the tires miles they never ran.
            if (!record.deleted()) highest = std::max(highest, record.odometer_value());
        }
        close_file(log);
    }
    if (open_travel_log(log, travel_log_name(drive, vehicle))) {
        highest = std::max(highest, highest_travel_odometer(log));
        close_file(log);
    }
    return highest;
}

// The screen uses only the title and the vehicle from this head; the company and the dates are
// there for the printed pages.
SheetHead head_of(std::string_view title, const ReportInput& in) {
    SheetHead head;
    head.title = std::string(title);
    head.company = in.texts.company;
    head.vehicle = in.texts.vehicle;
    head.subtitle = home_date(shown_text(in.options.from)) + " TO " + home_date(shown_text(in.options.to));
    return head;
}

// A screen at a time: the title and the vehicle on row 1, the lines on rows 3-17, a pause
// after each screen.
void show_blocks(Console& console, const SheetHead& head, const std::vector<std::vector<std::string>>& blocks) {
    // The blocks are joined into one list first, so a screen may end in the middle of a block. The
    // blank line goes between blocks and not before the first: blocks of 20 and 9 lines make 30
    // lines, which is two full screens.
    std::vector<std::string> lines;
    for (const auto& block : blocks) {
        if (!lines.empty()) lines.push_back("");
        lines.insert(lines.end(), block.begin(), block.end());
    }
    size_t next = 0;
    // The test stands at the end so that the title is shown even for an empty list. The index next
    // runs on from screen to screen, and exactly 15 lines give one screen with no empty one after
    // it.
    do {
        console.clear_screen();
        console.write_at(title_row, title_column, report_colour::title, head.title);
        console.write_at(title_row, report_page::vehicle_column, report_colour::title, head.vehicle);
        for (int row = first_screen_row; row <= last_screen_row && next < lines.size(); ++row, ++next) {
            std::string line = lines[next].substr(0, shown_width);
            console.write_at(row, 1, report_colour::listed, line);
        }
        console.pause_loops(3000);
    } while (next < lines.size());
    console.clear_screen();
}

// ---- identification and insurance ----

const char* const ident_title = "** IDENTIFICATION/REGISTRATION **";
const char* const insure_title = "** INSURANCE **";
const char* const loan_title = "** LOAN/LEASE **";
const char* const tire_title = "** TIRES **";

// These openers, and the default setters after them, tie the book's kind or layout to a fixed set
// of parameters, so that the four ReportKind records at the end can name them directly.
bool open_ident(RecordFile& file, std::string_view name) { return open_book(BookKind::identification, file, name); }
bool open_insure(RecordFile& file, std::string_view name) { return open_book(BookKind::insurance, file, name); }
bool open_loan(RecordFile& file, std::string_view name) { return open_book(BookKind::loan, file, name); }
bool open_tires(RecordFile& file, std::string_view name) { return open_book(BookKind::tires, file, name); }

void ident_defaults(RecordFile& book, ReportOptions& options) { defaults_of(book, identification_layout(), options); }
void insure_defaults(RecordFile& book, ReportOptions& options) { defaults_of(book, insurance_layout(), options); }
// From the first loan's first payment to the last due date of the loan that ends last, so
// that every payment of every loan counts.
void loan_defaults(RecordFile& book, ReportOptions& options) {
    // This first call sets FROM, and sets TO to the latest first payment; the loop then only moves
    // TO later.
    defaults_of(book, loan_layout(), options);
    long last = card_date_key(options.to);
    const long count = card_record_count(book);
    for (long n = 1; n <= count; ++n) {
        Card card = read_card(book, loan_layout(), n);
        const LoanTerms terms = loan_terms(card);
        if (!card.live() || !terms.first_payment || terms.term <= 0) continue;
        // The first payment is itself number one, so the last falls term - 1 months later: 36
        // payments from January 2024 end in December 2026. The loan that starts last need not end
        // last: 60 months from January 2020 outlast 12 months from January 2022, and TO becomes
        // December 2024.
        Date end = add_months(*terms.first_payment, terms.term - 1);
        if (card_date_key(end) > last) {
            last = card_date_key(end);
            options.to = date_text(end);
        }
    }
}
void tire_defaults(RecordFile& book, ReportOptions& options) { defaults_of(book, tire_layout(), options); }

// A vehicle without a maintenance log still gets its loan report, with no payments listed. The log
// must stay open until the blocks are built, because the payments are read from it for each card;
// the finished blocks hold their own text and outlive the file.
std::vector<std::vector<std::string>> loan_blocks_of(const ReportInput& in) {
    RecordFile maint;
    const bool have_maint = open_maint_log(maint, maint_log_name(in.drive, in.vehicle.name));
    auto blocks = loan_report_blocks(in.log, in.options, have_maint ? &maint : nullptr);
    if (have_maint) close_file(maint);
    return blocks;
}

// The odometer is worked out before the blocks because the miles of the sets depend on it. The
// tire book is therefore read twice, once for the highest reading and once for the figures.
std::vector<std::vector<std::string>> tire_blocks_of(const ReportInput& in) {
    return tire_report_blocks(in.log, in.options, tire_report_odometer(in.log, in.drive, in.vehicle.name),
                              in.texts.units);
}

// Here and in the functions below, paper and screen are fed from the same blocks, so a change to a
// block shows in both. Where the report is printed makes no difference to its content, so that
// parameter has no name.
void print_ident(TextOutput& out, PrintedOn, const ReportInput& in) {
    print_sheet_pages(out, head_of(ident_title, in), identification_report_blocks(in.log, in.options));
}
void show_ident(Console& console, const ReportInput& in) {
    show_blocks(console, head_of(ident_title, in), identification_report_blocks(in.log, in.options));
}
void print_insure(TextOutput& out, PrintedOn, const ReportInput& in) {
    print_sheet_pages(out, head_of(insure_title, in), insurance_report_blocks(in.log, in.options));
}
void show_insure(Console& console, const ReportInput& in) {
    show_blocks(console, head_of(insure_title, in), insurance_report_blocks(in.log, in.options));
}
void print_loan(TextOutput& out, PrintedOn, const ReportInput& in) {
    print_sheet_pages(out, head_of(loan_title, in), loan_blocks_of(in));
}
void show_loan(Console& console, const ReportInput& in) { show_blocks(console, head_of(loan_title, in), loan_blocks_of(in)); }
void print_tires(TextOutput& out, PrintedOn, const ReportInput& in) {
    print_sheet_pages(out, head_of(tire_title, in), tire_blocks_of(in));
}
void show_tires(Console& console, const ReportInput& in) {
    show_blocks(console, head_of(tire_title, in), tire_blocks_of(in));
}

}  // namespace

std::vector<std::vector<std::string>> identification_report_blocks(RecordFile& book, const ReportOptions& options) {
    return sheets_of(book, identification_layout(), options, "IDENTIFICATION CARDS");
}

std::vector<std::vector<std::string>> insurance_report_blocks(RecordFile& book, const ReportOptions& options) {
    return sheets_of(book, insurance_layout(), options, "INSURANCE CARDS");
}

// All the figures of one loan are worked out here, apart from their layout, so loan_summary_lines
// only has to turn them into text.
LoanReportFigures loan_report_figures(const Card& card, RecordFile* maint_log, const ReportOptions& options) {
    LoanReportFigures f;
    f.terms = loan_terms(card);
    f.worked_out = monthly_payment_cents(f.terms);
    f.typed = card.number_at(loan::monthly_payment) != 0;
    // A payment typed on the card wins over the worked-out one, and the schedule runs on it. With
    // 0 typed the worked-out payment is used and there is nothing to compare, so differs stays
    // false.
    f.payment = f.typed ? to_cents(card.number_at(loan::monthly_payment)) : f.worked_out;
    f.differs = f.typed && payment_differs(f.payment, f.worked_out);
    // Without a term there is no schedule. Payments, schedule, paid and balance are then left
    // unfilled, so a caller must test the term before using them, as loan_summary_lines does.
    if (f.terms.term <= 0) return f;
    // Payments count from the first day of the first payment's month, so that one made a
    // little early is not missed, up to TO.
    if (maint_log) {
        // A first payment due on 15 March gives 1 March, so money paid on 3 March counts. A card
        // without that date leaves 0.
        long from = 0;
        if (f.terms.first_payment)
            from = card_date_key(Date{f.terms.first_payment->year, f.terms.first_payment->month, 1});
        // FROM is deliberately not applied, only TO: it chooses which cards are listed, and
        // dropping earlier payments would make the balance too high.
        f.payments = loan_payments(*maint_log, from, static_cast<long>(options.to_key));
    }
    f.schedule = amortisation_schedule(f.terms, f.payment);
    for (const LoanPayment& p : f.payments) f.paid += p.cents;
    // This balance follows from the payments really made, unlike the BALANCE column of the
    // schedule, which assumes the planned ones.
    f.balance = balance_after(f.terms, f.payments);
    return f;
}

namespace {

// The amortisation schedule's lines under its heading. Its money columns are as wide as
// their pictures, or each wider by what its widest figure needs (a payment of a million
// and more) while a line still fits the page; a schedule whose figures would not fit even
// then gives nothing, never a figure behind "%".
std::optional<std::vector<std::string>> schedule_lines(const std::vector<ScheduleRow>& schedule,
                                                       size_t payments_made) {
    struct MoneyColumn {
        std::string_view heading;
        std::string picture;
        // A pointer to the member lets one loop measure and print all four columns. A further
        // money column needs only an entry in the list below, and the 73 adjusted.
        long long ScheduleRow::*figure;
    };
    std::vector<MoneyColumn> columns = {{"PAYMENT", "#######,.##", &ScheduleRow::payment},
                                        {"INTEREST", "#######,.##", &ScheduleRow::interest},
                                        {"PRINCIPAL", "#######,.##", &ScheduleRow::principal},
                                        {"BALANCE", "########,.##", &ScheduleRow::balance}};
    auto shown = [](const std::string& picture, long long cents) {
        return format_picture(picture, static_cast<double>(cents) / 100.0);
    };
    // "  NO  DUE DATE ... BALANCE  PAID" is 73 characters at the pictures' widths, and a
    // line is shown up to its 79th.
    size_t room = 79 - 73;
    for (MoneyColumn& column : columns) {
        // The whole schedule is tested, because the widest figure may stand in any row. The column
        // is held by reference, so the next test sees the picture just widened.
        auto fits = [&] {
            for (const ScheduleRow& row : schedule)
                if (shown(column.picture, row.*column.figure).find('%') != std::string::npos) return false;
            return true;
        };
        while (!fits()) {
            // The room is shared from left to right and not renewed for each column. A payment of
            // 1,234,567.89 is 12 characters against a picture of 11, so it takes one and leaves
            // five for the rest. This test also ends the loop, which could otherwise widen a
            // picture without limit.
            if (room == 0) return std::nullopt;
            column.picture.insert(0, "#");
            --room;
        }
    }
    std::string heading = "  NO  DUE DATE", rule = " ===  ========";
    for (const MoneyColumn& column : columns) {
        // The width is read after the widening, so heading, rule and figures agree. A heading must
        // not be longer than its picture, or the subtraction below wraps around; PRINCIPAL has 9
        // characters against 11.
        const size_t width = column.picture.size();
        heading += "  " + std::string(width - column.heading.size(), ' ') + std::string(column.heading);
        rule += "  " + std::string(width, '=');
    }
    std::vector<std::string> lines = {heading + "  PAID", rule + "  ===="};
    for (const ScheduleRow& row : schedule) {
        // A loan without a first payment has no due dates; eight blanks keep its money columns in
        // place.
        std::string line = " " + format_picture("###", row.number) + "  " +
                           (row.due ? home_date(*row.due) : std::string(8, ' '));
        for (const MoneyColumn& column : columns) line += "  " + shown(column.picture, row.*column.figure);
        // Rows are marked by the number of payments made, not by their dates: five payments mark
        // rows 1 to 5, even if two of them were made in the same month.
        if (static_cast<size_t>(row.number) <= payments_made) line += "   *";
        lines.push_back(line);
    }
    return lines;
}

}  // namespace

std::vector<std::string> loan_summary_lines(const Card& card, RecordFile* maint_log, const ReportOptions& options) {
    std::vector<std::string> lines;
    // The figures come first because both the heading lines and the early end for a card without a
    // term depend on them.
    const LoanReportFigures f = loan_report_figures(card, maint_log, options);
    const long long worked_out = f.worked_out, payment = f.payment;
    const LoanTerms& terms = f.terms;
    // A figure too wide for its picture (a payment worked out to a million and more) is
    // shown whole, each on a line of its own, rather than behind "%" on a line too long
    // for the page.
    const std::string shown_payment = money(payment), shown_worked_out = money(worked_out);
    // If either figure is too wide, both move to lines of their own, so the two are still printed
    // in the same form.
    if (shown_payment.find('%') == std::string::npos && shown_worked_out.find('%') == std::string::npos) {
        lines.push_back(" MONTHLY PAYMENT:" + shown_payment + "   WORKED OUT FROM AMOUNT, APR AND TERM:" + shown_worked_out);
    } else {
        auto whole = [](long long cents) {
            return home_amount(format_picture("$$##########,.##", static_cast<double>(cents) / 100.0));
        };
        lines.push_back(" MONTHLY PAYMENT:" + whole(payment));
        lines.push_back(" WORKED OUT FROM AMOUNT, APR AND TERM:" + whole(worked_out));
    }
    if (f.differs)
        lines.push_back(" * THE MONTHLY PAYMENT DIFFERS FROM THE WORKED-OUT ONE BY MORE THAN A CENT *");
    lines.push_back("");
    if (terms.term <= 0) {
        lines.push_back(" NO TERM IN MONTHS: NO SCHEDULE");
        return lines;
    }
    const std::vector<LoanPayment>& payments = f.payments;
    const std::vector<ScheduleRow>& schedule = f.schedule;
    lines.push_back(" AMORTISATION SCHEDULE");
    // An empty result means that no widening made the figures fit. The payments made and the
    // balance are still printed after the sentence that takes the schedule's place.
    if (std::optional<std::vector<std::string>> shown = schedule_lines(schedule, payments.size()))
        lines.insert(lines.end(), shown->begin(), shown->end());
    else
        lines.push_back(" * THE PAYMENT NEVER PAYS THE LOAN DOWN: ITS SCHEDULE IS TOO LARGE TO PRINT *");
    lines.push_back("");
    lines.push_back(" PAYMENTS MADE (MAINTENANCE RECORDS WITH LOAN CODE * OR #)");
    lines.push_back("  REC  DATE          AMOUNT  LOAN");
    for (const LoanPayment& p : payments)
        lines.push_back(" " + format_picture("####", static_cast<double>(p.position)) + "  " + home_date(fixed(p.date, 8)) + "  " +
                        amount(p.cents) + "    " + std::string(1, p.code));
    if (payments.empty()) lines.push_back(" NONE");
    lines.push_back("");
    // Whole, as the payment lines above, when the picture is too narrow; a balance grown
    // past any picture is said in words.
    auto sum = [](long long cents) {
        // The narrow picture is tried first, so ordinary sums look the same as elsewhere in the
        // report, and a sum of 1,234,567.89 falls through to the wider one.
        for (const char* picture : {"$$#####,.##", "$$##########,.##"}) {
            std::string text = format_picture(picture, static_cast<double>(cents) / 100.0);
            if (text.find('%') == std::string::npos) return home_amount(text);
        }
        return std::string(" TOO LARGE TO PRINT");
    };
    lines.push_back(" PAYMENTS: " + std::to_string(payments.size()) + "   PAID: " + sum(f.paid) +
                    "   BALANCE: " + sum(f.balance));
    return lines;
}

std::vector<std::vector<std::string>> loan_report_blocks(RecordFile& book, const ReportOptions& options,
                                                         RecordFile* maint_log) {
    std::vector<std::vector<std::string>> blocks;
    for (const auto& [n, card] : listed_cards(book, loan_layout(), options)) {
        // Sheet, payments and schedule go into one block, so each loan's figures stay together
        // under its own card.
        std::vector<std::string> block = card_sheet_lines(loan_layout(), &card);
        block.push_back("");
        // The list returned by the call lives until the loop ends, so its lines can be moved out
        // instead of copied.
        for (std::string& line : loan_summary_lines(card, maint_log, options)) block.push_back(std::move(line));
        blocks.push_back(std::move(block));
    }
    if (blocks.empty()) return no_cards_block("LOAN OR LEASE CARDS");
    return blocks;
}

TireReportFigures tire_report_figures(RecordFile& book, const ReportOptions& options, double current) {
    const CardLayout& layout = tire_layout();
    std::vector<Card> records;
    // Runs parallel to records: the first card, at index 0, has position 1. Both lists must grow
    // together.
    std::vector<long> positions;
    const long count = card_record_count(book);
    {
        // The braces around the reading end this object with the last record, before any figures
        // are worked out.
        ScanReads scan(book);
        for (long n = 1; n <= count; ++n) {
            records.push_back(read_card(book, layout, n));
            positions.push_back(n);
        }
    }
    TireReportFigures figures;
    figures.current_odometer = current;
    for (size_t i = 0; i < records.size(); ++i) {
        const Card& r = records[i];
        // Only the history and its cost are cut to the dates at this point; records itself stays
        // complete for the sets.
        if (!r.live() || !in_range(r.values[tire::date], options)) continue;
        figures.history.emplace_back(positions[i], r);
        // Tire costs are added as decimal amounts, not cents, and so go to their picture without
        // the division by 100.
        figures.cost += r.number_at(tire::cost);
    }
    // The sets are built from all the records and chosen by date afterwards. A set fitted within
    // the dates may have been taken off after TO, and leaving out that later record first would
    // make it look as if it were still on.
    for (const TireSet& set : tire_sets(records, positions, current))
        if (in_range(set.date, options)) figures.sets.push_back(set);
    return figures;
}

// No dates are taken here: the current odometer stays the same however narrow the range of the
// report is.
double tire_report_odometer(RecordFile& book, char drive, std::string_view vehicle) {
    std::vector<Card> records;
    const long count = card_record_count(book);
    for (long n = 1; n <= count; ++n) records.push_back(read_card(book, tire_layout(), n));
    return current_odometer(drive, vehicle, highest_tire_odometer(records));
}

std::vector<std::vector<std::string>> tire_report_blocks(RecordFile& book, const ReportOptions& options,
                                                         double current, Units units) {
    const CardLayout& layout = tire_layout();
    const TireReportFigures figures = tire_report_figures(book, options, current);
    // The ten columns and their blanks come to 78 characters, which leaves one to spare before the
    // screen cuts the line.
    const std::vector<Column> history_columns = {{"REC", 4},   {"DATE", 8},   {odometer_caption(units), 8}, {"POS", 3},
                                                 {"ACTION", 7}, {"BRAND", 14}, {"SIZE", 12},    {"TR", 2},
                                                 {"PSI", 3},   {"COST", 7}};
    std::vector<std::string> history = {" TIRE HISTORY (TR = TREAD DEPTH IN 32NDS)"};
    for (std::string& line : table_head(history_columns)) history.push_back(std::move(line));
    // Taken after the title and the two heading lines, so it is 3. If the count is unchanged after
    // the loop, nothing was listed and the sentence is added instead.
    const size_t history_head = history.size();
    for (const auto& listed : figures.history) {
        const long position = listed.first;
        const Card& r = listed.second;
        auto value = [&](int field) {
            return shown_value(layout.fields[static_cast<size_t>(field)], r.values[static_cast<size_t>(field)]);
        };
        // The cells must stand in the order of history_columns. The odometer is moved to the right
        // edge of its column, and brand and size are taken as stored and brought to their column's
        // width.
        history.push_back(table_line(history_columns,
                                     {format_picture("####", static_cast<double>(position)), value(tire::date),
                                      right(value(tire::odometer), 8), value(tire::position), value(tire::action),
                                      fixed(r.values[tire::brand], 14), fixed(r.values[tire::size], 12), value(tire::tread),
                                      value(tire::pressure), value(tire::cost)}));
    }
    if (history.size() == history_head) history.push_back(" NO TIRE RECORDS BETWEEN THESE DATES");
    history.push_back("");
    history.push_back(" TIRE COSTS:" + home_amount(format_picture("$$#####,.##", figures.cost)));

    // These eight columns make exactly 79 characters, the most a screen line shows. Widening one
    // means narrowing another.
    const std::vector<Column> set_columns = {{"REC", 4},   {"FITTED", 8}, {"WHEEL", 5}, {"BRAND", 16},
                                             {"SIZE", 14}, {"FROM", 8},   {"TO", 8},    {units_info(units).distance, 8}};
    std::vector<std::string> sets = {std::string(" ") + units_info(units).distance + " OF EACH SET"};
    for (std::string& line : table_head(set_columns)) sets.push_back(std::move(line));
    const size_t sets_head = sets.size();
    for (const TireSet& set : figures.sets) {
        // A set still on the vehicle has no reading at which it ended, so TO says "  ON NOW",
        // eight characters like the number it stands for.
        sets.push_back(table_line(set_columns, {format_picture("####", static_cast<double>(set.position)),
                                                home_date(fixed(set.date, 8)), set.wheel, set.brand, fixed(set.size, 14),
                                                miles(set.installed_at),
                                                set.still_on ? std::string("  ON NOW") : miles(set.ended_at),
                                                miles(set.miles)}));
    }
    if (sets.size() == sets_head) sets.push_back(" NO SETS FITTED BETWEEN THESE DATES");
    sets.push_back("");
    sets.push_back(" CURRENT ODOMETER:" + miles(figures.current_odometer));
    // Two blocks, the history before the sets. Neither is ever empty, since both carry headings
    // and a closing figure.
    return {history, sets};
}

// The request must be the text the report menu writes into record 1 for the same item, here "F4".
// The fields are named in the order of their declaration, which the language requires, so a new
// one has to go in its proper place.
ReportKind identification_report_kind() {
    return {.request = "F4", .menu_key = Key::none, .title = "  PRINT IDENTIFICATION/REGISTRATION  ", .title_column = 42,
            .bar_cell_before_title = false, .groups = {}, .extension = book_of(BookKind::identification).extension,
            .open = open_ident, .missing = "* NO IDENTIFICATION CARDS: ", .defaults = ident_defaults,
            .printing_message = "* PRINTING IDENTIFICATION/REGISTRATION REPORT - PLEASE WAIT *", .printing_column = 10,
            .creating_message = "* CREATING REPORT.IDR FILE - PLEASE WAIT *", .creating_column = 19,
            .report_file = "REPORT.IDR",
            .file_refusal = "* REPORT.IDR WOULD REPLACE THIS VEHICLE'S IDENTIFICATION CARDS - CHOOSE P OR S *",
            .print = print_ident, .show = show_ident};
}

// The message columns centre the text on 80 characters: the printing message has 43, which leaves
// 37, and half of that rounded up is 19. The title's column makes it end at column 78: 19
// characters from column 60. A changed text needs its column worked out again.
ReportKind insurance_report_kind() {
    return {.request = "F5", .menu_key = Key::none, .title = "  PRINT INSURANCE  ", .title_column = 60,
            .bar_cell_before_title = false, .groups = {}, .extension = book_of(BookKind::insurance).extension,
            .open = open_insure, .missing = "* NO INSURANCE CARDS: ", .defaults = insure_defaults,
            .printing_message = "* PRINTING INSURANCE REPORT - PLEASE WAIT *", .printing_column = 19,
            .creating_message = "* CREATING REPORT.INS FILE - PLEASE WAIT *", .creating_column = 19,
            .report_file = "REPORT.INS",
            .file_refusal = "* REPORT.INS WOULD REPLACE THIS VEHICLE'S INSURANCE CARDS - CHOOSE P OR S *",
            .print = print_insure, .show = show_insure};
}

// The same rules give 21 for the printing message of 39 characters and 64 for the title of 15.
ReportKind tire_report_kind() {
    return {.request = "F6", .menu_key = Key::none, .title = "  PRINT TIRES  ", .title_column = 64,
            .bar_cell_before_title = false, .groups = {}, .extension = book_of(BookKind::tires).extension,
            .open = open_tires, .missing = "* NO TIRE RECORDS: ", .defaults = tire_defaults,
            .printing_message = "* PRINTING TIRES REPORT - PLEASE WAIT *", .printing_column = 21,
            .creating_message = "* CREATING REPORT.TIR FILE - PLEASE WAIT *", .creating_column = 19,
            .report_file = "REPORT.TIR",
            .file_refusal = "* REPORT.TIR WOULD REPLACE THIS VEHICLE'S TIRE RECORDS - CHOOSE P OR S *",
            .print = print_tires, .show = show_tires};
}

// Unlike the other three, its defaults look past the dates on the cards to the end of the
// longest-running loan, so the TO offered may lie in the future.
ReportKind loan_report_kind() {
    return {.request = "F7", .menu_key = Key::none, .title = "  PRINT LOAN/LEASE  ", .title_column = 59,
            .bar_cell_before_title = false, .groups = {}, .extension = book_of(BookKind::loan).extension,
            .open = open_loan, .missing = "* NO LOAN/LEASE CARDS: ", .defaults = loan_defaults,
            .printing_message = "* PRINTING LOAN/LEASE REPORT - PLEASE WAIT *", .printing_column = 18,
            .creating_message = "* CREATING REPORT.LON FILE - PLEASE WAIT *", .creating_column = 19,
            .report_file = "REPORT.LON",
            .file_refusal = "* REPORT.LON WOULD REPLACE THIS VEHICLE'S LOAN/LEASE CARDS - CHOOSE P OR S *",
            .print = print_loan, .show = show_loan};
}
