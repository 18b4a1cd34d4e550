/*
 * Starts a log program, opens the current vehicle's log and returns to the menu. The control file
 * opened at the start stays open in the shared LogProgramFiles until leaving closes it with the
 * log. start_log_program must run first, since the vehicle it returns supplies the drive and name
 * for open_vehicle_log.
 */
#include "program/log_program.h"

#include <algorithm>

#include "files/fuel_log_file.h"
#include "program/program.h"

namespace {

[[noreturn]] void refuse_to_start(Console& console, MessageLine& message, LogProgramFiles& files,
                                  const std::string& text) {
    // Centres the text on 80 columns: 39 characters give 41 / 2 + 1 = column 21. The cast keeps
    // the subtraction signed, so text wider than the screen starts at column 1.
    int column = std::max(1, (80 - static_cast<int>(text.size())) / 2 + 1);
    show_message(console, message, text, column);
    console.wait_key();
    leave_log_program(console, files);
}

}  // namespace

CurrentVehicle start_log_program(Console& console, LogProgramFiles& files) {
    start_program(console);
    console.set_text_mode();
    console.set_colour(2, 0);
    console.show_cursor(false);
    CurrentVehicle vehicle;
    // The drive comes first because the control file is opened on it.
    vehicle.drive = read_data_drive();
    open_control_file(files.control, vehicle.drive);
    vehicle.company = read_company_record(files.control);
    vehicle.record = read_control_record(files.control, 1);
    return vehicle;
}

void open_vehicle_log(Console& console, MessageLine& message, LogProgramFiles& files,
                      const CurrentVehicle& vehicle, const std::string& extension,
                      const std::string& label) {
    const std::string name = current_vehicle_name(vehicle.record);
    if (name.empty()) refuse_to_start(console, message, files, "* NO VEHICLE SELECTED - PRESS ANY KEY *");
    // Neither a missing nor an empty log is created or written: both lack the first record
    // that every page and computation starts from.
    const std::string file = name + extension;
    if (!open_existing_record_file(files.log, log_file_name(vehicle.drive, name, extension), log_record_length))
        refuse_to_start(console, message, files, "* " + label + " FILE " + file + " NOT FOUND - PRESS ANY KEY *");
    if (whole_log_records(files.log) < 1)
        refuse_to_start(console, message, files, "* " + label + " FILE " + file + " IS EMPTY - PRESS ANY KEY *");
}

void leave_log_program(Console& console, LogProgramFiles& files) {
    close_file(files.log);
    close_file(files.control);
    console.set_colour(7, 0);
    console.clear_screen();
    console.flush_keys();
    console.flush_keys();
    // Leaves by throwing HandOver, or TmlError if the menu's executable is missing, so
    // refuse_to_start never returns.
    hand_over(console, "TMENU.EXE");
}
