/*
 * Runs a program on a test console and turns the way it stopped, by return or by exception, into a
 * ProgramRun, so that tests can check the ending as a value.
 */
#include "core/errors.h"
#include "files/record_file.h"
#include "test_support.h"

ProgramRun run_scripted(ProgramFunction program, Console& console) {
    ProgramRun run;
    // The printer of the home the test made, as run_program gives the program its own.
    connect_printer(console, Home::current().config());
    try {
        program(console);
        run.outcome = ProgramRun::ended;
    } catch (const HandOver& h) {
        run.outcome = ProgramRun::handed_over;
        run.target = h.program;
    } catch (const EndProgram&) {
        run.outcome = ProgramRun::ended;
    } catch (const ScriptEnded&) {
        run.outcome = ProgramRun::script_ended;
    } catch (const TmlError& e) {
        run.outcome = ProgramRun::failed;
        run.error = e.what();
        show_fatal_error(console, e.what());
    }
    // Reached after a return and after each exception caught above, so files a stopped program
    // left open do not stay open into the next run.
    close_all_files();
    return run;
}

std::string row_text(const Console& console, int row) { return screen_row_text(console.screen, row); }

std::string cells_text(const Console& console, int row, int first, int last) {
    // Columns count from 1 and both ends are included: 22 to 22 becomes substr(21, 1).
    return row_text(console, row).substr(first - 1, last - first + 1);
}

int fg_at(const Console& console, int row, int column) {
    return attr_foreground(console.screen.cells[row - 1][column - 1].attr);
}
