// What the cards work out: monthly payments and amortisation schedules, the typed payment
// check, the payments found in the maintenance log and the balance they leave, the miles
// of each set of tires, and the registration and insurance dates that fall due.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ledger/card_figures.h"
#include "files/card_file.h"
#include "files/maint_log_file.h"
#include "files/record_file.h"
#include "test_support.h"

namespace {

// Checks the figures worked out from loan terms, maintenance records, tire cards and the
// registration and insurance books. Money is held in whole cents, so amounts are compared exactly.
// Loan terms give a monthly payment, the schedule spreads it over the term, and the payments found
// in the log are run against the same terms to get the balance left. The first payment on January
// 31 makes the due dates meet shorter months. The log and due date tests write their files first;
// the others work on values in memory.
LoanTerms terms(long long amount, double apr, int term, long long residual = 0) {
    LoanTerms t;
    t.amount_cents = amount;
    t.apr = apr;
    t.term = term;
    t.residual_cents = residual;
    t.first_payment = Date{2026, 1, 31};
    return t;
}

struct PaymentCase {
    const char* what;
    LoanTerms terms;
    long long payment;
};

TEST(LoanPayment, LevelPaymentsOfKnownLoans) {
    // The lease splits into 54.00 a month of interest on the 18,000 residual (0.3%) and 352.16
    // that pays off the other 12,000 in 36 months, together 406.16. A rate or a term of 0 is a
    // case of its own, since the usual formula would divide by zero.
    const PaymentCase cases[] = {
        {"10,000 at 6% over 12 months", terms(1000000, 6, 12), 86066},
        {"20,000 at 4.5% over 60 months", terms(2000000, 4.5, 60), 37286},
        {"30,000 lease at 3.6% over 36 months to an 18,000 residual", terms(3000000, 3.6, 36, 1800000), 40616},
        {"1,000 at 0% over 3 months", terms(100000, 0, 3), 33333},
        {"1,200 at 0% over 12 months", terms(120000, 0, 12), 10000},
        {"no term", terms(100000, 5, 0), 0},
    };
    for (const PaymentCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(monthly_payment_cents(c.terms), c.payment);
    }
}

TEST(LoanPayment, ATypedPaymentMoreThanACentOffIsFlagged) {
    struct Case {
        long long typed, worked_out;
        bool differs;
    } cases[] = {
        {86066, 86066, false}, {86067, 86066, false}, {86065, 86066, false},
        {86068, 86066, true},  {86064, 86066, true},  {90000, 86066, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.typed));
        // One cent is allowed either way: 86067 and 86065 pass against 86066, while 86068 and
        // 86064 do not.
        EXPECT_EQ(payment_differs(c.typed, c.worked_out), c.differs);
    }
}

TEST(LoanPayment, CentsOfStoredTexts) {
    // 1.005 is held in binary a little below its decimal value, so times 100 it comes out under
    // 100.5 and plain rounding would give 100. Halves go away from zero, as -12.345 to -1235
    // shows.
    EXPECT_EQ(to_cents(1.005), 101);
    EXPECT_EQ(to_cents(860.66), 86066);
    EXPECT_EQ(to_cents(0), 0);
    EXPECT_EQ(to_cents(-12.345), -1235);
}

struct Row {
    int number;
    const char* due;
    long long payment, interest, principal, balance;
};

// Checks just the rows listed, so a test can pick a few out of a long schedule. Row numbers count
// from 1 and must not be lower; the ASSERT on the size leaves this function before the vector
// could be read past its end.
void expect_rows(const std::vector<ScheduleRow>& schedule, const std::vector<Row>& rows) {
    for (const Row& r : rows) {
        SCOPED_TRACE("payment " + std::to_string(r.number));
        ASSERT_LE(r.number, static_cast<int>(schedule.size()));
        const ScheduleRow& s = schedule[static_cast<size_t>(r.number - 1)];
        EXPECT_EQ(s.number, r.number);
        ASSERT_TRUE(s.due.has_value());
        EXPECT_EQ(date_text(*s.due), r.due);
        EXPECT_EQ(s.payment, r.payment);
        EXPECT_EQ(s.interest, r.interest);
        EXPECT_EQ(s.principal, r.principal);
        EXPECT_EQ(s.balance, r.balance);
    }
}

TEST(Amortisation, AKnownScheduleEndsAtZeroWithTheLastPaymentTakingTheRounding) {
    LoanTerms t = terms(1000000, 6, 12);
    std::vector<ScheduleRow> schedule = amortisation_schedule(t, monthly_payment_cents(t));
    ASSERT_EQ(schedule.size(), 12u);
    // Interest is the balance times 0.5%, rounded to cents: 918934 gives 4594.67, so 4595, and
    // 86066 - 4595 = 81471 comes off. The last row pays what is left, 85642 plus 428 interest,
    // which is 86070 and 4 cents above the level payment.
    expect_rows(schedule, {{1, "01-31-26", 86066, 5000, 81066, 918934},
                           {2, "02-28-26", 86066, 4595, 81471, 837463},
                           {11, "11-30-26", 86066, 854, 85212, 85642},
                           {12, "12-31-26", 86070, 428, 85642, 0}});
}

TEST(Amortisation, AtNoInterestTheAmountIsDividedEvenly) {
    LoanTerms t = terms(100000, 0, 3);
    std::vector<ScheduleRow> schedule = amortisation_schedule(t, monthly_payment_cents(t));
    // Two payments of 33333 leave 33334, so the third is one cent higher. The due date returns to
    // the 31st in March: the day cut to 28 for February is not carried on.
    expect_rows(schedule, {{1, "01-31-26", 33333, 0, 33333, 66667},
                           {2, "02-28-26", 33333, 0, 33333, 33334},
                           {3, "03-31-26", 33334, 0, 33334, 0}});
}

TEST(Amortisation, ALeaseRunsDownToItsResidual) {
    LoanTerms t = terms(3000000, 3.6, 36, 1800000);
    std::vector<ScheduleRow> schedule = amortisation_schedule(t, monthly_payment_cents(t));
    ASSERT_EQ(schedule.size(), 36u);
    EXPECT_EQ(schedule[0].interest, 9000);
    EXPECT_EQ(schedule[0].principal, 31616);
    EXPECT_EQ(schedule.back().balance, 1800000);
    // The last payment takes up the rounding, here 14 cents less than the level 40616, and does
    // not include the residual, which stays as the closing balance.
    EXPECT_EQ(schedule.back().payment, 40602);
}

TEST(Amortisation, NoFirstPaymentDateLeavesTheDueDatesOpen) {
    LoanTerms t = terms(120000, 0, 12);
    t.first_payment.reset();
    std::vector<ScheduleRow> schedule = amortisation_schedule(t, monthly_payment_cents(t));
    ASSERT_EQ(schedule.size(), 12u);
    EXPECT_FALSE(schedule[0].due.has_value());
}

// ---- payments in the maintenance log ----

std::string maint_record(int n, char status, const std::string& date, const std::string& cost,
                         const std::string& tax, const std::string& codes) {
    std::string r(128, '\0');
    r[0] = status;
    r[1] = ' ';
    r[2] = static_cast<char>(n);
    r[3] = 0;
    r[4] = r[5] = ' ';
    // Cuts the text to the field width or pads it with blanks, so each field is replaced by the
    // same number of bytes and the offsets behind it hold.
    auto put = [&](int at, int width, const std::string& text) {
        std::string f = text.substr(0, static_cast<size_t>(width));
        f.resize(static_cast<size_t>(width), ' ');
        r.replace(static_cast<size_t>(at), static_cast<size_t>(width), f);
    };
    put(6, 8, date);
    put(14, 7, "012000 ");
    put(21, 24, "PAYMENT");
    put(45, 9, cost);
    put(54, 7, tax);
    put(61, 9, total_text(cost, tax));
    put(70, 3, codes);
    return r;
}

TEST(LoanPayments, LiveRecordsWithALoanCodeInTheDateRange) {
    TempHome home;
    write_bytes(home.file("VAN.MNT"),
                maint_record(1, ' ', "01-31-26", "00860.66 ", "000.00 ", "AG*") +   // counted
                maint_record(2, ' ', "02-10-26", "00045.00 ", "003.00 ", "AG ") +   // no loan code
                maint_record(3, 'D', "02-27-26", "00860.66 ", "000.00 ", "A *") +   // deleted
                maint_record(4, ' ', "02-28-26", "00860.00 ", "000.66 ", "A #") +   // counted, with tax
                maint_record(5, ' ', "12-15-25", "00500.00 ", "000.00 ", "A *") +   // before FROM
                maint_record(6, ' ', "04-01-26", "00860.66 ", "000.00 ", "A *"));   // after TO
    RecordFile log;
    ASSERT_TRUE(open_maint_log(log, "C:VAN.MNT"));
    // The limits are whole numbers in year, month, day order, so they compare in time order. The
    // stored month-first texts would not: 12-15-25 sorts after 01-31-26.
    std::vector<LoanPayment> payments = loan_payments(log, 20260101, 20260331);
    ASSERT_EQ(payments.size(), 2u);
    EXPECT_EQ(payments[0].position, 1);
    EXPECT_EQ(payments[0].cents, 86066);
    EXPECT_EQ(payments[0].code, '*');
    EXPECT_EQ(payments[1].position, 4);
    // 860.00 cost plus 0.66 tax: the payment is the total, not the cost alone.
    EXPECT_EQ(payments[1].cents, 86066);
    EXPECT_EQ(payments[1].code, '#');
    EXPECT_EQ(payments[1].date, "02-28-26");

    // Paid as scheduled, the balance is the schedule's after two payments.
    EXPECT_EQ(balance_after(terms(1000000, 6, 12), payments), 837463);
    // No limit: every live loan payment.
    EXPECT_EQ(loan_payments(log, 0, 0).size(), 4u);
}

TEST(LoanPayments, APaymentAboveTheScheduleTakesMoreOffTheBalance) {
    std::vector<LoanPayment> paid = {{1, "01-31-26", 100000, '*'}};
    // 1,000.00 paid: 50.00 interest, 950.00 off 10,000.00.
    EXPECT_EQ(balance_after(terms(1000000, 6, 12), paid), 905000);
    EXPECT_EQ(balance_after(terms(1000000, 6, 12), {}), 1000000);
}

// A payment below the month's interest makes the balance grow each month; at 99.999 % it
// would pass any whole number of cents long before the term ends. The schedule stops with
// the month it passes ten trillion dollars, and a balance after payments goes no further.
TEST(Amortisation, ABalanceThatGrowsWithoutEndStopsAtItsBound) {
    // The first month's interest is 99999999 x 0.99999 / 12, about 8333250 cents, against a
    // payment of 100, so the balance grows by roughly 8.3% a month.
    LoanTerms t = terms(99999999, 99.999, 999);
    std::vector<ScheduleRow> schedule = amortisation_schedule(t, 100);
    ASSERT_GE(schedule.size(), 2u);
    ASSERT_LT(schedule.size(), 999u);
    // The last row is left out of the upper limit check, since it is the one that passes the bound
    // and ends the schedule.
    for (size_t i = 0; i + 1 < schedule.size(); ++i) {
        EXPECT_LE(schedule[i].balance, largest_balance_cents) << i;
        EXPECT_GT(schedule[i + 1].balance, schedule[i].balance) << i;
    }
    EXPECT_GT(schedule.back().balance, largest_balance_cents);
    EXPECT_EQ(schedule.back().principal, 100 - schedule.back().interest);
    std::vector<LoanPayment> tiny(32767, LoanPayment{1, "01-31-26", 100, '*'});
    // Here the result is held exactly at the bound, whereas the schedule's last row lies above it.
    EXPECT_EQ(balance_after(t, tiny), largest_balance_cents);
}

// ---- tires ----

Card tire_card(const std::string& date, const std::string& odometer, const std::string& wheel,
               const std::string& action, char status = ' ') {
    Card card = blank_card(tire_layout());
    card.status = status;
    card.values[tire::date] = date;
    card.values[tire::odometer] = odometer;
    card.values[tire::position] = wheel;
    card.values[tire::action] = action;
    card.values[tire::brand] = "ROADGRIP";
    return card;
}

// For a set still on, ended holds today's odometer and ended_by is 0, which is no record's number
// because they start at 1.
struct SetCase {
    long position;
    const char* wheel;
    double installed, ended;
    bool still_on;
    long ended_by;
    double miles;
};

TEST(TireMiles, EachSetRunsFromItsInstallToItsRemovalOrToday) {
    // An ALL install reaches LF but not the spare, so set 3 runs on past record 6. The LF install
    // leaves the ALL set of record 1 running, and record 6 ends both: 30000 - 10000 = 20000 miles
    // and 30000 - 20000 = 10000 miles.
    std::vector<Card> records = {
        tire_card("03-01-24", "010000", "ALL", "INSTALL"),  // 1: ends at the ALL install of 6
        tire_card("06-01-24", "015000", "ALL", "ROTATE"),   // 2: rotating ends nothing
        tire_card("08-01-24", "018000", "SP", "install"),   // 3: the spare, still on (case folded)
        tire_card("09-01-24", "019000", "LF", "REPAIR"),    // 4
        tire_card("10-01-24", "020000", "LF", "INSTALL"),   // 5: one wheel of the ALL set; ends at 7
        tire_card("03-01-25", "030000", "ALL", "INSTALL"),  // 6: still on
        tire_card("04-01-25", "031000", "LF", "REMOVE", 'D'),  // deleted: ends nothing
        tire_card("05-01-25", "032000", "LR", "REMOVE"),    // 8: nothing on LR alone
    };
    // Goes in step with records: entry i is the file position of card i, which the sets report as
    // position and ended_by.
    std::vector<long> positions = {1, 2, 3, 4, 5, 6, 7, 8};
    std::vector<TireSet> sets = tire_sets(records, positions, 36500);
    const SetCase expected[] = {
        {1, "ALL", 10000, 30000, false, 6, 20000},
        {3, "SP", 18000, 36500, true, 0, 18500},
        {5, "LF", 20000, 30000, false, 6, 10000},
        {6, "ALL", 30000, 36500, true, 0, 6500},
    };
    ASSERT_EQ(sets.size(), std::size(expected));
    for (size_t i = 0; i < sets.size(); ++i) {
        SCOPED_TRACE("set of record " + std::to_string(expected[i].position));
        EXPECT_EQ(sets[i].position, expected[i].position);
        EXPECT_EQ(sets[i].wheel, expected[i].wheel);
        EXPECT_DOUBLE_EQ(sets[i].installed_at, expected[i].installed);
        EXPECT_DOUBLE_EQ(sets[i].ended_at, expected[i].ended);
        EXPECT_EQ(sets[i].still_on, expected[i].still_on);
        EXPECT_EQ(sets[i].ended_by, expected[i].ended_by);
        EXPECT_DOUBLE_EQ(sets[i].miles, expected[i].miles);
    }
    EXPECT_EQ(sets[0].brand, "ROADGRIP");
    EXPECT_DOUBLE_EQ(highest_tire_odometer(records), 32000);
}

TEST(TireMiles, ARemovalAtItsWheelEndsASingleSetAndAnOdometerBehindGivesNoMiles) {
    std::vector<Card> records = {
        tire_card("03-01-24", "010000", "RR", "INSTALL"),
        tire_card("04-01-24", "012500", "RR", "REMOVE"),
        tire_card("05-01-24", "040000", "RF", "INSTALL"),
    };
    std::vector<TireSet> sets = tire_sets(records, {1, 2, 3}, 39000);
    ASSERT_EQ(sets.size(), 2u);
    EXPECT_DOUBLE_EQ(sets[0].miles, 2500);
    EXPECT_EQ(sets[0].ended_by, 2);
    // Installed at 40000 with today at 39000 would give -1000 miles; the result is 0 and the set
    // stays on.
    EXPECT_DOUBLE_EQ(sets[1].miles, 0);
    EXPECT_TRUE(sets[1].still_on);
}

// ---- dates that fall due ----

struct DueDatesTest : ::testing::Test {
    TempHome home;

    // Writes the placeholder first, because open_card_book has to find a book. Each number is
    // asked for only after the card before it was written, so the first card replaces the
    // placeholder and the rest follow. A deleted card is written like the others and then marked,
    // so it keeps its position.
    void write_book(const CardLayout& layout, const std::vector<Card>& cards) {
        std::string bytes(static_cast<size_t>(layout.record_length), '\0');
        bytes[0] = '1';
        bytes[1] = 1;
        bytes[3] = ' ';
        write_bytes(home.file("VAN" + std::string(layout.extension)), bytes);
        RecordFile file;
        ASSERT_EQ(open_card_book(file, card_book_name('C', "VAN", layout), layout), CardBookOpen::opened);
        for (const Card& card : cards) {
            long n = new_card_number(file);
            write_card(file, layout, n, card);
            if (card.deleted()) mark_card_deleted(file, n);
        }
        close_file(file);
    }
};

Card ident_card(const std::string& plate, const std::string& expires, char status = ' ') {
    Card card = blank_card(identification_layout());
    card.status = status;
    card.values[ident::plate] = plate;
    card.values[ident::registration_expires] = expires;
    return card;
}

Card policy_card(const std::string& company, const std::string& to, char status = ' ') {
    Card card = blank_card(insurance_layout());
    card.status = status;
    card.values[insure::company] = company;
    card.values[insure::period_to] = to;
    return card;
}

TEST_F(DueDatesTest, TheLatestLiveDateOfEachBook) {
    // GONE 3 has the latest date but is deleted, and NONE 4 has only blanks for a date, so NEW 2
    // wins although it is not the last card.
    write_book(identification_layout(), {ident_card("OLD 1", "06-30-25"), ident_card("NEW 2", "06-30-26"),
                                         ident_card("GONE 3", "06-30-27", 'D'), ident_card("NONE 4", "        ")});
    write_book(insurance_layout(), {policy_card("ACME MUTUAL", "12-31-99"), policy_card("ROADSAFE", "01-15-00")});
    std::optional<CardDueDate> registration = registration_expiry('C', "VAN     ");
    ASSERT_TRUE(registration.has_value());
    EXPECT_EQ(registration->position, 2);
    EXPECT_EQ(registration->what, "REGISTRATION EXPIRES NEW 2");
    EXPECT_EQ(date_text(registration->due), "06-30-26");
    // 01-15-00 lies after 12-31-99 through the century window.
    std::optional<CardDueDate> renewal = insurance_renewal('C', "VAN");
    ASSERT_TRUE(renewal.has_value());
    EXPECT_EQ(renewal->position, 2);
    EXPECT_EQ(renewal->what, "INSURANCE RENEWAL ROADSAFE");
    EXPECT_EQ(card_date_key(renewal->due), 20000115);
}

TEST_F(DueDatesTest, NothingFallsDueFromAnEmptyOrAMissingBook) {
    write_book(identification_layout(), {});
    EXPECT_FALSE(registration_expiry('C', "VAN").has_value());
    // No insurance book was written at all: the answer is no value instead of an error, and the
    // check below shows that none was created.
    EXPECT_FALSE(insurance_renewal('C', "VAN").has_value());
    EXPECT_FALSE(file_exists(home.file("VAN.INS")));
}

}  // namespace
