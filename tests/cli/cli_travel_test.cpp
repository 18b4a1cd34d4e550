// tml report travel and tml export travel: the report on standard output, line for line
// the hand-made REPORT.TRV fixtures; the log in the tml format of CSV, every field of every
// record, and read back into the same records.
#include <gtest/gtest.h>

#include "cli_support.h"
#include "exchange/csv.h"
#include "exchange/travel_csv.h"
#include "reports_fixtures.h"
#include "test_support.h"
#include "travel_fixtures.h"

namespace {

using namespace report_fixtures;
using namespace travel_fixtures;

void make_home(const TempHome& home, const std::vector<Trip>& trips) {
    write_vehicle("VAN-2");
    write_travel_texts();
    write_travel_log(home.file("VAN-2.TRV"), trips);
}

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
        arguments.push_back("--dos");
        CliRun dos = run_tml(arguments);
        EXPECT_EQ(dos.out, crlf_text(expected_lines(c.fixture)) + '\x1a');
        EXPECT_FALSE(file_exists(home.file("REPORT.TRV")));
    }
}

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
        std::vector<std::string> arguments = {c.arguments[0], "--home", home.path()};
        arguments.insert(arguments.end(), c.arguments.begin() + 1, c.arguments.end());
        SCOPED_TRACE(::testing::PrintToString(arguments));
        CliRun run = run_tml(arguments);
        EXPECT_EQ(run.status, c.status);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
    }
    EXPECT_FALSE(file_exists(home.file("VAN-2.TRV")));
}

TEST(TravelExportCommand, EveryFieldOfEveryRecordInTheTmlFormat) {
    TempHome home;
    std::vector<Trip> trips = small_travel_log();
    make_home(home, trips);
    CliRun run = run_tml({"export", "travel", "--home", home.path()});
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<std::string> lines = text_lines(run.out, true);
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[0], "record,status,date,start,end,code,destination,purpose,tolls");
    EXPECT_EQ(lines[1], "1,,2025-01-04,010000.0,010042.5,A,HARBOUR OFFICE,SITE MEETING,004.50");
    EXPECT_EQ(lines[3], "3,D,2025-01-07,010060.0,010500.0,A,DELETED TRIP,TYPING SLIP,010.00");
    EXPECT_EQ(lines[4], "4,,2025-01-09,010060.0,010160.0,c,CITY CENTRE PARKING GARA,SHOPPING,012.00");
    EXPECT_EQ(lines[5], "5,,2024-12-30,010160.0,010180.0,D,AIRPORT,PICK UP CLIENT,003.25");
    EXPECT_EQ(lines[6], "6,,2025-01-12,\" 10180\",010380.9,a,REGIONAL OFFICE,QUARTERLY REVIEW,015.75");

    // Read back, every row is the record it came from.
    for (size_t i = 1; i < lines.size(); ++i) {
        std::vector<std::string> cells;
        std::string cell;
        bool quoted = false;
        for (char ch : lines[i]) {
            if (ch == '"') {
                quoted = !quoted;
            } else if (ch == ',' && !quoted) {
                cells.push_back(cell);
                cell.clear();
            } else {
                cell += ch;
            }
        }
        cells.push_back(cell);
        std::string why;
        std::optional<TravelRecord> record = travel_record_from_tml(cells, &why);
        ASSERT_TRUE(record) << why;
        RecordFile file;
        write_bytes(home.file("ONE.TRV"), std::string(128, '\0'));
        ASSERT_TRUE(open_travel_log(file, "C:ONE.TRV"));
        ASSERT_EQ(record->number, static_cast<int>(i));
        write_travel_record(file, record->number, *record);
        if (record->status != ' ') {
            // write_travel_record writes a trip; the status of a deleted record goes back as it was.
            read_record(file, record->number);
            set_field(file, travel_field::status, std::string(1, record->status));
            write_record(file, record->number);
        }
        close_file(file);
        EXPECT_EQ(read_bytes(home.file("ONE.TRV")).substr((i - 1) * 128), trip_record(static_cast<int>(i), trips[i - 1]))
            << i;
    }
}

TEST(TravelExportCommand, ThePlaceholderOfAnEmptyLogIsExportedAsItStands) {
    TempHome home;
    make_home(home, {});
    CliRun run = run_tml({"export", "travel", "--home", home.path()});
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<std::string> lines = text_lines(run.out, true);
    ASSERT_EQ(lines.size(), 2u);
    const std::string null = "\u2400";
    EXPECT_EQ(lines[1], "1,1," + null + "," + null + "," + null + "," + null + "," + null + "," + null + "," + null);
}

TEST(TravelCsv, RefusesACellLongerThanItsField) {
    std::string why;
    std::vector<std::string> cells = {"2", " ", "2025-01-04", "010000.0", "010042.5", "A",
                                      std::string(25, 'X'), "P", "000.00"};
    EXPECT_FALSE(travel_record_from_tml(cells, &why));
    EXPECT_NE(why.find("destination"), std::string::npos) << why;
    cells[6] = "OK";
    cells[0] = "0";
    EXPECT_FALSE(travel_record_from_tml(cells, &why));
    EXPECT_NE(why.find("record number"), std::string::npos) << why;
    cells.pop_back();
    EXPECT_FALSE(travel_record_from_tml(cells, &why));
    EXPECT_NE(why.find("8 fields"), std::string::npos) << why;
}

}  // namespace
