/*
 * Runs the insurance cards through run_card_program, giving it the insurance record layout, the
 * texts and a frame spelled out with its key hints.
 */
#include "tinsure.h"

#include "program/card_kit.h"

void run_tinsure(Console& console) {
    // Being static, the layout is built once and outlives the call that uses it.
    static const CardBookLayout book{insurance_layout,
                                   "INSURANCE",
                                   {59, "  DISPLAY INSURANCE  ", 24,
                                    {"PgUp = PREVIOUS CARD", "PgDn = NEXT CARD", "Home = FIRST CARD",
                                     "End  = LAST CARD"}},
                                   "** INSURANCE **",
                                   "* PRINTING INSURANCE CARD - PLEASE WAIT *",
                                   "",
                                   ""};
    run_card_program(console, book);
}
