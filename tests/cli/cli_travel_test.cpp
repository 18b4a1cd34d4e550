// tml report travel and tml export travel: the report on standard output, line for line
// the hand-made REPORT.TRV fixtures; the log in the tml format of CSV, every field of every
// record, and read back into the same records.
#include <gtest/gtest.h>

#include "cli_support.h"
#include "exchange/csv.h"
#include "exchange/book_csv.h"
#include "reports_fixtures.h"
#include "test_support.h"
#include "travel_fixtures.h"

namespace {

using namespace report_fixtures;
using namespace travel_fixtures;

// Sets up VAN-2 as the only vehicle, with its travel log. The tests run tml without --vehicle, so
// they depend on this being the one vehicle in the home.
void make_home(const TempHome& home, const std::vector<Trip>& trips) {
    write_vehicle("VAN-2");
    write_travel_texts();
    write_travel_log(home.file("VAN-2.TRV"), trips);
}

// Each case uses its own home and adds its options to the same base command; the first adds none
// and so takes in the whole log. The range gives one date as 01-05-25 and the other as 2025-01-31,
// so both spellings must be read, and the codes "acd" are given in lower case.
TEST(TravelReportCommand, GivesTheReportFileLinesForTheSameSelection) {
    const struct {
        std::vector<std::string> arguments;
        const char* fixture;
    } cases[] = {
        {{}, "travel_all_codes.txt"},
        {{"--from", "01-05-25", "--to", "2025-01-31"}, "travel_january.txt"},
        {{"--travel", "acd"}, "travel_code_b_off.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture);
        TempHome home;
        make_home(home, small_travel_log());
        std::vector<std::string> arguments = {"report", "travel", "--home", home.path()};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        CliRun run = run_tml(arguments);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(text_lines(run.out, false), expected_lines(c.fixture));
        // The option joins the arguments already used, so the second run makes the same selection.
        // Only the form differs: CR LF line ends and a closing 0x1A, the DOS end-of-file mark.
        arguments.push_back("--dos");
        CliRun dos = run_tml(arguments);
        EXPECT_EQ(dos.out, crlf_text(expected_lines(c.fixture)) + '\x1a');
        // The report goes to standard output alone; neither run may leave a report file in the
        // home.
        EXPECT_FALSE(file_exists(home.file("REPORT.TRV")));
    }
}

// Status 2 is for a command line that is refused, status 1 for a good command whose log is
// missing. In both cases the reason goes to standard error and standard output stays empty.
TEST(TravelReportCommand, RefusesOptionsItHasNotAndAMissingLog) {
    TempHome home;
    write_vehicle("VAN-2");
    const struct {
        std::vector<std::string> arguments;
        int status;
        const char* message;
    } cases[] = {
        {{"report", "travel", "--paid", "A"}, 2, "takes no --paid"},
        {{"report", "travel", "--travel", "AE"}, 2, "--travel AE"},
        {{"report", "fuel", "--travel", "A"}, 2, "takes no --travel"},
        {{"report", "travel"}, 1, "VAN-2.TRV: missing"},
        {{"export", "travel"}, 1, "VAN-2.TRV: missing"},
    };
    for (const auto& c : cases) {
        // --home goes in after the first word, giving for instance "report --home PATH travel
        // --paid A", so the subcommand must also find its report's name behind an option.
        std::vector<std::string> arguments = {c.arguments[0], "--home", home.path()};
        arguments.insert(arguments.end(), c.arguments.begin() + 1, c.arguments.end());
        SCOPED_TRACE(::testing::PrintToString(arguments));
        CliRun run = run_tml(arguments);
        EXPECT_EQ(run.status, c.status);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
    }
    // A failed report or export must not create the log it did not find.
    EXPECT_FALSE(file_exists(home.file("VAN-2.TRV")));
}

TEST(TravelExportCommand, EveryFieldOfEveryRecordInTheTmlFormat) {
    TempHome home;
    std::vector<Trip> trips = small_travel_log();
    make_home(home, trips);
    CliRun run = run_tml({"export", "travel", "--home", home.path()});
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<std::string> lines = text_lines(run.out, true);
    // The heading and seven records, the deleted one among them.
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[0], "record,status,date,start,end,code,destination,purpose,tolls");
    EXPECT_EQ(lines[1], "1,,2025-01-04,010000.0,010042.5,A,HARBOUR OFFICE,SITE MEETING,004.50");
    EXPECT_EQ(lines[3], "3,D,2025-01-07,010060.0,010500.0,A,DELETED TRIP,TYPING SLIP,010.00");
    EXPECT_EQ(lines[4], "4,,2025-01-09,010060.0,010160.0,c,CITY CENTRE PARKING GARA,SHOPPING,012.00");
    EXPECT_EQ(lines[5], "5,,2024-12-30,010160.0,010180.0,D,AIRPORT,PICK UP CLIENT,003.25");
    // The odometer is exported as stored, not as a tidied number: " 10180" keeps its leading blank
    // inside quotes. The code stays in lower case too.
    EXPECT_EQ(lines[6], "6,,2025-01-12,\" 10180\",010380.9,a,REGIONAL OFFICE,QUARTERLY REVIEW,015.75");

    // Read back through the travel book's table, every row is the record it came from,
    // the deleted trip's status included.
    const TmlBook& travel = tml_book("travel");
    for (size_t i = 1; i < lines.size(); ++i) {
        std::string why;
        std::optional<std::string> record = tml_book_record(travel, read_csv(lines[i]).at(0).cells, &why);
        ASSERT_TRUE(record) << why;
        ASSERT_EQ(tml_record_number(travel, *record), static_cast<int>(i));
        EXPECT_EQ(*record, trip_record(static_cast<int>(i), trips[i - 1])) << i;
    }
}

TEST(TravelExportCommand, ThePlaceholderOfAnEmptyLogIsExportedAsItStands) {
    TempHome home;
    make_home(home, {});
    CliRun run = run_tml({"export", "travel", "--home", home.path()});
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<std::string> lines = text_lines(run.out, true);
    ASSERT_EQ(lines.size(), 2u);
    // U+2400, the symbol for NUL, stands for a field never written, which keeps it apart from a
    // blank field, exported as an empty cell. Here the seven fields after the record number and
    // status are such.
    const std::string null = "\u2400";
    EXPECT_EQ(lines[1], "1,1," + null + "," + null + "," + null + "," + null + "," + null + "," + null + "," + null);
}

TEST(TravelCsv, RefusesACellLongerThanItsField) {
    const TmlBook& travel = tml_book("travel");
    std::string why;
    // Only the destination is wrong: 25 characters, one more than the 24 of "CITY CENTRE PARKING
    // GARA", which the export test reads back whole.
    std::vector<std::string> cells = {"2", " ", "2025-01-04", "010000.0", "010042.5", "A",
                                      std::string(25, 'X'), "P", "000.00"};
    EXPECT_FALSE(tml_book_record(travel, cells, &why));
    EXPECT_NE(why.find("destination"), std::string::npos) << why;
    // The destination is mended first, so that the record number is the only fault left; numbers
    // start at 1.
    cells[6] = "OK";
    cells[0] = "0";
    EXPECT_FALSE(tml_book_record(travel, cells, &why));
    EXPECT_NE(why.find("record number"), std::string::npos) << why;
    // Eight cells remain of the nine columns. The message must give that count although record
    // number 0 is still in the row.
    cells.pop_back();
    EXPECT_FALSE(tml_book_record(travel, cells, &why));
    EXPECT_NE(why.find("8 fields"), std::string::npos) << why;
}

}  // namespace
