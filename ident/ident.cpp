/*
 * Hands the console to the shared card program together with a fixed description of the
 * identification book: its record layout, titles, frame and printing message.
 */
#include "ident.h"

#include "program/card_kit.h"

void run_tident(Console& console) {
    static const CardBookLayout book{identification_layout,
                                   "IDENTIFICATION",
                                   card_frame(47, "  IDENTIFICATION/REGISTRATION  "),
                                   "** IDENTIFICATION/REGISTRATION **",
                                   "* PRINTING IDENTIFICATION CARD - PLEASE WAIT *",
                                   "",
                                   ""};
    run_card_program(console, book);
}
