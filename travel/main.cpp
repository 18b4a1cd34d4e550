/*
 * Starts the travel log by handing run_ttravel to run_program.
 */
#include "program/program.h"
#include "travel.h"

int main(int argc, char** argv) { return run_program(argc, argv, run_ttravel); }
