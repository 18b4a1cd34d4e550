// Run-time errors of the suite. A failing operation throws TmlError carrying one of the
// suite's messages ("Disk full", "Overflow", ...); nothing in a program catches it, so it
// travels to the program's runner, which ends the program through fatal_error.
#pragma once

#include <stdexcept>
#include <string>

struct TmlError : std::runtime_error {
    explicit TmlError(const std::string& message) : std::runtime_error(message) {}
};

// The messages of the suite's error table; any other failure shows "Unprintable error".
bool is_suite_message(const std::string& message);

// A clear message that ends the program but is not one of the run-time errors (another
// program of the suite is running, the drive file is missing, ...): shown as it stands.
struct SuiteNotice : std::runtime_error {
    explicit SuiteNotice(const std::string& message) : std::runtime_error(message) {}
};
