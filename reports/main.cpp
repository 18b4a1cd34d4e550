/*
 * Passes run_tlgtm to run_program, whose result becomes the exit status.
 */
#include "program/program.h"
#include "reports.h"

int main(int argc, char** argv) { return run_program(argc, argv, run_tlgtm); }
