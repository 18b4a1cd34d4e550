/*
 * Draws straight to the console, or collects texts in a list that draw_texts later writes in list
 * order, so a later entry covers an earlier one in the same cells. Only write_keeping_cursor, and
 * the row blanking built on it, put the cursor and colour back.
 */
#include "screen/screen_parts.h"

#include <algorithm>

#include "core/numbers.h"

void draw_bar(Console& console, int row, int first, int last, unsigned char ch) {
    // With last two below first the length would be -1, which size_t turns into a huge string.
    if (last < first) return;
    console.write_at(row, first, colour::bar, std::string(static_cast<size_t>(last - first + 1), static_cast<char>(ch)));
}

void write_keeping_cursor(Console& console, int row, int column, int colour, std::string_view text) {
    int r = console.cursor_row(), c = console.cursor_column(), fg = console.screen.foreground;
    console.write_at(row, column, colour, text);
    console.set_colour(fg);
    console.move_cursor(r, c);
}

void blank_row_keeping_cursor(Console& console, int row) {
    write_keeping_cursor(console, row, 1, console.screen.foreground, std::string(screen_columns, ' '));
}

// Sets no colour of its own, whereas add_blank_rows stores black.
void blank_rows(Console& console, int first, int last, int width) {
    for (int row = first; row <= last; ++row) {
        console.move_cursor(row, 1);
        console.write_text(std::string(static_cast<size_t>(width), ' '));
    }
}

void draw_texts(Console& console, const ScreenTexts& texts) {
    for (const ScreenText& text : texts) {
        console.write_at(text.row, text.column, text.colour, text.text);
        if (text.ends_line) console.new_line();
    }
}

void add_bar(ScreenTexts& texts, int row, int first, int last, unsigned char ch) {
    if (last < first) return;
    texts.push_back({row, first, colour::bar, std::string(static_cast<size_t>(last - first + 1), static_cast<char>(ch)), false});
}

void add_blank_rows(ScreenTexts& texts, int first, int last, int width) {
    for (int row = first; row <= last; ++row)
        texts.push_back({row, 1, colour::black, std::string(static_cast<size_t>(width), ' '), false});
}

int centred_column(std::string_view text) {
    // 11 characters give 69 / 2 + 1 = 35, with the spare column on the right; 85 give -1, raised
    // to 1.
    return std::max(1, (screen_columns - static_cast<int>(text.size())) / 2 + 1);
}

// The earlier colour and cursor are not restored here.
void write_number_at(Console& console, int row, int column, int colour, std::string_view picture, double value) {
    console.move_cursor(row, column);
    console.set_colour(colour);
    console.write_number(format_picture(picture, value));
}
