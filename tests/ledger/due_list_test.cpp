// A vehicle's due list read from its files, and the MAINTENANCE/REMINDER printout of it:
// the lines a user reads, in pages of 66.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/errors.h"
#include "files/card_file.h"
#include "files/travel_log_file.h"
#include "ledger/due_list.h"
#include "report/due_report.h"
#include "service_fixtures.h"

namespace {

using namespace service_test;

// These tests write a vehicle's books and logs as files, read them back through read_due_list and
// compare the list, the printed lines and the menu's count with worked answers. They start from
// the fixture's VAN, with the day standing at 06-01-24, and a test that needs other records
// changes the files before it reads. LineCollector takes the report and hands over its lines. A
// printed page has seven lines of head, two for each of up to 28 items, and blank lines to the
// bottom.
struct DueListTest : ::testing::Test {
    ServiceHome van;
    void SetUp() override {
        van.fuel({{"01-05-24", "010200.0"}, {"05-20-24", "015700.0"}});
        // The third entry is marked deleted. Were it counted, the oil would next be due at 15,500
        // + 3,000 = 18,500 and would not be overdue at 15,700.
        van.maint({{"01-10-24", "012600", "OIL AND FILTER", "AG "},
                   {"02-01-24", "013000", "ROTATE", "Ah "},
                   {"05-01-24", "015500", "OIL AND FILTER", "Ag ", true}});
        van.schedule({{'G', "OIL AND FILTER", 3000, 6}, {'h', "ROTATE TIRES", 7500, 0}, {'K', "COOLANT", 0, 24}});
        van.reminders({{"RENEW PARKING PERMIT", "06-20-24", 0, 15700},
                       {"SOLD THE ROOF RACK", "01-01-24", 0, 0, true},
                       {"TIMING BELT", "", 60000, 15700}});
    }
};

// The coolant, counted in days, stands before the tires, counted in miles, although the tires are
// projected to fall due first.
TEST_F(DueListTest, ReadFromTheBooksAndTheLogsMostUrgentFirst) {
    DueList list = read_due_list('C', "VAN");
    EXPECT_EQ(list.today, (Date{2024, 6, 1}));
    EXPECT_EQ(list.history.current_odometer, 15700);
    std::vector<std::string> texts;
    for (const DueItem& item : list.items) texts.push_back(item.text.substr(0, item.text.find_last_not_of(' ') + 1));
    // The oil change is 100 miles over (the deleted one does not count); the permit is 19
    // days off; the tires have 4,800 miles left; the coolant counts from the first fill-up;
    // the timing belt is far off; the done reminder is not listed.
    EXPECT_EQ(texts, (std::vector<std::string>{"OIL AND FILTER", "RENEW PARKING PERMIT", "COOLANT", "ROTATE TIRES",
                                                "TIMING BELT"}));
    EXPECT_EQ(count_due(list.items), 2);
    // The menu's count reads the files for itself and must agree with the list.
    EXPECT_EQ(service_due_count('C', "VAN"), 2);
}

// The ABOUT dates rest on the recent pace. The last reading before the 90 days is 13,000 on
// 02-01-24, so 2,700 miles in 121 days make about 22.3 a day. The tires' 4,800 miles then take
// 215.1 days, rounded up to 216, which is 01-03-25.
TEST_F(DueListTest, ThePrintedReport) {
    LineCollector out;
    print_due_report(out, read_due_list('C', "VAN"), "TARNWICK HAULAGE", "VAN     ");
    std::vector<std::string> lines = out.done();
    // Fatal, because the loops below index the lines up to the end of the page.
    ASSERT_EQ(lines.size(), 66u);
    const std::vector<std::string> expected = {
        "                           ** MAINTENANCE/REMINDER **",
        "TARNWICK HAULAGE                                                       VAN",
        " ",
        "AS OF 06-01-24   ODOMETER  15,700   2 OVERDUE OR DUE SOON",
        " ",
        " CD SERVICE / REMINDER       EVERY            LAST DONE        NEXT DUE",
        " == ======================== ===============  ================ ================",
        " G  OIL AND FILTER            3,000 MI  6 MO  01-10-24  12,600 07-10-24  15,600",
        "    OVERDUE",
        "    RENEW PARKING PERMIT                                       06-20-24",
        "    DUE SOON",
        " K  COOLANT                            24 MO  01-05-24  10,000 01-05-26",
        "    583 DAYS LEFT",
        " h  ROTATE TIRES              7,500 MI        02-01-24  13,000           20,500",
        "    4,800 MILES LEFT                                     ABOUT 01-03-25",
        "    TIMING BELT                                                          60,000",
        "    44,300 MILES LEFT                                    ABOUT 11-08-29",
        " ",
        "** END OF LIST: 5 ITEMS **",
    };
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(lines[i], expected[i]) << "line " << i + 1;
    for (size_t i = expected.size(); i < lines.size(); ++i) EXPECT_EQ(lines[i], " ") << "line " << i + 1;
}

TEST_F(DueListTest, ALongListGoesOnOverPagesOf66LinesWithItsHeadOnEach) {
    std::vector<Service> many;
    for (int i = 0; i < 30; ++i) many.push_back({'M', "CHECK " + std::to_string(i), 1000 * (i + 1), 0});
    // The checks join the services already in the book: 3 + 30 and 2 open reminders make 35 items.
    // No log entry has the code M, so check i counts from 10,000 and is due at 11,000 + 1,000 * i.
    // At 15,700 checks 0 to 4 are overdue, and check 5, with 300 miles left of 6,000, is within
    // its tenth.
    van.schedule(many);
    LineCollector out;
    print_due_report(out, read_due_list('C', "VAN"), "TARNWICK HAULAGE", "VAN");
    std::vector<std::string> lines = out.done();
    // 35 items at 28 to a page: two pages.
    ASSERT_EQ(lines.size(), 132u);
    EXPECT_EQ(lines[66], lines[0]);
    EXPECT_EQ(lines[66 + 5], lines[5]);
    // 28 items to a page: the 28th item (the oil change, five checks overdue, the permit
    // and a check due soon, the coolant, four checks, the tires, then checks 10 to 23) has
    // its state on the page's last body line.
    EXPECT_EQ(lines[62], "    18,300 MILES LEFT                                    ABOUT 08-31-26");
    // The items begin at index 7 and take two lines each, so the 28th ends at 7 + 56 - 1 = 62 and
    // the foot of the page follows.
    EXPECT_EQ(lines[63], " ");
    EXPECT_EQ(lines[66 + 7], " M  CHECK 24                 25,000 MI        01-05-24  10,000           35,000");
    EXPECT_EQ(lines[66 + 7 + 14 + 1], "** END OF LIST: 35 ITEMS **");
}

// The cards' books as the vehicle manager makes them, with one card each.
void write_card_book(const ServiceHome& van, const CardLayout& layout, int field, const std::string& first,
                     int date_field, const std::string& date) {
    // One record of zero bytes, with three of them set, heads the book; the card itself goes into
    // the record that new_card_number gives.
    std::string bytes(static_cast<size_t>(layout.record_length), '\0');
    bytes[0] = '1';
    bytes[1] = 1;
    bytes[3] = ' ';
    write_bytes(van.home.file("VAN" + std::string(layout.extension)), bytes);
    RecordFile file;
    ASSERT_EQ(open_card_book(file, card_book_name('C', "VAN", layout), layout), CardBookOpen::opened);
    Card card = blank_card(layout);
    card.values[field] = first;
    card.values[date_field] = date;
    write_card(file, layout, new_card_number(file), card);
    close_file(file);
}

// The plate and the insurer's name follow the fixed wording in the item's text. The registration
// is 14 days off and so due soon; the insurance has 29 + 31 + 31 + 30 = 121 days left.
TEST_F(DueListTest, TheCardsDatesAndTheTravelLogJoinTheList) {
    write_card_book(van, identification_layout(), ident::plate, "TW 4471", ident::registration_expires, "06-15-24");
    write_card_book(van, insurance_layout(), insure::company, "ROADSAFE", insure::period_to, "09-30-24");
    RecordFile trips;
    open_record_file(trips, "C:VAN.TRV", log_record_length);
    write_travel_placeholder(trips);
    TravelRecord trip;
    trip.date = "05-30-24";
    trip.start = "015700.0 ";
    trip.end = "015900.0 ";
    trip.code = 'A';
    write_travel_record(trips, new_travel_record_number(trips), trip);
    close_file(trips);

    DueList list = read_due_list('C', "VAN");
    // The trip's end is the highest reading: the oil change is now 300 miles over.
    EXPECT_EQ(list.history.current_odometer, 15900);
    LineCollector out;
    print_due_report(out, list, "TARNWICK HAULAGE", "VAN");
    std::vector<std::string> lines = out.done();
    const std::vector<std::string> expected = {
        " G  OIL AND FILTER            3,000 MI  6 MO  01-10-24  12,600 07-10-24  15,600",
        "    OVERDUE",
        "    REGISTRATION EXPIRES TW 4471                               06-15-24",
        "    DUE SOON",
        "    RENEW PARKING PERMIT                                       06-20-24",
        "    DUE SOON",
        "    INSURANCE RENEWAL ROADSAFE                                 09-30-24",
        "    121 DAYS LEFT",
    };
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(lines[7 + i], expected[i]) << "line " << 8 + i;
    EXPECT_EQ(lines[3], "AS OF 06-01-24   ODOMETER  15,900   3 OVERDUE OR DUE SOON");
    EXPECT_EQ(service_due_count('C', "VAN"), 3);
}

TEST_F(DueListTest, ADamagedNumberStaysInItsColumns) {
    // Six digits of miles in a field typed with five, and a fill-up read as 1D300 miles.
    std::string srv = van.srv();
    // Six characters replace six, so the rest of the book keeps its place.
    srv.replace(30, 6, "999999");
    write_bytes(van.home.file("VAN.SRV"), srv);
    van.fuel({{"01-05-24", "010200.0"}, {"05-20-24", "1D300   "}});
    LineCollector out;
    print_due_report(out, read_due_list('C', "VAN"), "TARNWICK HAULAGE", "VAN");
    std::vector<std::string> lines = out.done();
    ASSERT_EQ(lines.size(), 66u);
    for (const std::string& line : lines) EXPECT_LE(line.size(), 79u) << line;
    EXPECT_EQ(lines[3].substr(0, 33), "AS OF 06-01-24   ODOMETER *******");
    bool starred = false;
    // A number too wide for its column prints as stars: 999,999 takes seven characters where the
    // miles have six. The whole page is searched, so the check does not depend on where the item
    // is sorted.
    for (const std::string& line : lines) starred |= line.find("****** MI") != std::string::npos;
    EXPECT_TRUE(starred);
}

// A missing book is met in two ways: the menu's count gives no value, while read_due_list throws.
TEST_F(DueListTest, NothingToCountOnTheMenuWhenABookIsMissing) {
    std::remove(van.home.file("VAN.REM").c_str());
    EXPECT_EQ(service_due_count('C', "VAN"), std::nullopt);
    // Counting must not create the book it failed to find.
    EXPECT_FALSE(file_exists(van.home.file("VAN.REM")));
    EXPECT_EQ(service_due_count('C', ""), std::nullopt);
    EXPECT_THROW(read_due_list('C', "VAN"), TmlError);
}

// An empty book counts as 0, unlike a missing one, which gives no value. The logs are still read,
// so the odometer stands at 15,700.
TEST_F(DueListTest, EmptyBooksGiveAnEmptyList) {
    write_bytes(van.home.file("VAN.SRV"), book_placeholder());
    write_bytes(van.home.file("VAN.REM"), book_placeholder());
    EXPECT_EQ(service_due_count('C', "VAN"), 0);
    LineCollector out;
    print_due_report(out, read_due_list('C', "VAN"), "TARNWICK HAULAGE", "VAN");
    std::vector<std::string> lines = out.done();
    ASSERT_EQ(lines.size(), 66u);
    EXPECT_EQ(lines[3], "AS OF 06-01-24   ODOMETER  15,700   0 OVERDUE OR DUE SOON");
    EXPECT_EQ(lines[8], "NO SERVICES SCHEDULED AND NO OPEN REMINDERS");
}

}  // namespace
