// What the record cards work out: a loan's monthly payment and its amortisation schedule,
// the payments made so far (maintenance records with a loan code) and the balance left;
// the miles each set of tires has run; the registration expiry and the insurance renewal
// that fall due. Money is reckoned in whole cents.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/card_file.h"
#include "files/record_file.h"

// ---- Loans and leases ----

struct LoanTerms {
    long long amount_cents = 0;    // amount financed
    double apr = 0;                // percent a year
    int term = 0;                  // months
    long long residual_cents = 0;  // a lease's residual or a loan's balloon, due after the last payment
    std::optional<Date> first_payment;
};
LoanTerms loan_terms(const Card& loan_card);

// A value in money as whole cents, halves away from zero.
long long to_cents(double value);

// The level monthly payment that pays the amount down to the residual over the term at
// the APR (standard amortisation: interest on the balance at APR / 12 each month); at an
// APR of 0 the amount less the residual divided evenly. 0 without a term.
long long monthly_payment_cents(const LoanTerms& terms);
// Whether a typed payment differs from the worked-out one by more than a cent.
bool payment_differs(long long typed_cents, long long worked_out_cents);

struct ScheduleRow {
    int number = 0;  // 1 to the term
    std::optional<Date> due;
    long long payment = 0, interest = 0, principal = 0, balance = 0;  // cents; balance after it
};
// A balance no loan reaches (ten trillion dollars): one that a payment below the month's
// interest makes grow past it goes no further, so that its figures stay figures.
constexpr long long largest_balance_cents = 1'000'000'000'000'000LL;

// Month by month with the payment given; the last payment is the one that leaves exactly
// the residual (so rounding never leaves a cent owing). Interest is rounded to the cent.
// A balance that grows past largest_balance_cents ends the schedule with that month.
std::vector<ScheduleRow> amortisation_schedule(const LoanTerms& terms, long long payment_cents);

struct LoanPayment {
    long position = 0;  // the maintenance record
    std::string date;   // as stored
    long long cents = 0;
    char code = ' ';    // "*" or "#"
};
// Live maintenance records with a loan code "*" or "#" dated from from_key to to_key
// (YYYYMMDD; 0 for no limit), in the order of the log.
std::vector<LoanPayment> loan_payments(RecordFile& maint_log, long from_key, long to_key);

// The balance after the payments made, each taken as one month's payment: the month's
// interest on the balance first, the rest off the balance; never beyond
// largest_balance_cents either way.
long long balance_after(const LoanTerms& terms, const std::vector<LoanPayment>& payments);

// ---- Tires ----

struct TireSet {
    long position = 0;         // the INSTALL record
    std::string date;          // its date as stored
    std::string wheel;         // LF RF LR RR SP ALL, upper case
    std::string brand, model, size;
    double installed_at = 0;   // odometer
    double ended_at = 0;       // removal odometer, or the current odometer while on
    bool still_on = true;
    long ended_by = 0;         // the record that ended it (0 while still on)
    double miles = 0;
};
// Each INSTALL record of the live tire records (in record order) is a set. It runs until
// a later REMOVE at its wheel, or a later INSTALL that takes its wheel, ends it (ALL is
// the four road wheels: a REMOVE or INSTALL at ALL ends every set but the spare's, and one
// wheel of an ALL set does not end the set); then
// its miles run from the install odometer to that record's odometer. A set still on runs
// to the current odometer (never fewer than 0 miles).
std::vector<TireSet> tire_sets(const std::vector<Card>& tire_records, const std::vector<long>& positions,
                               double current_odometer);
// The highest odometer of the live tire records (0 for none).
double highest_tire_odometer(const std::vector<Card>& tire_records);

// ---- What falls due ----

struct CardDueDate {
    long position = 0;  // the card
    std::string what;   // "REGISTRATION EXPIRES ABC123", "INSURANCE RENEWAL ACME MUTUAL"
    Date due;
};
// The latest registration expiry among the live identification cards of the vehicle, and
// the latest end of period among its live insurance cards: an older card was renewed by a
// newer one. Nothing when the book is missing, holds no live card or no such date.
std::optional<CardDueDate> registration_expiry(char drive_letter, std::string_view vehicle_name);
std::optional<CardDueDate> insurance_renewal(char drive_letter, std::string_view vehicle_name);
