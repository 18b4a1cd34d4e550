// The printer of TML.CFG: a file appended to, or a command fed the printed bytes on its
// stdin (run without a shell). The program's start-up hands the console's printer an
// opener of the printer its configuration names.
#pragma once

#include <chrono>
#include <memory>

#include "core/text_output.h"
#include "files/home.h"

// How long a printer command may take over a print job (from its start to its exit)
// before it is ended and the job is "Device Fault".
constexpr std::chrono::milliseconds printer_command_limit{60 * 1000};

// The printer a configuration names; "Device Fault" when it cannot be opened or started.
std::unique_ptr<PrinterSink> open_printer(const SuiteConfig& config);
// The same with another bound for a printer command.
std::unique_ptr<PrinterSink> open_printer(const SuiteConfig& config, std::chrono::milliseconds limit);
