#include "loan.h"

#include "core/currency.h"
#include "core/numbers.h"
#include "ledger/card_figures.h"
#include "program/card_kit.h"
#include "screen/colours.h"

namespace {

// The worked-out payment beside the typed one on the card's front, and the warning below it.
constexpr int payment_row = 10;
constexpr int note_column = 30;
constexpr int warning_colour = 12;  // light red

// Wide enough for any payment a card's amount (at most 999,999.99) can work out to, so
// that the figure never shows behind "%".
std::string dollars(long long cents) {
    std::string text = home_amount(format_picture("$$########,.##", static_cast<double>(cents) / 100.0));
    return text.substr(text.find_first_not_of(' '));
}

const CardFieldLayout& payment_field() { return loan_layout().fields[loan::monthly_payment]; }

// The worked-out payment beside the typed one, and a warning when they are more than a
// cent apart.
void show_worked_out_payment(Console& console, const Card& card) {
    const LoanTerms terms = loan_terms(card);
    if (terms.term <= 0) return;
    const long long worked_out = monthly_payment_cents(terms);
    console.write_at(payment_row, note_column, colour::caption, "WORKED OUT FROM AMOUNT, APR AND TERM: " + dollars(worked_out));
    const double typed = card.number_at(loan::monthly_payment);
    if (typed != 0 && payment_differs(to_cents(typed), worked_out))
        console.write_at(payment_row + 1, note_column, warning_colour, "THE MONTHLY PAYMENT DIFFERS BY MORE THAN A CENT");
}

}  // namespace

std::string complete_loan_card(std::vector<std::string>& values) {
    Card card;
    card.values = values;
    const LoanTerms terms = loan_terms(card);
    if (terms.term <= 0) return "";
    const long long worked_out = monthly_payment_cents(terms);
    const double typed = card.number_at(loan::monthly_payment);
    if (typed == 0) {
        // A figure the field cannot hold is not stored cut (1,083,332.49 as "1083332.4" in
        // a field of 5 + 2 digits): the field stays as typed, and the user is told.
        long long largest = 1;
        for (int i = 0; i < payment_field().integer_digits + payment_field().decimal_digits; ++i) largest *= 10;
        if (worked_out >= largest) return "* WORKED-OUT PAYMENT " + dollars(worked_out) + " DOES NOT FIT: NOT FILLED IN *";
        values[loan::monthly_payment] =
            typed_money(worked_out, payment_field().integer_digits, payment_field().decimal_digits);
        return "";
    }
    if (payment_differs(to_cents(typed), worked_out))
        return "* MONTHLY PAYMENT DIFFERS FROM THE WORKED-OUT " + dollars(worked_out) + " *";
    return "";
}

void run_tloan(Console& console) {
    static const CardBookLayout book{loan_layout,
                                   "LOAN/LEASE",
                                   card_frame(58, "  DISPLAY LOAN/LEASE  "),
                                   "** LOAN/LEASE **",
                                   "* PRINTING LOAN/LEASE CARD - PLEASE WAIT *",
                                   "LlEe",
                                   "* L OR E *",
                                   complete_loan_card,
                                   show_worked_out_payment};
    run_card_program(console, book);
}
