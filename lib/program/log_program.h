// The start and the end that the fuel-log and the maintenance-log programs share.
#pragma once

#include <string>

#include "screen/console.h"
#include "files/control_files.h"
#include "screen/field_entry.h"
#include "files/record_file.h"

struct LogProgramFiles {
    RecordFile control;
    RecordFile log;
};

struct CurrentVehicle {
    char drive = 0;
    CompanyRecord company;
    ControlRecord record;  // record 1 of the control file: name and code texts
};

// The common start of a log program: screen cleared, colour 2 on 0, cursor hidden; the
// data drive read, the control file opened, its company and current-vehicle records read.
CurrentVehicle start_log_program(Console& console, LogProgramFiles& files);

// Opens the current vehicle's log ("<name><extension>", e.g. ".GAS") for browsing. With
// no vehicle selected, or the log missing or empty, says so on the message line, waits
// for a key and goes back to the main menu; no file is created. label names the log in
// the message ("FUEL-LOG").
void open_vehicle_log(Console& console, MessageLine& message, LogProgramFiles& files,
                      const CurrentVehicle& vehicle, const std::string& extension,
                      const std::string& label);

// The closing steps of a log program and the hand-over to the main menu.
[[noreturn]] void leave_log_program(Console& console, LogProgramFiles& files);
