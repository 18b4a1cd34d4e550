/*
 * Works out loan figures, tire mileage and due dates from a vehicle's cards and its maintenance
 * log. Loan money is held in whole cents, and the schedule and the running balance share one
 * monthly rate and one rounding of interest, so equal payments give equal balances in both. Tire
 * sets come from replaying the tire cards in the order given, each install or removal closing sets
 * opened earlier. The due dates come from the live card with the latest readable date in one
 * field.
 */
#include "ledger/card_figures.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "core/numbers.h"
#include "files/maint_log_file.h"

namespace {

// A text of blanks comes out empty: the first erase, given npos, removes everything, and the
// second then starts at npos + 1, which is 0.
std::string upper_trimmed(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    text.erase(0, text.find_first_not_of(' '));
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

// The rate is per cent a year, so 1200 is 12 months times 100: 6 gives 0.005 a month.
double monthly_rate(const LoanTerms& terms) { return terms.apr / 1200.0; }

// Rounded to a whole cent each month, halves away from zero. A negative balance gives negative
// interest.
long long interest_on(long long balance_cents, double rate) {
    return std::llround(static_cast<double>(balance_cents) * rate);
}

struct DatedCard {
    long position = 0;
    Date date;
    Card card;
};

// The live card with the latest date in one field (the later card on a tie).
std::optional<DatedCard> latest_dated_card(char drive_letter, std::string_view vehicle_name,
                                           const CardLayout& layout, int field) {
    RecordFile book;
    // A book that does not open gives the same empty result as one without a dated live card;
    // callers cannot tell the two apart.
    if (open_card_book(book, card_book_name(drive_letter, vehicle_name, layout), layout) != CardBookOpen::opened)
        return std::nullopt;
    std::optional<DatedCard> latest;
    const long count = card_record_count(book);
    for (long n = 1; n <= count; ++n) {
        Card card = read_card(book, layout, n);
        if (!card.live()) continue;
        std::optional<Date> date = parse_date_text(card.values[field]);
        if (!date) continue;
        if (!latest || card_date_key(*date) >= card_date_key(latest->date)) latest = DatedCard{n, *date, card};
    }
    close_file(book);
    return latest;
}

std::string joined(std::string_view head, const std::string& tail) {
    return tail.empty() ? std::string(head) : std::string(head) + " " + tail;
}

}  // namespace

// ---- Loans and leases ----

long long to_cents(double value) {
    // The stored texts are short decimals: rounding their value times 100 on its shortest
    // decimal text avoids 1.005 becoming 100.49999 cents.
    double scaled = text_to_number(number_to_text(value * 100.0));
    return std::llround(scaled);
}

LoanTerms loan_terms(const Card& loan_card) {
    LoanTerms terms;
    terms.amount_cents = to_cents(loan_card.number_at(loan::amount));
    terms.apr = loan_card.number_at(loan::apr);
    double term = loan_card.number_at(loan::term);
    // The range is tested before the cast, so a damaged term cannot overflow the int. A term of 0
    // means no loan to work out: the payment is then 0 and the schedule empty.
    terms.term = term > 0 && term < 10000 ? static_cast<int>(std::lround(term)) : 0;
    terms.residual_cents = to_cents(loan_card.number_at(loan::residual));
    terms.first_payment = parse_date_text(loan_card.values[loan::first_payment]);
    return terms;
}

// Worked in doubles and rounded once at the end. For 1,000,000 cents at 6 per cent over 12 months
// without a residual, v_n is about 0.9419 and the payment 86,066 cents.
long long monthly_payment_cents(const LoanTerms& terms) {
    if (terms.term <= 0) return 0;
    const double amount = static_cast<double>(terms.amount_cents);
    const double residual = static_cast<double>(terms.residual_cents);
    const double rate = monthly_rate(terms);
    // At a zero rate v_n would be 1 and the formula below would divide by zero, so the amount less
    // the residual is spread evenly.
    if (rate <= 0) return std::llround((amount - residual) / terms.term);
    // Level payment P with A = P (1 - v^n) / i + R v^n, v = 1 / (1 + i).
    const double v_n = std::pow(1.0 + rate, -terms.term);
    return std::llround((amount - residual * v_n) * rate / (1.0 - v_n));
}

// One cent either way counts as rounding: against 86,066 worked out, 86,067 typed agrees and
// 86,068 differs.
bool payment_differs(long long typed_cents, long long worked_out_cents) {
    return std::llabs(typed_cents - worked_out_cents) > 1;
}

std::vector<ScheduleRow> amortisation_schedule(const LoanTerms& terms, long long payment_cents) {
    std::vector<ScheduleRow> rows;
    if (terms.term <= 0) return rows;
    const double rate = monthly_rate(terms);
    long long balance = terms.amount_cents;
    // A payment smaller than the interest makes the balance grow. The limit ends the schedule
    // before the cents run out of range, so there may be fewer rows than the term.
    for (int k = 1; k <= terms.term && std::llabs(balance) <= largest_balance_cents; ++k) {
        ScheduleRow row;
        row.number = k;
        // Counted from the first payment each time, not from the row before, so an adjustment for
        // a short month cannot carry over.
        if (terms.first_payment) row.due = add_months(*terms.first_payment, k - 1);
        row.interest = interest_on(balance, rate);
        // The last row pays whatever brings the balance exactly to the residual, taking up the
        // cents lost to rounding, so its payment may differ from the others. In the first row of
        // the 86,066 example, 5,000 is interest, 81,066 principal, and 918,934 remains.
        row.principal = k == terms.term ? balance - terms.residual_cents : payment_cents - row.interest;
        row.payment = row.principal + row.interest;
        balance -= row.principal;
        row.balance = balance;
        rows.push_back(row);
    }
    return rows;
}

std::vector<LoanPayment> loan_payments(RecordFile& maint_log, long from_key, long to_key) {
    std::vector<LoanPayment> payments;
    const long count = maint_record_count(maint_log);
    ScanReads scan(maint_log);
    for (long n = 1; n <= count; ++n) {
        MaintRecord record = read_maint_record(maint_log, n);
        // The length test must come before codes[2] is read below.
        if (record.deleted() || record.placeholder() || record.codes.size() < 3) continue;
        const char code = record.codes[2];
        if (code != '*' && code != '#') continue;
        const long key = card_date_key(record.date);
        // A key of 0 leaves that end of the period open; both ends are inclusive.
        if (from_key && key < from_key) continue;
        if (to_key && key > to_key) continue;
        payments.push_back({n, record.date, to_cents(record.total_value()), code});
    }
    return payments;
}

// Each payment is charged one month's interest, whatever its date, so a skipped month adds none
// and the order of the list matters. The balance falls below zero when more than the debt has been
// paid.
long long balance_after(const LoanTerms& terms, const std::vector<LoanPayment>& payments) {
    const double rate = monthly_rate(terms);
    long long balance = terms.amount_cents;
    for (const LoanPayment& p : payments) {
        balance -= p.cents - interest_on(balance, rate);
        // Clamped after every payment, so a long list or a damaged total cannot push the next step
        // out of range.
        balance = std::clamp(balance, -largest_balance_cents, largest_balance_cents);
    }
    return balance;
}

// ---- Tires ----

std::vector<TireSet> tire_sets(const std::vector<Card>& tire_records, const std::vector<long>& positions,
                               double current_odometer) {
    std::vector<TireSet> sets;
    for (size_t r = 0; r < tire_records.size(); ++r) {
        const Card& card = tire_records[r];
        if (!card.live()) continue;
        const std::string action = upper_trimmed(card.text_at(tire::action));
        const std::string wheel = upper_trimmed(card.text_at(tire::position));
        const double odometer = card.number_at(tire::odometer);
        // Without a position for this card its place in the list, counted from 1, stands in.
        const long position = r < positions.size() ? positions[r] : static_cast<long>(r + 1);
        // An install also ends the sets it replaces. This has to run before the new set is added,
        // or the set would end itself at once.
        if (action == "REMOVE" || action == "INSTALL") {
            for (TireSet& set : sets) {
                if (!set.still_on) continue;
                // ALL is the four road wheels: it ends their sets but not the spare's, and
                // a single wheel taken off or replaced leaves the rest of a full set running.
                const bool ends = wheel == set.wheel || (wheel == "ALL" && set.wheel != "SP");
                if (!ends) continue;
                set.still_on = false;
                set.ended_at = odometer;
                set.ended_by = position;
            }
        }
        if (action == "INSTALL") {
            TireSet set;
            set.position = position;
            set.date = card.values[tire::date];
            set.wheel = wheel;
            set.brand = card.text_at(tire::brand);
            set.model = card.text_at(tire::model);
            set.size = card.text_at(tire::size);
            set.installed_at = odometer;
            sets.push_back(set);
        }
    }
    // Miles are worked out only after all cards are replayed, when it is known which sets are
    // still on. A full set installed at 10,000 and replaced at 40,000 has 30,000 miles; an end
    // reading below the start gives 0.
    for (TireSet& set : sets) {
        if (set.still_on) set.ended_at = current_odometer;
        set.miles = std::max(0.0, set.ended_at - set.installed_at);
    }
    return sets;
}

// Live cards count whatever their action; the result is 0 when there are none.
double highest_tire_odometer(const std::vector<Card>& tire_records) {
    double highest = 0;
    for (const Card& card : tire_records)
        if (card.live()) highest = std::max(highest, card.number_at(tire::odometer));
    return highest;
}

// ---- What falls due ----

std::optional<CardDueDate> registration_expiry(char drive_letter, std::string_view vehicle_name) {
    // A newer card with a blank or unreadable expiry date does not hide an older card that has
    // one.
    auto latest = latest_dated_card(drive_letter, vehicle_name, identification_layout(), ident::registration_expires);
    if (!latest) return std::nullopt;
    return CardDueDate{latest->position, joined("REGISTRATION EXPIRES", latest->card.text_at(ident::plate)),
                       latest->date};
}

std::optional<CardDueDate> insurance_renewal(char drive_letter, std::string_view vehicle_name) {
    auto latest = latest_dated_card(drive_letter, vehicle_name, insurance_layout(), insure::period_to);
    if (!latest) return std::nullopt;
    return CardDueDate{latest->position, joined("INSURANCE RENEWAL", latest->card.text_at(insure::company)),
                       latest->date};
}
