/*
 * Tells the suite's error messages from other text by exact, case-sensitive search of a fixed
 * table.
 */
#include "core/errors.h"

#include <array>

bool is_suite_message(const std::string& message) {
    // The size must equal the number of entries: a larger one leaves null pointers, which the
    // string comparison below cannot take.
    static const std::array<const char*, 17> table = {
        "File not found",   "Bad file number",    "Bad record number", "Disk full",
        "Too many files",   "Device I/O Error",   "Disk Write Protect", "Disk not Ready",
        "Disk Media Error", "Device Timeout",     "Device Fault",      "Out of Paper",
        "Overflow",         "Division by zero",   "Illegal function call", "Out of memory",
        "Out of string space"};
    for (const char* m : table)
        if (message == m) return true;
    return false;
}
