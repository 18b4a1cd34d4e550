// Drawing steps that the suite's screens repeat: the coloured bars, rows blanked while a
// field keeps its cursor, numbers through a picture, stored texts made safe to show.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/texts.h"
#include "screen/colours.h"
#include "screen/console.h"
#include "core/cp437.h"

constexpr unsigned char upper_half_block = 223;  // the bar of row 1
constexpr unsigned char lower_half_block = 220;  // the bar of row 19
constexpr unsigned char double_rule = 205;       // column underlines

// Columns first..last of a row in character ch, in the bar colour.
void draw_bar(Console& console, int row, int first, int last, unsigned char ch);
// A text somewhere else on the screen while the cursor (and colour) stay where they are.
void write_keeping_cursor(Console& console, int row, int column, int colour, std::string_view text);
// Blanks the whole row (80 columns) and keeps the cursor where it was.
void blank_row_keeping_cursor(Console& console, int row);
// Blanks rows first..last, width columns each (79 on rows 24 and 25, which would scroll).
void blank_rows(Console& console, int first, int last, int width);
// The column from which a text stands in the middle of the 80 (column 1 for a longer one).
int centred_column(std::string_view text);
// A screen built as a list of texts, each at its place in its colour: a program works out
// what a screen holds, and one call draws it. A text ends its line as the menus' texts do
// (the cursor goes to the next row); a bar's run or a blanked row does not.
struct ScreenText {
    int row = 1;
    int column = 1;
    int colour = colour::normal;
    std::string text;
    bool ends_line = true;
};
using ScreenTexts = std::vector<ScreenText>;
void draw_texts(Console& console, const ScreenTexts& texts);
// The steps of draw_bar and of rows blanked in black (width columns from column 1), added
// to a list of texts.
void add_bar(ScreenTexts& texts, int row, int first, int last, unsigned char ch);
void add_blank_rows(ScreenTexts& texts, int first, int last, int width);

// A number through its picture at a position, in a colour.
void write_number_at(Console& console, int row, int column, int colour, std::string_view picture, double value);

