// The parts that the two blank record forms print alike: the head with the company and
// vehicle names, the ruled table of 21 empty rows, and the two lines of paid-code texts.
#pragma once

#include <string>
#include <string_view>

#include "screen/console.h"

struct RuledTable {
    std::string_view double_rule;
    std::string_view heading;
    std::string_view empty_row;
    std::string_view single_rule;
};

// Lines 1-6: a blank line, the title at its column, a blank line, the 40-character company
// name with the vehicle name at column 70, two blank lines.
void write_form_head(TextOutput& out, int title_column, std::string_view title,
                     const std::string& company, const std::string& vehicle);
// Lines 7-51: double rule, heading, double rule, an empty row, twenty single rules each
// followed by an empty row, double rule.
void write_ruled_table(TextOutput& out, const RuledTable& table);
// "<first>A = text A", B at column 38, C at 59; then "<second>D = ..." with E and F.
void write_paid_code_lines(TextOutput& out, std::string_view first, std::string_view second,
                           const std::string (&paid_texts)[6]);
// A line holding one blank, the suite's empty printed line.
void write_blank_lines(TextOutput& out, int count);
