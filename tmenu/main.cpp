/*
 * Starts the main menu by handing run_tmenu to run_program.
 */
#include "program/program.h"
#include "tmenu.h"

int main(int argc, char** argv) { return run_program(argc, argv, run_tmenu); }
