// Shift+F2 on the report menu: the vehicle manager's list and name prompt choose the current
// vehicle, record 1 of TML.CTL is written as the vehicle manager writes it, Esc leaves it as
// it was, and the menu comes back with the vehicle on its status line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/control_files.h"
#include "reportmenu.h"
#include "reports_fixtures.h"
#include "test_support.h"

namespace {

ControlRecord vehicle(const std::string& name, const std::string& oil_text) {
    ControlRecord record;
    record.status = ' ';
    record.name = fixed(name, 8);
    for (auto& text : record.paid) text = fixed("", 15);
    for (auto& text : record.maint) text = fixed("", 13);
    for (auto& text : record.travel) text = fixed("", 10);
    record.paid[0] = fixed("CASH " + name, 15);
    record.maint[0] = fixed(oil_text, 13);
    record.travel[0] = fixed("WORK", 10);
    return record;
}

// VAN-2 in slot 4 is the current vehicle; TRUCK in slot 17 (the list's second column) is not.
void write_two_vehicles() {
    RecordFile control;
    open_control_file(control, 'C');
    read_record(control, 4);
    write_control_record(control, 4, vehicle("VAN-2", "VAN OIL"));
    read_record(control, 17);
    write_control_record(control, 17, vehicle("TRUCK", "DIESEL OIL"));
    select_vehicle(control, 4);
    close_file(control);
}

struct MenuRun {
    ScriptedTerminal terminal;
    Console console{terminal};
    ProgramRun run;
    explicit MenuRun(const std::vector<std::string>& keys) : terminal(keys) { run = run_scripted(run_tlmenu, console); }
};

std::string record1(const TempHome& home) { return read_bytes(home.file("TML.CTL")).substr(0, 256); }

TEST(ReportMenuSelect, ShowsTheVehicleListAndTheNamePrompt) {
    TempHome home;
    write_two_vehicles();
    MenuRun menu({keys::shift_f2});
    EXPECT_EQ(menu.run.outcome, ProgramRun::script_ended);
    const Console& c = menu.console;
    EXPECT_EQ(row_text(c, 1).substr(58, 18), "  SELECT VEHICLE  ");
    EXPECT_EQ(fg_at(c, 1, 60), 12);
    EXPECT_EQ(row_text(c, 1)[0], static_cast<char>(223));
    EXPECT_EQ(row_text(c, 19), std::string(80, static_cast<char>(220)));
    EXPECT_EQ(cells_text(c, 3, 1, 20), " VAN-2     TRUCK    ");
    EXPECT_EQ(fg_at(c, 3, 2), 2);
    EXPECT_EQ(cells_text(c, 16, 1, 30), " ENTER VEHICLE NAME: " + std::string(8, static_cast<char>(177)) + " ");
    EXPECT_EQ(cells_text(c, 21, 1, 20), " Esc = CANCEL SELECT");
    EXPECT_EQ(fg_at(c, 21, 2), 11);
    // The menu's items are gone while the prompt asks.
    EXPECT_EQ(row_text(c, 6), std::string(80, ' '));
}

TEST(ReportMenuSelect, ATypedNameBecomesTheCurrentVehicle) {
    TempHome home;
    write_two_vehicles();
    const std::string before = record1(home);
    // The same selection as the vehicle manager's, made on a copy of the control file.
    std::string expected;
    {
        RecordFile control;
        open_control_file(control, 'C');
        select_vehicle(control, 17);
        close_file(control);
        expected = record1(home);
        write_bytes(home.file("TML.CTL"), before + read_bytes(home.file("TML.CTL")).substr(256));
    }
    MenuRun menu(Keys{keys::shift_f2} + typed("truck") + Keys{keys::enter});
    EXPECT_EQ(menu.run.outcome, ProgramRun::script_ended);
    EXPECT_EQ(record1(home), expected);
    EXPECT_EQ(record1(home).substr(5, 8), "TRUCK   ");
    EXPECT_EQ(record1(home).substr(103, 13), fixed("DIESEL OIL", 13));
    // Back on the menu, with the new vehicle on the status line.
    EXPECT_EQ(cells_text(menu.console, 4, 30, 48), "**  REPORT MENU  **");
    EXPECT_EQ(cells_text(menu.console, 24, 19, 45), "SELECTED VEHICLE:  TRUCK   ");
    EXPECT_EQ(cells_text(menu.console, 8, 50, 69), "SF2   SELECT VEHICLE");
}

TEST(ReportMenuSelect, EscLeavesTheCurrentVehicleAsItWas) {
    TempHome home;
    write_two_vehicles();
    const std::string before = read_bytes(home.file("TML.CTL"));
    MenuRun menu(Keys{keys::shift_f2} + typed("TRU") + Keys{keys::esc});
    EXPECT_EQ(read_bytes(home.file("TML.CTL")), before);
    EXPECT_EQ(cells_text(menu.console, 24, 19, 45), "SELECTED VEHICLE:  VAN-2   ");
    EXPECT_EQ(cells_text(menu.console, 6, 12, 24), "F1   FUEL-LOG");
    // The prompt's row is the menu's TIRES row again.
    EXPECT_EQ(row_text(menu.console, 16), std::string(11, ' ') + "F6   TIRES" + std::string(59, ' '));
}

TEST(ReportMenuSelect, AnUnknownNameIsAskedAgain) {
    TempHome home;
    write_two_vehicles();
    MenuRun menu(Keys{keys::shift_f2} + typed("CAR") + Keys{keys::enter});
    EXPECT_EQ(cells_text(menu.console, 18, 9, 50), "* VEHICLE NOT FOUND - PLEASE ENTER AGAIN *");
    EXPECT_EQ(cells_text(menu.console, 16, 2, 21), "ENTER VEHICLE NAME: ");
    EXPECT_EQ(record1(home).substr(5, 8), "VAN-2   ");
}

// The report request written afterwards carries the new vehicle along: record 1 is not
// written back as it was read at the start.
TEST(ReportMenuSelect, TheNextReportIsForTheVehicleSelected) {
    TempHome home;
    write_two_vehicles();
    MenuRun menu(Keys{keys::shift_f2} + typed("TRUCK") + Keys{keys::enter, keys::shift_f1});
    EXPECT_EQ(menu.run.outcome, ProgramRun::handed_over) << menu.run.error;
    EXPECT_EQ(menu.run.target, "TLGTM.EXE");
    EXPECT_EQ(record1(home).substr(5, 8), "TRUCK   ");
    EXPECT_EQ(record1(home).substr(247, 2), "S1");
}

TEST(ReportMenuSelect, AReportAfterEscIsForTheVehicleAsBefore) {
    TempHome home;
    write_two_vehicles();
    std::string expected = record1(home);
    expected.replace(247, 2, "S1");
    MenuRun menu(Keys{keys::shift_f2} + typed("TRUCK") + Keys{keys::esc, keys::shift_f1});
    EXPECT_EQ(menu.run.outcome, ProgramRun::handed_over) << menu.run.error;
    EXPECT_EQ(record1(home), expected);
}

TEST(ReportMenuSelect, NoActiveVehicleSaysSoAndReturns) {
    TempHome home;
    const std::string before = read_bytes(home.file("TML.CTL"));
    MenuRun menu({keys::shift_f2});
    EXPECT_EQ(menu.terminal.beeps, 3);
    EXPECT_GT(menu.terminal.paused_ms, 0);
    EXPECT_EQ(screen_row_text(menu.terminal.paused_screen, 18).substr(29, 24), "NO ACTIVE VEHICLES FOUND");
    EXPECT_EQ(cells_text(menu.console, 4, 30, 48), "**  REPORT MENU  **");
    EXPECT_EQ(read_bytes(home.file("TML.CTL")), before);
}

}  // namespace
