// The printer of TML.CFG: a file appended to, or a command fed the printed bytes on its
// stdin (run without a shell). Programs hand it to the console's printer as its opener.
#pragma once

#include <memory>

#include "core/text_output.h"
#include "files/home.h"

// The printer a configuration names; "Device Fault" when it cannot be opened or started.
std::unique_ptr<PrinterSink> open_printer(const SuiteConfig& config);
// The printer of the home's TML.CFG.
std::unique_ptr<PrinterSink> open_configured_printer();
