/*
 * Describes the insurance book once, in a static layout built on the first call, and leaves all
 * the card handling to run_card_program.
 */
#include "insure.h"

#include "program/card_kit.h"

void run_tinsure(Console& console) {
    static const CardBookLayout book{insurance_layout,
                                   "INSURANCE",
                                   card_frame(59, "  DISPLAY INSURANCE  "),
                                   "** INSURANCE **",
                                   "* PRINTING INSURANCE CARD - PLEASE WAIT *",
                                   "",
                                   ""};
    run_card_program(console, book);
}
