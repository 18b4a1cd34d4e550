// Fixture books for the cost-per-mile tests: the vehicle VAN-2's fuel and maintenance logs
// of early 2026 and its insurance policy cards.
#pragma once

#include <string>
#include <vector>

#include "files/card_file.h"
#include "files/record_file.h"
#include "reports_fixtures.h"

namespace cost_fixtures {

using report_fixtures::Entry;
using report_fixtures::Fill;

// Five fill-ups in 2026 from a beginning odometer of 1000: a partial fill on 01-19 and a
// lower-case fill flag on the last.
inline std::vector<Fill> fuel_2026() {
    return {
        {"01-05-26", "001250.0", "010.0", 'Y', " 25", "030.00", 'A', ""},
        {"01-19-26", "001400.0", "005.0", 'N', "", "015.00", 'B', "PARTIAL"},
        {"02-02-26", "001600.0", "010.0", 'Y', " 23.3333", "031.00", 'A', ""},
        {"03-20-26", " 1900", "012.0", 'Y', " 25", " 36", 'a', "CONVERTED SHAPE"},
        {"04-10-26", "002100.0", "008.0", 'y', " 25", "024.00", ' ', ""},
    };
}

// Maintenance: codes G and I, in either case; a deleted record; a "*" loan; a "#" loan
// that also carries a maintenance code; a record with no code at all.
inline std::vector<Entry> maint_2026() {
    return {
        {' ', ' ', "01-10-26", "001300", "OIL CHANGE", "00025.00", "001.50", " 26.5", "AG "},
        {'D', ' ', "01-20-26", "001420", "TIRES", "00400.00", "024.00", " 424", "BH "},
        {' ', ' ', "02-01-26", "000000", "LOAN PAYMENT", "00300.00", "000.00", " 300", "C *"},
        {' ', 'Y', "02-15-26", "001650", "WIPER BLADES", "00012.00", "000.72", " 12.72", "ai "},
        {' ', ' ', "03-01-26", "000000", "LEASE PAYMENT", "00200.00", "000.00", " 200", " h#"},
        {' ', ' ', "03-25-26", "001950", "OIL AND FILTER", " 50", " 3", " 53", "bg "},
        {' ', ' ', "04-05-26", "002050", "CAR WASH", "00010.00", "000.00", " 10", "   "},
    };
}

// A policy card of ACME MUTUAL: its period and its premium a year as typed.
inline Card policy(const std::string& from, const std::string& to, const std::string& premium) {
    Card card = blank_card(insurance_layout());
    card.values[insure::company] = "ACME MUTUAL";
    card.values[insure::period_from] = from;
    card.values[insure::period_to] = to;
    card.values[insure::premium] = premium;
    return card;
}

inline void write_policies(const std::string& dos_name, const std::vector<Card>& cards, long deleted = 0) {
    RecordFile book;
    open_record_file(book, dos_name, insurance_layout().record_length);
    long n = 1;
    for (const Card& card : cards) write_card(book, insurance_layout(), n++, card);
    if (deleted != 0) mark_card_deleted(book, deleted);
    close_file(book);
}

}  // namespace cost_fixtures
