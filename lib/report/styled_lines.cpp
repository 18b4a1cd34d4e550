/*
 * Sends lines of spans to an output in three ways that share the same data. Printing uses texts
 * and tab columns and passes over colours and screen flags; showing adds the colours and heeds the
 * flags; a listing line goes by the screen columns of its spans instead of running on from the
 * cursor.
 */
#include "report/styled_lines.h"

StyledLine blank_line(StyledLine::OnScreen on_screen, int colour) {
    return {.spans = {{.text = " ", .colour = colour}}, .on_screen = on_screen};
}

void print_lines(TextOutput& out, const StyledLines& lines) {
    for (const StyledLine& line : lines) {
        std::string text;
        for (const Span& span : line.spans) {
            if (!span.number && span.column == 0) {
                text += span.text;
                continue;
            }
            // The gathered text goes out before a tab or a number, which must start behind it. A
            // span with column 0 after a number starts a new text, since the number itself was
            // never gathered.
            if (!text.empty()) out.write_text(text);
            text.clear();
            if (span.column > 0) out.tab_to(span.column);
            if (span.number)
                out.write_number(span.text);
            else
                text = span.text;
        }
        out.write_text(text);
        out.new_line();
    }
}

void show_lines(Console& console, const StyledLines& lines) {
    for (const StyledLine& line : lines) {
        if (line.on_screen == StyledLine::OnScreen::left_out) continue;
        if (line.on_screen == StyledLine::OnScreen::empty_row) {
            console.new_line();
            continue;
        }
        for (const Span& span : line.spans) {
            console.set_colour(span.colour);
            if (span.column > 0) console.tab_to(span.column);
            if (span.number)
                console.write_number(span.text);
            else
                console.write_text(span.text);
        }
        if (line.ends_on_screen) console.new_line();
    }
}

void show_listing_line(Console& console, int row, const StyledLine& line) {
    for (const Span& span : line.spans) {
        if (span.screen_column == 0) continue;
        console.set_colour(span.colour);
        console.move_cursor(row, span.screen_column);
        if (span.number)
            console.write_number(span.text);
        else
            console.write_text(span.text);
    }
}
