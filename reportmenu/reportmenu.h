// The report menu: the list of the suite's reports, each chosen by the key on its row once
// its book is built. Choosing one writes the report request ("F1", "F2", ... "S1") into
// record 1 of TML.CTL and hands over to the report generator, which reads it back.
#pragma once

#include <string>

#include "screen/console.h"
#include "files/record_file.h"

struct TlmenuState {
    char drive = 0;
    RecordFile control;   // TML.CTL; its buffer holds record 1 as read at start
    std::string vehicle;  // the 8-byte vehicle field as stored
};

void run_tlmenu(Console& console);
