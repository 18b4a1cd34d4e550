// The loan and lease cards of the selected vehicle ("<name>.LON"): lender and account, the
// amount financed, APR and term, the first payment and the monthly payment (worked out
// when left blank, checked when typed), a residual or balloon, a lease's miles, and eight
// note lines.
#pragma once

#include <string>
#include <vector>

#include "screen/console.h"

void run_tloan(Console& console);

// What a loan card's values become before they are written: a blank monthly payment is
// worked out from the amount, APR and term and stored in its typed shape. The message to
// show once the card is written: a typed payment more than a cent away from the
// worked-out one, or "".
std::string complete_loan_card(std::vector<std::string>& values);
