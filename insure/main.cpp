/*
 * Starts the insurance cards by passing run_tinsure to run_program, whose result becomes the exit
 * code.
 */
#include "insure.h"
#include "program/program.h"

int main(int argc, char** argv) { return run_program(argc, argv, run_tinsure); }
