// The card books' reports as the user gets them from the report generator (request F4-F7
// from the report menu, the options, the destination): REPORT.IDR, .INS, .LON and .TIR in
// pages of 66 lines, the printed cards, the loan's schedule, payments and balance, the
// tire history with the miles of each set, and the refusal of a missing book.
#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "cli_support.h"
#include "files/card_file.h"
#include "reports.h"
#include "reports_fixtures.h"
#include "test_support.h"

namespace {

using namespace report_fixtures;

std::vector<std::string> lines_of(const std::string& bytes) {
    std::vector<std::string> lines;
    // Everything from the first 26 on is filler and is dropped. Without a 26, find returns npos
    // and substr keeps the whole text.
    std::string text = bytes.substr(0, bytes.find('\x1a'));
    size_t start = 0;
    // Only text closed by CR LF counts as a line: "A\r\nB" gives just "A". Two line ends in a row
    // give an empty line, which the page length checks rely on.
    for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

std::string trimmed(std::string line) {
    // For a line of blanks only, find_last_not_of returns npos; adding 1 wraps to 0 and the whole
    // line is erased.
    line.erase(line.find_last_not_of(' ') + 1);
    return line;
}

bool has_line(const std::vector<std::string>& lines, const std::string& wanted) {
    // Only the blanks at the end of a line are ignored. Leading blanks must match, so the wanted
    // text also fixes the column in which a line starts.
    for (const std::string& line : lines)
        if (trimmed(line) == wanted) return true;
    return false;
}

// A book of the vehicle VAN-2 holding the cards, written as the card programs write them.
void write_book(const CardLayout& layout, const std::vector<Card>& cards) {
    // The placeholder comes first because the book is then opened as an existing one. With no
    // cards to write, the placeholder is all that the book holds.
    write_bytes("VAN-2" + std::string(layout.extension), card_book_placeholder(layout.record_length));
    RecordFile book;
    // A failed ASSERT leaves only this function, not the test that called it, so the test goes on
    // with a book that lacks its cards.
    ASSERT_EQ(open_card_book(book, card_book_name('C', "VAN-2", layout), layout), CardBookOpen::opened);
    for (const Card& card : cards) {
        long n = new_card_number(book);
        write_card(book, layout, n, card);
        // A deleted card is first written in full and then marked, so it takes up a number like
        // the others: the card after it in the insurance test is still CARD 3.
        if (card.deleted()) mark_card_deleted(book, n);
    }
    close_file(book);
}

Card policy(const std::string& company, const std::string& from, const std::string& to, char status = ' ') {
    Card card = blank_card(insurance_layout());
    // Starting from a blank card leaves the fields not set below empty. The figures carry leading
    // zeros as in the book, and the report strips them: "00500" is printed as 500 and "0412.50" as
    // 412.50.
    card.status = status;
    card.values[insure::company] = company;
    card.values[insure::agent] = "J. SMALL";
    card.values[insure::phone] = "555-0100";
    card.values[insure::policy] = "POL-445566";
    card.values[insure::period_from] = from;
    card.values[insure::period_to] = to;
    card.values[insure::premium] = "01200.00";
    card.values[insure::payments_a_year] = "12";
    card.values[insure::coverage(0)] = "COLLISION";
    card.values[insure::limit(0)] = "ACTUAL CASH";
    card.values[insure::deductible(0)] = "00500";
    card.values[insure::line_premium(0)] = "0412.50";
    card.values[insure::note_1] = "CALL THE AGENT BEFORE THE RENEWAL";
    return card;
}

// The same keys serve each book. Which report is made depends on the request stored with the
// vehicle: F4 identification, F5 insurance, F6 tires, F7 loan.
const std::vector<std::string> to_file = {keys::enter, "F", keys::f10};

TEST(CardReports, InsuranceCardsToReportIns) {
    TempHome home;
    write_vehicle("VAN-2", "F5");
    write_book(insurance_layout(), {policy("ACME MUTUAL", "01-01-25", "12-31-25"),
                                    policy("GONE INSURANCE", "01-01-25", "12-31-25", 'D'),
                                    policy("ROADSAFE", "01-01-26", "12-31-26")});
    ProgramRun run = run_with_keys(to_file);
    EXPECT_EQ(run.outcome, ProgramRun::handed_over) << run.error;
    EXPECT_EQ(run.target, "TLMENU.EXE");
    std::vector<std::string> lines = lines_of(read_bytes("REPORT.INS"));
    ASSERT_EQ(lines.size() % 66, 0u);
    // Two cards fit on one page, and the page is filled up to 66 lines. The ASSERT also guards the
    // fixed line indexes used below.
    ASSERT_EQ(lines.size(), 66u);
    // The title is centred in 79 columns: it is 15 wide, and (79 - 15) / 2 = 32 blanks stand
    // before it.
    EXPECT_EQ(trimmed(lines[1]), std::string(32, ' ') + "** INSURANCE **");
    EXPECT_EQ(trimmed(lines[3]), "TARNWICK HAULAGE LTD" + std::string(49, ' ') + "VAN-2");
    // The default range runs from the first card's period to the last one's.
    EXPECT_EQ(trimmed(lines[4]), std::string(30, ' ') + "01-01-25 TO 01-01-26");
    EXPECT_EQ(trimmed(lines[6]), " CARD 1");
    EXPECT_EQ(trimmed(lines[8]), " COMPANY ACME MUTUAL" + std::string(21, ' ') + "AGENT J. SMALL");
    EXPECT_EQ(trimmed(lines[9]), " PHONE 555-0100" + std::string(26, ' ') + "POLICY POL-445566");
    EXPECT_EQ(trimmed(lines[10]), " PERIOD FROM 01-01-25 TO 12-31-25" + std::string(8, ' ') +
                                      "PREMIUM  1200.00  PAYMENTS A YEAR 12");
    EXPECT_EQ(trimmed(lines[12]), " COVERAGE              LIMIT         DEDUCTIBLE  PREMIUM");
    EXPECT_EQ(trimmed(lines[13]), " COLLISION             ACTUAL CASH     500        412.50");
    EXPECT_TRUE(has_line(lines, " NOTES"));
    EXPECT_TRUE(has_line(lines, "   1 CALL THE AGENT BEFORE THE RENEWAL"));
    // The card's number is its record number in the book, not its place in the report, so leaving
    // out card 2 does not renumber card 3.
    EXPECT_TRUE(has_line(lines, " CARD 3"));
    EXPECT_TRUE(has_line(lines, " COMPANY ROADSAFE" + std::string(24, ' ') + "AGENT J. SMALL"));
    // The deleted card is not printed.
    EXPECT_FALSE(has_line(lines, " CARD 2"));
    // Checked untrimmed, so blanks at the end of a line count towards the 79 columns too.
    for (const std::string& line : lines) EXPECT_LE(line.size(), 79u);
}

TEST(CardReports, AnEmptyBookReportsNoCardsAndAMissingOneIsRefused) {
    TempHome home;
    write_vehicle("VAN-2", "F4");
    // The book exists and holds only its placeholder, which must be reported as no cards rather
    // than printed as card 1 or refused.
    write_book(identification_layout(), {});
    ProgramRun run = run_with_keys(to_file);
    EXPECT_EQ(run.outcome, ProgramRun::handed_over) << run.error;
    std::vector<std::string> lines = lines_of(read_bytes("REPORT.IDR"));
    ASSERT_EQ(lines.size(), 66u);
    EXPECT_EQ(trimmed(lines[1]), std::string(23, ' ') + "** IDENTIFICATION/REGISTRATION **");
    EXPECT_EQ(trimmed(lines[6]), " NO IDENTIFICATION CARDS BETWEEN THESE DATES");

    // No loan book was ever written for this vehicle, so this request has nothing to open.
    set_request("F7");
    // The script ends with REPORT MENU #1 on the screen and the message under it.
    ScriptedTerminal terminal(std::vector<std::string>{});
    Console console(terminal);
    ProgramRun refused = run_scripted(run_tlgtm, console);
    EXPECT_EQ(refused.outcome, ProgramRun::script_ended) << refused.error;
    const std::string message = trimmed(row_text(console, 18));
    // The leading blanks are cut off, so the check does not depend on how the message is centred.
    // On a blank row find_first_not_of gives npos and substr throws, which fails the test as well.
    EXPECT_EQ(message.substr(message.find_first_not_of(' ')), "* NO LOAN/LEASE CARDS: C:VAN-2.LON IS MISSING OR EMPTY *");
    // The refusal must leave nothing behind: looking for the book may not create it, and no report
    // may be started.
    EXPECT_FALSE(file_exists(home.file("VAN-2.LON")));
    EXPECT_FALSE(file_exists(home.file("REPORT.LON")));
}

Card loan_card(const std::string& payment) {
    // 10,000.00 at 6 % over 12 months, which is 0.5 % a month and works out to 860.66. An empty
    // payment makes the report use the worked-out figure. The first due date is a month's end, so
    // later ones must follow the length of their month.
    Card card = blank_card(loan_layout());
    card.values[loan::kind] = "L";
    card.values[loan::lender] = "FIRST BANK";
    card.values[loan::amount] = "010000.00";
    card.values[loan::apr] = "06.000";
    card.values[loan::term] = "012";
    card.values[loan::first_payment] = "01-31-26";
    card.values[loan::monthly_payment] = payment;
    return card;
}

TEST(CardReports, ALoanWithItsScheduleThePaymentsMadeAndTheBalance) {
    TempHome home;
    write_vehicle("VAN-2", "F7");
    write_book(loan_layout(), {loan_card("")});
    // Of these five entries only the first and the fourth count as payments. The oil change is
    // another kind of expense, the third is deleted and the last is too early. The entry of
    // 01-30-26 counts although it is a day before the due date, since it falls in the same month.
    write_maint_log(home.file("VAN-2.MNT"),
                    {{' ', ' ', "01-30-26", "012000 ", "LOAN PAYMENT", "00860.66 ", "000.00 ", " 860.66", "A *"},
                     {' ', ' ', "02-10-26", "012500 ", "OIL CHANGE", "00045.00 ", "003.00 ", " 48", "AG "},
                     {'D', ' ', "02-27-26", "012600 ", "LOAN PAYMENT", "00860.66 ", "000.00 ", " 860.66", "A *"},
                     {' ', ' ', "02-28-26", "012700 ", "LOAN PAYMENT", "00860.66 ", "000.00 ", " 860.66", "A #"},
                     {' ', ' ', "12-20-25", "011000 ", "DEPOSIT", "00500.00 ", "000.00 ", " 500", "A *"}});
    ProgramRun run = run_with_keys(to_file);
    EXPECT_EQ(run.outcome, ProgramRun::handed_over) << run.error;
    std::vector<std::string> lines = lines_of(read_bytes("REPORT.LON"));
    EXPECT_EQ(lines.size() % 66, 0u);
    EXPECT_TRUE(has_line(lines, " AMOUNT FINANCED  10000.00" + std::string(15, ' ') + "DOWN PAYMENT"));
    EXPECT_TRUE(has_line(lines, " MONTHLY PAYMENT:    $860.66   WORKED OUT FROM AMOUNT, APR AND TERM:    $860.66"));
    // Interest is 10,000.00 x 0.005 = 50.00, the principal 860.66 - 50.00 = 810.66, and the
    // balance 10,000.00 - 810.66 = 9,189.34. The star marks an instalment as paid.
    EXPECT_TRUE(has_line(lines, "   1  01-31-26       860.66        50.00       810.66      9,189.34   *"));
    // The interest is rounded to the cent in each row: 9,189.34 x 0.005 = 45.9467 becomes 45.95.
    // February has no 31st, so the due date falls back to the 28th, and March returns to the 31st.
    EXPECT_TRUE(has_line(lines, "   2  02-28-26       860.66        45.95       814.71      8,374.63   *"));
    EXPECT_TRUE(has_line(lines, "   3  03-31-26       860.66        41.87       818.79      7,555.84"));
    // The last payment takes up the cents lost to rounding: 856.42 still owed plus 4.28 interest
    // is 860.70, not 860.66, and the balance ends at exactly zero.
    EXPECT_TRUE(has_line(lines, "  12  12-31-26       860.70         4.28       856.42          0.00"));
    EXPECT_TRUE(has_line(lines, "    1  01-30-26       860.66    *"));
    // The number is that of the entry in the log, so it goes from 1 to 4 over the entries left
    // out. The mark at the end is the last character of the entry's final field, here "#".
    EXPECT_TRUE(has_line(lines, "    4  02-28-26       860.66    #"));
    // 2 x 860.66 = 1,721.32, and the balance is the one in the schedule's second row.
    EXPECT_TRUE(has_line(lines, " PAYMENTS: 2   PAID:   $1,721.32   BALANCE:   $8,374.63"));
    // The deposit before the first payment's month and the deleted payment are not counted.
    EXPECT_FALSE(has_line(lines, "    5  12-20-25       500.00    *"));
    EXPECT_FALSE(has_line(lines, " * THE MONTHLY PAYMENT DIFFERS FROM THE WORKED-OUT ONE BY MORE THAN A CENT *"));
}

TEST(CardReports, ATypedPaymentMoreThanACentOffIsSaidUnderTheLoan) {
    ReportOptions options;
    // Two cents above the worked-out 860.66, so the notice appears. No log is passed: the summary
    // can be made without one.
    std::vector<std::string> off = loan_summary_lines(loan_card("00860.68"), nullptr, options);
    ASSERT_GE(off.size(), 2u);
    EXPECT_EQ(off[0], " MONTHLY PAYMENT:    $860.68   WORKED OUT FROM AMOUNT, APR AND TERM:    $860.66");
    EXPECT_EQ(off[1], " * THE MONTHLY PAYMENT DIFFERS FROM THE WORKED-OUT ONE BY MORE THAN A CENT *");
    // Exactly one cent off is still accepted, so the line after the payment must be something
    // other than the notice.
    std::vector<std::string> near = loan_summary_lines(loan_card("00860.67"), nullptr, options);
    EXPECT_NE(near[1], off[1]);
}

// 999,999.99 at 99.999 % over one month works out to 1,083,332.49: the payment lines show
// it whole on lines that fit the page, never behind "%".
TEST(CardReports, AWorkedOutPaymentTooWideForThePictureIsShownWhole) {
    ReportOptions options;
    Card card = loan_card("");
    card.values[loan::amount] = "999999.99";
    card.values[loan::apr] = "99.999";
    card.values[loan::term] = "001";
    std::vector<std::string> lines = loan_summary_lines(card, nullptr, options);
    ASSERT_GE(lines.size(), 2u);
    // The two figures normally share one line, which is already 79 wide at 860.66. With these
    // amounts it would take 89 columns, so the worked-out payment moves to a line of its own.
    EXPECT_EQ(lines[0], " MONTHLY PAYMENT:   $1,083,332.49");
    EXPECT_EQ(lines[1], " WORKED OUT FROM AMOUNT, APR AND TERM:   $1,083,332.49");
    for (size_t i = 0; i < 2; ++i) EXPECT_LE(lines[i].size(), 79u) << lines[i];
}

// A schedule whose figures pass their columns' pictures (a payment of a million, stored
// whole by an older tml as "1083332.4", or worked out from the largest loan) widens the
// columns that need it, its heading with them, within the page; one whose balance grows
// past any column (a payment below the month's interest) is not printed, and says why.
TEST(CardReports, AScheduleFigureTooWideForItsColumnIsShownWholeOrTheScheduleRefused) {
    // In the first case 999,999.99 + 83,332.50 interest = 1,083,332.49, which widens only the
    // payment column. In the second, the typed payment exceeds the loan by 83,332.41, so the
    // balance turns negative and the last row brings it back to zero with a negative payment. In
    // the third, 1.00 is paid against some 83,332 of interest a month. In the fourth, 999,999.99
    // just fits the ordinary columns.
    const struct {
        const char* amount;
        const char* apr;
        const char* term;
        const char* payment;
        std::vector<std::string> shown;  // the schedule's lines after its title, the first rows
    } cases[] = {
        {"999999.99", "99.999", "001", "",
         {"  NO  DUE DATE       PAYMENT     INTEREST    PRINCIPAL       BALANCE  PAID",
          " ===  ========  ============  ===========  ===========  ============  ====",
          "   1  01-31-26  1,083,332.49    83,332.50   999,999.99          0.00"}},
        {"999999.99", "00.000", "002", "1083332.4",
         {"  NO  DUE DATE       PAYMENT     INTEREST     PRINCIPAL       BALANCE  PAID",
          " ===  ========  ============  ===========  ============  ============  ====",
          "   1  01-31-26  1,083,332.40         0.00  1,083,332.40    -83,332.41",
          "   2  02-28-26    -83,332.41         0.00    -83,332.41          0.00"}},
        {"999999.99", "99.999", "999", "00001.00",
         {" * THE PAYMENT NEVER PAYS THE LOAN DOWN: ITS SCHEDULE IS TOO LARGE TO PRINT *", ""}},
        {"999999.99", "00.000", "001", "",
         {"  NO  DUE DATE      PAYMENT     INTEREST    PRINCIPAL       BALANCE  PAID",
          " ===  ========  ===========  ===========  ===========  ============  ====",
          "   1  01-31-26   999,999.99         0.00   999,999.99          0.00"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.amount) + " at " + c.apr + " % over " + c.term + ", paying " + c.payment);
        Card card = loan_card(c.payment);
        card.values[loan::amount] = c.amount;
        card.values[loan::apr] = c.apr;
        card.values[loan::term] = c.term;
        std::vector<std::string> lines = loan_summary_lines(card, nullptr, ReportOptions{});
        auto title = std::find(lines.begin(), lines.end(), " AMORTISATION SCHEDULE");
        ASSERT_NE(title, lines.end());
        // The title itself takes one line, hence the + 1. Without this check the indexing below
        // could run past the end of the lines.
        ASSERT_GE(static_cast<size_t>(lines.end() - title), c.shown.size() + 1);
        for (size_t i = 0; i < c.shown.size(); ++i) EXPECT_EQ(title[static_cast<std::ptrdiff_t>(i) + 1], c.shown[i]);
        for (const std::string& line : lines) {
            // The whole summary is searched, not just the schedule, so a figure that overflows its
            // picture is caught in whichever line it stands.
            EXPECT_EQ(line.find('%'), std::string::npos) << line;
            EXPECT_LE(line.size(), 79u) << line;
        }
    }
}

// Payments below the month's interest leave a balance that grows: past the picture it is
// shown whole, and past any figure a line can hold it is said in words, never as "%".
TEST(CardReports, ABalanceGrownPastItsPictureIsShownWholeOrSaidInWords) {
    TempHome home;
    // At 99.999 % a year the debt grows by about 8.33 % with each payment of 1.00. Sixty of them
    // multiply it by about 122, which can still be printed; four hundred bring it to about 8 x
    // 10^19.
    const struct {
        int payments;
        const char* line;
    } cases[] = {{60, " PAYMENTS: 60   PAID:      $60.00   BALANCE:  $121,815,108.82"},
                 {400, " PAYMENTS: 400   PAID:     $400.00   BALANCE:  TOO LARGE TO PRINT"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.payments) + " payments of 1.00");
        // All the entries bear the same date, yet the balance grows with their number: each
        // payment stands for one month's interest, whatever its date. The word LOAN alone is
        // enough for an entry to count.
        std::vector<Entry> entries(static_cast<size_t>(c.payments),
                                   {' ', ' ', "02-01-26", "012000 ", "LOAN", "00001.00 ", "000.00 ", " 1", "A *"});
        write_maint_log(home.file("VAN-2.MNT"), entries);
        RecordFile log;
        ASSERT_TRUE(open_maint_log(log, "C:VAN-2.MNT"));
        Card card = loan_card("00001.00");
        card.values[loan::amount] = "999999.99";
        card.values[loan::apr] = "99.999";
        card.values[loan::term] = "999";
        // The payments are read from the open log during this call, so the log may be closed only
        // afterwards.
        std::vector<std::string> lines = loan_summary_lines(card, &log, ReportOptions{});
        close_file(log);
        ASSERT_FALSE(lines.empty());
        // The balance is the summary's last line; the check before this one keeps back() from
        // being called on an empty list.
        EXPECT_EQ(lines.back(), c.line);
    }
}

Card tire(const std::string& date, const std::string& odometer, const std::string& wheel, const std::string& action,
          const std::string& cost) {
    // Brand, size, tread and pressure are the same on each card, so the tests tell the cards apart
    // by date, odometer, wheel, action and cost alone.
    Card card = blank_card(tire_layout());
    card.values[tire::date] = date;
    card.values[tire::odometer] = odometer;
    card.values[tire::position] = wheel;
    card.values[tire::action] = action;
    card.values[tire::brand] = "ROADGRIP";
    card.values[tire::size] = "P195/75R14";
    card.values[tire::tread] = "10";
    card.values[tire::pressure] = "035";
    card.values[tire::cost] = cost;
    return card;
}

TEST(CardReports, TheTireHistoryWithTheMilesOfEachSetUpToTheFuelLogsLastReading) {
    TempHome home;
    write_vehicle("VAN-2", "F6");
    write_book(tire_layout(), {tire("03-01-24", "010000", "ALL", "INSTALL", "0420.00"),
                               tire("06-01-24", "015000", "ALL", "ROTATE", "0020.00"),
                               tire("03-01-25", "030000", "ALL", "INSTALL", "0450.00")});
    // The last reading, 36,500, is later and higher than that of the newest tire card, and it is
    // what the miles of the set still fitted are counted up to.
    write_fuel_log(home.file("VAN-2.GAS"), {{"03-10-25", "036500.0", "010.0", 'Y', " 20", "030.00", 'A', ""}},
                   "009000.0");
    ProgramRun run = run_with_keys(to_file);
    EXPECT_EQ(run.outcome, ProgramRun::handed_over) << run.error;
    std::vector<std::string> lines = lines_of(read_bytes("REPORT.TIR"));
    ASSERT_EQ(lines.size(), 66u);
    EXPECT_EQ(trimmed(lines[1]), std::string(34, ' ') + "** TIRES **");
    EXPECT_TRUE(has_line(lines, " TIRE HISTORY (TR = TREAD DEPTH IN 32NDS)"));
    EXPECT_TRUE(has_line(lines, " REC  DATE     ODOMETER POS ACTION  BRAND          SIZE         TR PSI COST"));
    EXPECT_TRUE(has_line(lines, " ==== ======== ======== === ======= ============== ============ == === ======="));
    EXPECT_TRUE(has_line(lines, "    1 03-01-24    10000 ALL INSTALL ROADGRIP       P195/75R14   10  35  420.00"));
    EXPECT_TRUE(has_line(lines, "    2 06-01-24    15000 ALL ROTATE  ROADGRIP       P195/75R14   10  35   20.00"));
    // 420.00 + 20.00 + 450.00 = 890.00: the cost of the rotation counts along with that of the two
    // sets.
    EXPECT_TRUE(has_line(lines, " TIRE COSTS:    $890.00"));
    EXPECT_TRUE(has_line(lines, " REC  FITTED   WHEEL BRAND            SIZE           FROM     TO       MILES"));
    // A set runs until the next INSTALL on its wheels: 30,000 - 10,000 = 20,000. The ROTATE at
    // 15,000 neither ends it nor gets a row here.
    EXPECT_TRUE(has_line(lines, "    1 03-01-24 ALL   ROADGRIP         P195/75R14       10,000   30,000   20,000"));
    // Nothing has replaced this set, so its miles run to the fuel log's reading: 36,500 - 30,000 =
    // 6,500.
    EXPECT_TRUE(has_line(lines, "    3 03-01-25 ALL   ROADGRIP         P195/75R14       30,000   ON NOW    6,500"));
    EXPECT_TRUE(has_line(lines, " CURRENT ODOMETER:  36,500"));
}

// ---- tml report and tml export ----

TEST(CardCommands, TmlReportGivesTheLinesOfTheReportFile) {
    TempHome home;
    write_vehicle("VAN-2", "F5");
    write_book(insurance_layout(), {policy("ACME MUTUAL", "01-01-25", "12-31-25")});
    ProgramRun run = run_with_keys(to_file);
    ASSERT_EQ(run.outcome, ProgramRun::handed_over) << run.error;
    std::vector<std::string> file_lines = lines_of(read_bytes("REPORT.INS"));
    CliRun report = run_tml({"report", "insurance", "--home", home.path()});
    EXPECT_EQ(report.status, 0) << report.err;
    std::string expected;
    // The lines are compared untrimmed and with the blank ones that fill the page, so the command
    // must give the same layout as the file. Only the line ends differ, LF instead of CR LF, and
    // the 26 with its filler is absent.
    for (const std::string& line : file_lines) expected += line + "\n";
    EXPECT_EQ(report.out, expected);
}

TEST(CardCommands, TmlExportHoldsEveryFieldOfEveryRecord) {
    TempHome home;
    write_vehicle("VAN-2");
    // With an empty cost and status D, this card shows that the export, unlike the printed report,
    // keeps deleted records and leaves empty fields empty.
    Card removed = tire("06-01-24", "015000", "LF", "REMOVE", "");
    removed.status = 'D';
    write_book(tire_layout(), {tire("03-01-99", "010000", "ALL", "INSTALL", "0420.00"), removed});
    CliRun exported = run_tml({"export", "tires", "--home", home.path()});
    EXPECT_EQ(exported.status, 0) << exported.err;
    // Dates become year-month-day with the century added, 99 giving 1999 and 24 giving 2024. Other
    // fields stay as stored, leading zeros included, and a blank status becomes an empty field.
    EXPECT_EQ(exported.out,
              "record,status,date,odometer,position,action,brand,model,size,dot code,tread,pressure,cost,paid code,notes\r\n"
              "1,,1999-03-01,010000,ALL,INSTALL,ROADGRIP,,P195/75R14,,10,035,0420.00,,\r\n"
              "2,D,2024-06-01,015000,LF,REMOVE,ROADGRIP,,P195/75R14,,10,035,,,\r\n");
    // An empty book gives its placeholder; a missing one is refused.
    write_book(loan_layout(), {});
    CliRun empty = run_tml({"export", "loan", "--home", home.path()});
    EXPECT_EQ(empty.status, 0) << empty.err;
    // The text after the first CR LF skips the heading row. What follows is the placeholder as
    // record 1, with the character 1 as its status.
    EXPECT_EQ(empty.out.substr(empty.out.find("\r\n") + 2, 4), "1,1,");
    CliRun missing = run_tml({"export", "ident", "--home", home.path()});
    EXPECT_EQ(missing.status, 1);
    // The message must name the book's file, so that the user can tell which one is missing.
    EXPECT_NE(missing.err.find("VAN-2.IDR"), std::string::npos) << missing.err;
    EXPECT_FALSE(file_exists(home.file("VAN-2.IDR")));
}

}  // namespace
