#include "screen/print_form.h"

#include "screen/screen_parts.h"

namespace {

constexpr int vehicle_column = 70;  // the vehicle's name beside the company's
constexpr int ruled_rows = 20;      // the empty rows below the first, each under a single rule
// The paid codes three to a line: A and D after the line's head, B and E, C and F at these.
constexpr int second_code_column = 38;
constexpr int third_code_column = 59;

}  // namespace

void write_blank_lines(TextOutput& out, int count) {
    for (int i = 0; i < count; ++i) out.write_line(" ");
}

void write_form_head(TextOutput& out, int title_column, std::string_view title,
                     const std::string& company, const std::string& vehicle) {
    write_blank_lines(out, 1);
    out.tab_to(title_column);
    out.write_line(title);
    write_blank_lines(out, 1);
    out.write_text(shown_text(company));
    out.tab_to(vehicle_column);
    out.write_line(shown_text(vehicle));
    write_blank_lines(out, 2);
}

void write_ruled_table(TextOutput& out, const RuledTable& table) {
    out.write_line(table.double_rule);
    out.write_line(table.heading);
    out.write_line(table.double_rule);
    out.write_line(table.empty_row);
    for (int i = 0; i < ruled_rows; ++i) {
        out.write_line(table.single_rule);
        out.write_line(table.empty_row);
    }
    out.write_line(table.double_rule);
}

void write_paid_code_lines(TextOutput& out, std::string_view first, std::string_view second,
                           const std::string (&paid_texts)[6]) {
    for (int line = 0; line < 2; ++line) {
        out.write_text(line == 0 ? first : second);
        for (int j = 0; j < 3; ++j) {
            int code = line * 3 + j;
            if (j == 1) out.tab_to(second_code_column);
            if (j == 2) out.tab_to(third_code_column);
            out.write_text(std::string(1, static_cast<char>('A' + code)) + " = ");
            out.write_text(shown_text(paid_texts[code]));
        }
        out.new_line();
    }
}
