/*
 * Hands the command line and run_setup to run_program and returns its result.
 */
#include "program/program.h"
#include "setup.h"

int main(int argc, char** argv) { return run_program(argc, argv, run_setup); }
