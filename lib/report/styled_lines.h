// A report body as data: lines of spans, each a text in the colour the screen shows it in.
// The printer and a report file take the texts (print_lines), the screen the same texts in
// their colours (show_lines), so that a report's totals or a sheet are written once.
#pragma once

#include <string>
#include <vector>

#include "core/text_output.h"
#include "screen/colours.h"
#include "screen/console.h"

struct Span {
    std::string text;
    int colour = colour::normal;
    bool number = false;  // a picture-formatted number: written without the fit check
    int column = 0;       // tabbed to first (1-based); 0: straight after the span before
    // An item of a listing line: the column it stands at on its row of the screen, whatever
    // came before it (an item too wide for its picture is written over, where on paper it
    // pushes the line on). 0 on the blanks between items, which the screen leaves unwritten.
    int screen_column = 0;
};

struct StyledLine {
    std::vector<Span> spans;
    // The screen has few rows: a line is shown as printed, as an empty row (the cursor
    // goes to the next row, no cell is written), or not at all.
    enum class OnScreen { as_printed, empty_row, left_out };
    OnScreen on_screen = OnScreen::as_printed;
    // The last row of a screen ends without its line end, which would scroll the screen.
    bool ends_on_screen = true;
};

using StyledLines = std::vector<StyledLine>;

// A blank line: " " on paper; on the screen " " in the colour given, an empty row, or left out.
StyledLine blank_line(StyledLine::OnScreen on_screen, int colour = colour::normal);

// Each line's spans, then its line end. Texts that follow one another without a column
// are written as one text, so that the fit check sees the whole of it.
void print_lines(TextOutput& out, const StyledLines& lines);
// Each line from the cursor on, every span in its colour.
void show_lines(Console& console, const StyledLines& lines);
// A listing line on a row: each item at its screen column in its colour; the blanks
// between them are not written.
void show_listing_line(Console& console, int row, const StyledLine& line);
