/*
 * Runs the service due list by handing run_tremind to run_program.
 */
#include "program/program.h"
#include "tremind.h"

int main(int argc, char** argv) { return run_program(argc, argv, run_tremind); }
