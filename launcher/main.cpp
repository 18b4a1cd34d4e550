/*
 * Process entry point; run_launcher's result becomes the exit status.
 */
#include "launcher.h"

int main(int argc, char** argv) { return run_launcher(argc, argv); }
