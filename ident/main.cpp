/*
 * Starts the identification cards by passing run_tident to run_program, whose result becomes the
 * exit code.
 */
#include "ident.h"
#include "program/program.h"

int main(int argc, char** argv) { return run_program(argc, argv, run_tident); }
