/*
 * Runs the identification cards through run_card_program, with the screen frame written out in
 * place, including its four key hints.
 */
#include "tident.h"

#include "program/card_kit.h"

void run_tident(Console& console) {
    // The initializers are matched by position, so the two empty texts at the end must keep their
    // places.
    static const CardBookLayout book{identification_layout,
                                   "IDENTIFICATION",
                                   {47, "  IDENTIFICATION/REGISTRATION  ", 24,
                                    {"PgUp = PREVIOUS CARD", "PgDn = NEXT CARD", "Home = FIRST CARD",
                                     "End  = LAST CARD"}},
                                   "** IDENTIFICATION/REGISTRATION **",
                                   "* PRINTING IDENTIFICATION CARD - PLEASE WAIT *",
                                   "",
                                   ""};
    run_card_program(console, book);
}
