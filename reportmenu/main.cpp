/*
 * Passes run_tlmenu to run_program and returns its result as exit status.
 */
#include "program/program.h"
#include "reportmenu.h"

int main(int argc, char** argv) { return run_program(argc, argv, run_tlmenu); }
