// The card kit: a card book is a browser whose page holds one record, shown as a form
// with the fields of the card. Every card has two sides: the front with its fields and
// the back with its eight note lines (F4 turns it over). PgUp/PgDn/Home/End move between
// cards; F1 adds a card (the first one replaces the placeholder of an empty book), F2
// changes the side shown, F3 deletes the card after "** ARE YOU SURE? **", F9 prints the
// card or a blank card on a page of 66 lines, F10 goes back to the main menu. A book is its
// layout (files/card_file.h), the places of its fields (files/card_sheets.h) and the few
// texts and hooks below.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "files/card_file.h"
#include "files/card_sheets.h"
#include "program/log_browser.h"
#include "screen/console.h"

using CardSlot = RecordSlot<Card>;

// What a card book brings to the kit.
struct CardBookLayout {
    const CardLayout& (*layout)();
    std::string label;            // in the start-up refusals: "* INSURANCE FILE VAN.INS NOT FOUND ... *"
    BrowseFrame frame;            // the display title on row 1 and the lowest help row
    std::string print_title;      // "** INSURANCE **" at the top of the printed card
    std::string print_notice;     // "* PRINTING INSURANCE CARD - PLEASE WAIT *"
    // The letters a letter field takes (blank allowed when listed) and its message.
    std::string letters;
    std::string letters_message;
    // Before a card is written, with every field's value as it will be stored: may fill in
    // what was left blank; gives the message to show once the card is written, or "".
    std::string (*complete)(std::vector<std::string>& values) = nullptr;
    // Drawn on the front of a live card after its fields (the loan's worked-out payment).
    void (*annotate)(Console& console, const Card& card) = nullptr;
};

// A card book's browse frame: its display title on row 1 from title_column, help lines down
// to row 24, and the paging keys' help that speaks of cards.
BrowseFrame card_frame(int title_column, std::string_view title);

// The fields of a side of a card as a form: each place with a field becomes the field
// of its shape at the value's position (texts Enter writes; Tab skips any field).
std::vector<Field> card_side_form(const CardBookLayout& book, CardSide side);

// Runs a card program: start-up, the cards and their keys until F10.
void run_card_program(Console& console, const CardBookLayout& book);

// The typed shape of cents in a decimal field of the shape i.d ("00860.66").
std::string typed_money(long long cents, int integer_digits, int decimal_digits);
