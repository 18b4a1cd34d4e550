// A home whose dates are day first or year first: every book's date field is typed in the
// home's order, its record keeps MM-DD-YY, and the page shows the date in the order typed.
// A table of the books (maintenance log, travel log, insurance card) on both orders: the
// keys, the stored bytes and the shown cells.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "files/card_file.h"
#include "insure.h"
#include "maint.h"
#include "maint_fixtures.h"
#include "reports_fixtures.h"
#include "service_fixtures.h"
#include "test_support.h"
#include "travel.h"
#include "travel_fixtures.h"
#include "tremind.h"

namespace {

using Keys = std::vector<std::string>;

std::string config_with(const char* dates) {
    return std::string("C = .\nprinter = PRINTER.TXT\ndates = ") + dates + "\n";
}

// A home with VAN's maintenance log (the placeholder), travel log and card books.
struct DatesHome {
    TempHome home;
    explicit DatesHome(const char* dates) {
        report_fixtures::write_vehicle("VAN");
        travel_fixtures::write_travel_texts();
        travel_fixtures::write_travel_log(home.file("VAN.TRV"), {});
        write_bytes(home.file("VAN.MNT"), maint_test::placeholder_bytes());
        write_bytes(home.file("VAN.INS"), report_fixtures::card_book_placeholder(insurance_layout().record_length));
        home.write_config(config_with(dates));
    }
    std::string bytes(const std::string& name) const { return read_bytes(home.file(name)); }
};

struct BookRun {
    PausingTerminal terminal;
    Console con{terminal};
    ProgramRun result;
    BookRun(ProgramFunction program, const Keys& keys) {
        terminal.add_keys(keys);
        result = run_scripted(program, con);
    }
};

// One record typed on a home of an order: where its date lies in the book's file and on
// the page, what the file must hold there and what the page must show.
struct DateCase {
    const char* what;
    const char* dates;
    ProgramFunction program;
    Keys keys;
    const char* file;
    size_t offset;  // of the date in the file
    std::string stored;
    int row, column;  // of the date on the screen
    std::string shown;
};

// Maintenance: date, odometer, description and Tab, cost, tax, codes and Enter; then a
// second record whose date is six blanks, each taking the last date's digit in its cell.
Keys maint_keys(const std::string& date) {
    return Keys{keys::f1} + typed(date + "045000BRAKES") + Keys{keys::tab} + typed("0012500" "00750" "Bh*") +
           Keys{keys::enter} + typed("      046000TYRES") + Keys{keys::tab} + typed("0020000" "01000" "c +") +
           Keys{keys::enter};
}

// A trip: date, start, end, code, destination and purpose (each with Tab), tolls; then Esc.
Keys trip_keys(const std::string& date) {
    return Keys{keys::f1} + typed(date + "0100000" "0100425" "A" "HARBOUR OFFICE") + Keys{keys::tab} +
           typed("SITE MEETING") + Keys{keys::tab} + typed("00450") + Keys{keys::esc};
}

// An insurance card: company and the other texts skipped, the period from and to, the
// premium, payments a year and the coverage.
Keys insurance_keys(const std::string& from, const std::string& to) {
    return Keys{keys::f1} + typed("ACME MUTUAL") + Keys{keys::tab, keys::tab, keys::tab, keys::tab} + typed(from) +
           typed(to) + typed("0120000" "12" "COLLISION") + Keys{keys::enter};
}

TEST(HomeDates, EachBooksDateIsTypedAndShownInTheHomesOrderAndStoredMonthFirst) {
    const std::vector<DateCase> cases = {
        {"maintenance, day first", "dmy", run_tmaint, maint_keys("150386"), "VAN.MNT", 6, "03-15-86", 5, 7, "15-03-86"},
        {"maintenance, year first", "ymd", run_tmaint, maint_keys("860315"), "VAN.MNT", 6, "03-15-86", 5, 7, "86-03-15"},
        // The second record's blanks took the first one's digits in the home's cells.
        {"maintenance default, day first", "dmy", run_tmaint, maint_keys("150386"), "VAN.MNT", 128 + 6, "03-15-86", 6,
         7, "15-03-86"},
        {"maintenance default, year first", "ymd", run_tmaint, maint_keys("860315"), "VAN.MNT", 128 + 6, "03-15-86",
         6, 7, "86-03-15"},
        {"trip, day first", "dmy", run_ttravel, trip_keys("040125"), "VAN.TRV", 5, "01-04-25", 5, 6, "04-01-25"},
        {"trip, year first", "ymd", run_ttravel, trip_keys("250104"), "VAN.TRV", 5, "01-04-25", 5, 6, "25-01-04"},
        {"insurance, day first", "dmy", run_tinsure, insurance_keys("010226", "311226"), "VAN.INS", 98,
         "02-01-2612-31-26", 5, 14, "01-02-26 TO 31-12-26"},
        {"insurance, year first", "ymd", run_tinsure, insurance_keys("260201", "261231"), "VAN.INS", 98,
         "02-01-2612-31-26", 5, 14, "26-02-01 TO 26-12-31"},
    };
    for (const DateCase& c : cases) {
        SCOPED_TRACE(c.what);
        DatesHome home(c.dates);
        BookRun run(c.program, c.keys);
        ASSERT_EQ(run.result.outcome, ProgramRun::script_ended) << run.result.error;
        const std::string bytes = home.bytes(c.file);
        ASSERT_GE(bytes.size(), c.offset + c.stored.size());
        EXPECT_EQ(bytes.substr(c.offset, c.stored.size()), c.stored);
        EXPECT_EQ(cells_text(run.con, c.row, c.column, c.column + static_cast<int>(c.shown.size()) - 1), c.shown);
    }
}

// The check refuses each cell of the home's order as its own: day first the 4 of a day
// "4x", the 3 of a month "3x" and the last digit of the 31st of April; year first month 13,
// and the 31st of February takes the whole day back.
TEST(HomeDates, TheDateCheckRefusesTheDayAndTheMonthInTheirOwnCells) {
    struct Refused {
        const char* dates;
        const char* keys;
        std::string left;  // the date field's cells after the refusal
    };
    const std::string shade(1, '\xB1');
    for (const Refused& c : {Refused{"dmy", "4", shade + shade + "-" + shade + shade},
                             Refused{"dmy", "313", "31-" + shade + shade},
                             Refused{"dmy", "3104", "31-0" + shade},  // the 31st of April
                             Refused{"ymd", "2713", "27-1" + shade},
                             Refused{"ymd", "270231", "27-02-" + shade + shade}}) {
        SCOPED_TRACE(std::string(c.dates) + " " + c.keys);
        DatesHome home(c.dates);
        BookRun run(run_tmaint, Keys{keys::f1} + typed(c.keys));
        EXPECT_EQ(cells_text(run.con, 16, 7, 7 + static_cast<int>(c.left.size()) - 1), c.left);
    }
}

// The service program on a year-first home (today 06-01-24): the due list's dates, a
// reminder's due date typed year first and stored month first, and the list showing it.
TEST(HomeDates, TheDueListAndAReminderAreYearFirst) {
    service_test::ServiceHome van;
    service_test::oil_tires_and_permit(van);
    van.home.write_config(config_with("ymd"));
    const std::string before = van.rem();
    BookRun run(run_tremind, Keys{keys::f4} + typed("CHECK THE SPARE") + Keys{keys::tab} + typed("240701") +
                                 Keys{keys::tab});
    ASSERT_EQ(run.result.outcome, ProgramRun::script_ended) << run.result.error;
    ASSERT_EQ(van.rem().size(), before.size() + 128);
    EXPECT_EQ(van.rem().substr(before.size() + 45, 8), "07-01-24");
    const std::string screen = [&] {
        std::string rows;
        for (int r = 1; r <= 25; ++r) rows += row_text(run.con, r) + "\n";
        return rows;
    }();
    // The oil, last changed on 01-10-24; the permit due on 06-20-24; the new reminder.
    EXPECT_NE(screen.find("24-01-10"), std::string::npos) << screen;
    EXPECT_NE(screen.find("24-06-20"), std::string::npos) << screen;
    EXPECT_NE(screen.find("CHECK THE SPARE                                            24-07-01"), std::string::npos)
        << screen;
    EXPECT_EQ(screen.find("06-20-24"), std::string::npos) << screen;
}

}  // namespace
