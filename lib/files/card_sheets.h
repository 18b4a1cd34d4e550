// How a card looks: the places of its fields on the two sides of the card (the front with
// the card's fields, the back with its eight note lines), the value of a field as shown and
// printed, the printed card (filled in or blank), and pages of 66 lines for the printouts
// and reports of the card books. The screen draws the same places; nothing here draws.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/text_output.h"
#include "files/card_file.h"

enum class CardSide { front, back };

// A label and the field after it, one blank between (or only a label: field -1). Rows are
// screen rows (3-17), columns screen columns.
struct FacePlace {
    int row = 0;
    int column = 0;
    std::string_view label;
    int field = -1;
};
// The column where the field's value starts.
int value_column(const FacePlace& place);

// The places of a side of a book's cards (the tire book has none: it is a log).
const std::vector<FacePlace>& card_face(const CardLayout& layout, CardSide side);

// Cells of a value as typed and shown: the text width, 8 for a date, the digits, the
// digits and the point of a decimal, 1 for a letter.
int shown_width(const CardFieldLayout& field);
// The picture of a number field ("######.##"); empty for the others.
std::string number_picture(const CardFieldLayout& field);
// A stored value as shown and printed, shown_width wide: texts with control and zero
// bytes as blanks; numbers through their picture, a 0 as blanks.
std::string shown_value(const CardFieldLayout& field, std::string_view stored);

// What a printout prints at the top of every page.
struct SheetHead {
    std::string title;    // "** INSURANCE **"
    std::string company;  // 40 characters
    std::string vehicle;  // 8 characters
    std::string subtitle; // the date range of a report, or empty
};

// The lines of one side of a card, as on the screen (rows 3-17, trailing blanks dropped);
// with no card, a blank card: every value position as underscores.
std::vector<std::string> card_side_lines(const CardLayout& layout, CardSide side, const Card* card);
// The whole card: "CARD n", the front, a blank line, "NOTES" and the back.
std::vector<std::string> card_sheet_lines(const CardLayout& layout, const Card* card);

// Pages of exactly 66 lines: the head on every page, then the blocks of body lines; a
// block that does not fit on what is left of a page starts the next one (a block longer
// than a page is split). Lines end at column 79 at the latest.
void print_sheet_pages(TextOutput& out, const SheetHead& head, const std::vector<std::vector<std::string>>& blocks);
// Body lines a page holds below its head.
int sheet_body_lines(const SheetHead& head);
