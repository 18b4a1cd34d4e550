// The fuel log's MPG chart (Shift+F2): a bar per full fill, newest on the right, on the
// rows between the title bar and the message line.
#include <algorithm>
#include <string>

#include "core/numbers.h"
#include "fuel.h"
#include "program/log_browser.h"
#include "screen/colours.h"
#include "screen/screen_parts.h"

namespace {

using browse_layout::help_column;
using browse_layout::help_row;

constexpr int label_row = 2;                 // "MPG" above the scale
constexpr int top_row = 3, bottom_row = 17;  // two steps a row: 30 steps
constexpr int date_row = 18;  // the first and last fills' dates, "MM-DD-YY"
constexpr int date_width = 8;
constexpr int average_label_column = help_column + 3;  // after the average's three-cell rule
constexpr int fill_count_column = 34;
constexpr int bar_colour = colour::normal, clipped_colour = 12, scale_colour = colour::highlight, average_colour = 14;
constexpr unsigned char full_block = 219, lower_half = 220, average_rule = 196;

int label_width(const MpgChart& chart) { return std::max(2, static_cast<int>(std::to_string(chart.top).size())); }

void put(Console& console, int row, int column, int colour, unsigned char ch) {
    console.write_at(row, column, colour, std::string(1, static_cast<char>(ch)));
}

std::string right_aligned(const std::string& text, int width) {
    return text.size() >= static_cast<size_t>(width) ? text : std::string(width - text.size(), ' ') + text;
}

}  // namespace

MpgChart fuel_graph_chart(const std::vector<MpgPoint>& points) {
    // The scale's labels take the left columns; the bars take the rest of the 80.
    MpgChart chart = mpg_chart(points, screen_columns - 2, mpg_graph_steps);
    int width = label_width(chart);
    if (width > 2) chart = mpg_chart(points, screen_columns - width, mpg_graph_steps);
    return chart;
}

void draw_mpg_graph(Console& console, const MpgChart& chart, Units units) {
    const UnitsInfo& unit = units_info(units);
    const int width = label_width(chart);
    const int first_column = width + 1;
    const int bars = static_cast<int>(chart.points.size());

    console.write_at(label_row, 1, scale_colour, unit.economy);
    console.write_at(top_row, 1, scale_colour, right_aligned(std::to_string(chart.top), width));
    console.write_at((top_row + bottom_row) / 2, 1, scale_colour, right_aligned(std::to_string(chart.middle), width));
    console.write_at(bottom_row, 1, scale_colour, right_aligned(std::to_string(chart.bottom), width));

    // The row that holds the average's step; the line shows where no bar covers it.
    const int average_row = bottom_row - std::max(chart.average_height - 1, 0) / 2;
    for (int i = 0; i < bars; ++i) {
        const int column = first_column + i;
        const int height = chart.heights[static_cast<size_t>(i)];
        for (int row = bottom_row; row >= top_row; --row) {
            const int below = 2 * (bottom_row - row);  // steps under this cell
            const bool top_cell = height <= below + 2;
            const int colour = chart.clipped[static_cast<size_t>(i)] && top_cell ? clipped_colour : bar_colour;
            if (height >= below + 2)
                put(console, row, column, colour, full_block);
            else if (height == below + 1)
                put(console, row, column, colour, lower_half);
            else if (row == average_row)
                put(console, row, column, average_colour, average_rule);
        }
    }

    const MpgPoint& first = chart.points.front();
    const MpgPoint& last = chart.points.back();
    console.write_at(date_row, first_column, scale_colour, home_date(shown_text(first.date)));
    // The last date ends under the last bar, but leaves the first date and two blanks free.
    const int last_date_column = std::max(first_column + date_width + 2, first_column + bars - date_width);
    console.write_at(date_row, last_date_column, scale_colour, home_date(shown_text(last.date)));

    console.write_at(help_row(1), help_column, average_colour, std::string(3, static_cast<char>(average_rule)));
    console.write_at(help_row(1), average_label_column, colour::help, std::string("  AVG-") + unit.economy + " = " + format_picture("###.#", chart.average));
    console.write_at(help_row(1), fill_count_column, colour::help, std::to_string(bars) + " FULL FILLS");
    console.write_at(help_row(2), help_column, colour::help, "ANY KEY = RETURN TO FUEL-LOG");
    // Litres or kWh per 100: the short bars are the good fills.
    if (unit.per_100) console.write_at(help_row(2), fill_count_column, colour::help, "LOWER IS BETTER");
}
