/*
 * Runs the vehicle manager by handing run_tvehmgr to run_program.
 */
#include "program/program.h"
#include "vehmgr.h"

int main(int argc, char** argv) { return run_program(argc, argv, run_tvehmgr); }
