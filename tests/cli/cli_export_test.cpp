// tml export: the fuel and maintenance logs as CSV in the tml format (every field of every
// record) and in LubeLogger's format, to standard output, a file or a directory.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "cli_support.h"
#include "fault_homes.h"
#include "reports_fixtures.h"
#include "test_support.h"

namespace {

using namespace report_fixtures;

// Ends each line, the last one too, with CR and LF, the line end the CSV files are expected to
// have.
std::string crlf(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

// A home with one vehicle and its fuel, maintenance and travel logs. The expected texts below are
// these logs written out by hand, so a change to the small logs of the fixtures has to be made
// there too.
struct ExportHome {
    TempHome home;
    ExportHome() {
        write_vehicle("VAN-2");
        write_fuel_log(home.file("VAN-2.GAS"), small_fuel_log());
        write_maint_log(home.file("VAN-2.MNT"), small_maint_log());
        // The travel log as the vehicle manager creates it: its placeholder alone.
        std::string placeholder(128, '\0');
        // Status 1 in the first byte, then record number 1 and two blanks. The bytes left at zero
        // are the fields that the export shows as U+2400.
        placeholder[0] = '1';
        placeholder[1] = 1;
        placeholder[3] = placeholder[4] = ' ';
        write_bytes(home.file("VAN-2.TRV"), placeholder);
    }
};

// U+2400 stands for a field of zero bytes and keeps it apart from a blank one, which comes out
// empty, as the paid code of record 5 does. Leading blanks are kept and put in quotes, hence "
// 25". Record 4 has 23.3333 because the partial fill before it counts: 1,600 - 1,250 = 350 miles
// on 5 + 10 gallons.
const std::string tml_fuel = crlf({
    "record,status,date,odometer,gallons,fill,mpg,cost,paid,comments",
    "1,\u2400,\u2400,001000.0,\u2400,Y,\u2400,\u2400,\u2400,\u2400",
    "2,,1999-01-05,001250.0,010.0,Y,\" 25\",012.50,A,FIRST FILL",
    "3,,1999-01-20,001400.0,005.0,N,\u2400,006.25,b,PARTIAL",
    "4,,1999-02-10,001600.0,010.0,Y,\" 23.3333\",013.00,C,",
    "5,,1999-12-28,001900.0,012.0,Y,\" 25\",015.00,,NO CODE",
    "6,,2000-01-04,002150.0,010.0,Y,\" 25\",014.50,C,NEW YEAR",
});

// The deleted record 2 and the hidden record 3 are here with their marks. The three code
// characters keep their blanks at the front and in the middle, as in " J#" and C *, since their
// places carry meaning. The total of record 6 fills its field, 99,999.99 + 999.99 = 100,999.98,
// and so has no leading blank to quote.
const std::string tml_maint = crlf({
    "record,status,hidden,date,odometer,description,cost,tax,total,codes",
    "1,,,1999-01-10,012000,OIL CHANGE,00025.00,001.50,\" 26.5\",AG",
    "2,D,,1999-02-15,012500,TIRES,00400.00,024.00,\" 424\",BH*",
    "3,,Y,1999-03-01,000000,LOAN PAYMENT,00300.00,000.00,\" 300\",C *",
    "4,,,1999-04-12,013100,WIPER BLADES,00012.00,000.72,\" 12.72\",ai",
    "5,,,1999-05-20,013500,INSURANCE,00450.00,000.00,\" 450\",\" J#\"",
    "6,,,1999-12-30,014000,ENGINE REBUILD,99999.99,999.99,100999.98,DK",
    "7,,,2000-01-03,014200,BATTERY,00089.00,005.34,\" 94.34\",EL",
});

// The first run names no format and the second names tml; both give the same kind of file, so tml
// is the default.
TEST(ExportCommand, TmlFormatHoldsEveryFieldOfEveryRecord) {
    ExportHome h;
    CliRun fuel = run_tml({"export", "fuel", "--home", h.home.path()});
    EXPECT_EQ(fuel.status, 0) << fuel.err;
    EXPECT_EQ(fuel.out, tml_fuel);
    CliRun maint = run_tml({"export", "maint", "--format", "tml", "--home", h.home.path()});
    EXPECT_EQ(maint.status, 0) << maint.err;
    EXPECT_EQ(maint.out, tml_maint);
}

// Built on a bare vehicle, because the small maintenance log of the other tests has neither a
// placeholder nor a character beyond ASCII.
TEST(ExportCommand, TmlFormatKeepsThePlaceholderAndCodePage437) {
    TempHome home;
    write_vehicle("VAN-2");
    std::string placeholder = placeholder_record();
    // Byte 82 hex is e acute in code page 437 and must come out as UTF-8. The quotes and the comma
    // in the same text make the CSV quote the field and double the quotes within it.
    std::string second = maint_record(2, {' ', ' ', "06-01-01", "000100", "CAF\x82 \"SPECIAL\", 1", "00001.00",
                                          "000.00", " 1", "A  "});
    write_bytes(home.file("VAN-2.MNT"), placeholder + second);
    CliRun run = run_tml({"export", "maint", "--home", home.path()});
    EXPECT_EQ(run.status, 0) << run.err;
    // The placeholder's status 1 is kept and its hidden mark is blank, while the fields never
    // filled in show as U+2400. In record 2 the blanks after the code A are dropped.
    EXPECT_EQ(run.out, crlf({
                           "record,status,hidden,date,odometer,description,cost,tax,total,codes",
                           "1,1,,\u2400,\u2400,\u2400,\u2400,\u2400,\u2400,\u2400",
                           "2,,,2001-06-01,000100,\"CAF\u00e9 \"\"SPECIAL\"\", 1\",00001.00,000.00,\" 1\",A",
                       }));
}

// The same logs as in the tml format, but with plain numbers, code texts as tags and some records
// left out.
TEST(ExportCommand, LubeLoggerFormatHasItsHeadersAndLeavesOutWhatItCannotHold) {
    ExportHome h;
    CliRun fuel = run_tml({"export", "fuel", "--format", "lubelogger", "--home", h.home.path()});
    EXPECT_EQ(fuel.status, 0) << fuel.err;
    // The beginning record has no date or gallons and gets no row. A partial fill has economy 0,
    // and 23.3333 is rounded to 23.33. The lower case b is still read as a code and gives VISA; a
    // blank code gives an empty tag.
    EXPECT_EQ(fuel.out, crlf({
                            "Date,Odometer,FuelConsumed,Cost,FuelEconomy,IsFillToFull,MissedFuelUp,Notes,Tags",
                            "1999-01-05,1250,10,12.50,25,True,False,FIRST FILL,CASH",
                            "1999-01-20,1400,5,6.25,0,False,False,PARTIAL,VISA",
                            "1999-02-10,1600,10,13.00,23.33,True,False,,CHECK",
                            "1999-12-28,1900,12,15.00,25,True,False,NO CODE,",
                            "2000-01-04,2150,10,14.50,25,True,False,NEW YEAR,CHECK",
                        }));
    CliRun maint = run_tml({"export", "maint", "--format", "lubelogger", "--home", h.home.path()});
    EXPECT_EQ(maint.status, 0) << maint.err;
    // The deleted TIRES entry is left out, but the hidden loan payment stays. Cost is the total
    // with tax: 25.00 + 1.50 = 26.50. The tag comes from the second code character, G for OIL or L
    // for BATTERY, and a * or # in the third becomes the note about the loan payment.
    EXPECT_EQ(maint.out,
              crlf({
                  "Date,Description,Cost,Notes,Odometer,Tags",
                  "1999-01-10,OIL CHANGE,26.50,,12000,OIL",
                  "1999-03-01,LOAN PAYMENT,300.00,\"Loan payment, included in cost per mile\",0,",
                  "1999-04-12,WIPER BLADES,12.72,,13100,WIPERS",
                  "1999-05-20,INSURANCE,450.00,\"Loan payment, not included in cost per mile\",13500,INSURANCE",
                  "1999-12-30,ENGINE REBUILD,100999.98,,14000,ENGINE",
                  "2000-01-03,BATTERY,94.34,,14200,BATTERY",
              }));
}

// LubeLogger's rows in the units asked for, converted from the vehicle's own: odometers
// as whole numbers (LubeLogger's importer cuts a decimal), a code text of two words as one
// tag, and no economy where it would be in another unit than the one LubeLogger is told.
TEST(ExportCommand, LubeLoggerRowsInTheUnitsAskedForWithWholeOdometersAndOneTagACode) {
    // The uk row mixes units: miles as in us, but liters as in metric. That is why its odometer
    // stays at 12346 while its fuel becomes 37.854.
    const struct {
        const char* units;
        std::string fill;   // the fill-up's row: 12345.6 miles, 10.0 gallons full, MPG 25
        std::string entry;  // the service's: 13100 miles
    } cases[] = {
        {"us", "1999-01-05,12346,10,12.50,25,True,False,,FLEET_CARD", "1999-04-12,WIPER BLADES,12.72,,13100,WIPERS"},
        // 12345.6 x 1.609344 km, 10 x 3.785411784 L
        {"metric", "1999-01-05,19868,37.854,12.50,0,True,False,,FLEET_CARD",
         "1999-04-12,WIPER BLADES,12.72,,21082,WIPERS"},
        {"uk", "1999-01-05,12346,37.854,12.50,0,True,False,,FLEET_CARD", "1999-04-12,WIPER BLADES,12.72,,13100,WIPERS"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.units);
        ExportHome h;
        // The reading ends in .6 so that rounding and cutting differ: 12346 against 12345 in
        // miles. In kilometers it is 19,868.3, which gives 19868.
        write_fuel_log(h.home.file("VAN-2.GAS"), {{"01-05-99", "012345.6", "010.0", 'Y', " 25", "012.50", 'E', ""}});
        // Index 3 is the fourth entry, WIPER BLADES at 13,100 miles, which is 21,082.4 km.
        write_maint_log(h.home.file("VAN-2.MNT"), {small_maint_log()[3]});
        CliRun fuel = run_tml({"export", "fuel", "--format", "lubelogger", "--units", c.units, "--home", h.home.path()});
        ASSERT_EQ(fuel.status, 0) << fuel.err;
        EXPECT_EQ(fuel.out, crlf({"Date,Odometer,FuelConsumed,Cost,FuelEconomy,IsFillToFull,MissedFuelUp,Notes,Tags",
                                  c.fill}));
        CliRun maint =
            run_tml({"export", "maint", "--format", "lubelogger", "--units", c.units, "--home", h.home.path()});
        ASSERT_EQ(maint.status, 0) << maint.err;
        EXPECT_EQ(maint.out, crlf({"Date,Description,Cost,Notes,Odometer,Tags", c.entry}));
    }
    // The joined tag names its code again on the way back.
    ExportHome h;
    write_fuel_log(h.home.file("VAN-2.GAS"), {{"01-05-99", "012345.6", "010.0", 'Y', " 25", "012.50", 'E', ""}});
    // A second vehicle receives the rows, so the code found afterwards can have come from the
    // import alone.
    add_slot(5, "TRUCK");
    // Its beginning reading of 500 lies below the imported 12,346, so the odometer rises from one
    // record to the next.
    write_bytes(h.home.file("TRUCK.GAS"), beginning_record("000500.0"));
    write_bytes(h.home.file("TRUCK.MNT"), placeholder_record());
    write_bytes(h.home.file("van.csv"), run_tml({"export", "fuel", "--format", "lubelogger", "--home", h.home.path()}).out);
    CliRun back = run_tml({"import", h.home.file("van.csv"), "--home", h.home.path(), "--vehicle", "TRUCK"});
    ASSERT_EQ(back.status, 0) << back.err;
    // Records are 128 bytes long and the beginning record is the first, so this is the code of
    // payment in record 2, at offset 47. FLEET_CARD with its underscore has been turned back into
    // E.
    EXPECT_EQ(read_bytes(h.home.file("TRUCK.GAS")).at(128 + 47), 'E');
    // The tml format keeps the records as stored.
    EXPECT_EQ(run_tml({"export", "fuel", "--units", "metric", "--home", h.home.path()}).status, 2);
    // A unit system the command does not know is refused in the same way, even with the format
    // that takes units.
    EXPECT_EQ(run_tml({"export", "fuel", "--format", "lubelogger", "--units", "kml", "--home", h.home.path()}).status, 2);
}

// For one log -o names a file; for all logs it names a directory, which then gets a file for each
// log, named after the vehicle and the log.
TEST(ExportCommand, WritesAFileOrOneFilePerLogIntoADirectory) {
    ExportHome h;
    std::string file = h.home.file("out.csv");
    CliRun one = run_tml({"export", "fuel", "-o", file, "--home", h.home.path()});
    EXPECT_EQ(one.status, 0) << one.err;
    // With -o the CSV goes to the file and standard output stays empty.
    EXPECT_EQ(one.out, "");
    EXPECT_EQ(read_bytes(file), tml_fuel);

    std::string dir = h.home.file("csv");
    std::filesystem::create_directory(dir);
    // Several logs have different columns and cannot share one standard output, so without -o this
    // is an error of the command line.
    CliRun refused = run_tml({"export", "all", "--home", h.home.path()});
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.err.find("-o DIR"), std::string::npos) << refused.err;
    CliRun all = run_tml({"export", "all", "-o", dir, "--home", h.home.path()});
    EXPECT_EQ(all.status, 0) << all.err;
    EXPECT_EQ(read_bytes(dir + "/VAN-2.fuel.csv"), tml_fuel);
    EXPECT_EQ(read_bytes(dir + "/VAN-2.maint.csv"), tml_maint);
    // The placeholder of the travel log is a record like the others and gets its row.
    EXPECT_EQ(read_bytes(dir + "/VAN-2.travel.csv"),
              crlf({"record,status,date,start,end,code,destination,purpose,tolls",
                    "1,1,\u2400,\u2400,\u2400,\u2400,\u2400,\u2400,\u2400"}));
}

// The files of several logs are replaced together or not at all: one target that cannot
// be replaced (a directory in its place) leaves every earlier file as it was, and no
// temporary file beside any of them.
TEST(ExportCommand, SeveralLogsReplaceTheirFilesAllOrNone) {
    ExportHome h;
    const std::string dir = h.home.file("csv");
    std::filesystem::create_directory(dir);
    // An old text that no export would write, so a replaced file can be told from one left alone.
    write_bytes(dir + "/VAN-2.fuel.csv", "last week's fuel");
    // The directory stands where the second log's file should go. By then the fuel log has already
    // been dealt with, so its file is the one at risk.
    std::filesystem::create_directory(dir + "/VAN-2.maint.csv");
    CliRun refused = run_tml({"export", "all", "-o", dir, "--home", h.home.path()});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find(dir + "/VAN-2.maint.csv: Bad file number: it is a directory"), std::string::npos)
        << refused.err;
    EXPECT_EQ(read_bytes(dir + "/VAN-2.fuel.csv"), "last week's fuel");
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    // The exact list rules out two things at once: a temporary file left behind, and a travel file
    // written although the maintenance file could not be.
    EXPECT_EQ(names, (std::vector<std::string>{"VAN-2.fuel.csv", "VAN-2.maint.csv"}));

    // With the obstacle gone the same command succeeds, so the refusal came from the directory
    // alone and left nothing behind that blocks a later run.
    std::filesystem::remove(dir + "/VAN-2.maint.csv");
    CliRun all = run_tml({"export", "all", "-o", dir, "--home", h.home.path()});
    EXPECT_EQ(all.status, 0) << all.err;
    EXPECT_EQ(read_bytes(dir + "/VAN-2.fuel.csv"), tml_fuel);
    EXPECT_EQ(read_bytes(dir + "/VAN-2.maint.csv"), tml_maint);
    names.clear();
    for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename().string());
    // Temporary files carry .tml- in their names; after a success they have been renamed to their
    // targets.
    for (const std::string& name : names) EXPECT_EQ(name.find(".tml-"), std::string::npos) << name;
}

// A log whose CSV is many times the 64 KiB pieces it is spooled in comes out whole, the
// same to standard output and to a file, every record in its place.
TEST(ExportCommand, ALongLogComesOutWholeThroughItsSpool) {
    ExportHome h;
    const int n = 3000;
    write_bytes(h.home.file("VAN-2.GAS"), fault_homes::long_fuel_log(n));
    CliRun out = run_tml({"export", "fuel", "--home", h.home.path()});
    ASSERT_EQ(out.status, 0) << out.err;
    std::string file = h.home.file("long.csv");
    CliRun to_file = run_tml({"export", "fuel", "-o", file, "--home", h.home.path()});
    ASSERT_EQ(to_file.status, 0) << to_file.err;
    // Compared inside EXPECT_TRUE, because EXPECT_EQ would print both long texts when they differ.
    EXPECT_TRUE(read_bytes(file) == out.out);
    // Makes sure the text spans more than two pieces; a shorter log would pass without testing the
    // spool's joins.
    ASSERT_GT(out.out.size(), 2u * 64 * 1024);
    std::vector<std::string> lines = text_lines(out.out, true);
    // One line for the header and one for each record, so lines[k] is record k. A record lost or
    // doubled where two pieces meet would change the count.
    ASSERT_EQ(lines.size(), static_cast<size_t>(n) + 1);
    // Starts at 2, since record 1 is the beginning record and has no such row. The samples lie
    // near the start, in the middle and at the very end.
    for (int k : {2, 937, 938, 1999, n}) {
        const std::string date = fault_homes::weekly_date(k);
        const int year = std::stoi(date.substr(6, 2));
        // The log stores MM-DD-YY. Two-digit years below 80 belong to the 2000s, so 79 is 2079 and
        // 80 is 1980.
        const std::string iso = std::to_string(year < 80 ? 2000 + year : 1900 + year) + "-" + date.substr(0, 2) + "-" +
                                date.substr(3, 2);
        std::string odometer = std::to_string(1000 + 10 * k);
        // Pads to six digits and adds the tenths: record 2 stands at 1,020 and reads 001020.0,
        // record 3000 at 31,000 and reads 031000.0. The 10 miles between records on 1.0 gallon
        // give the MPG of 10 below.
        odometer = std::string(6 - odometer.size(), '0') + odometer + ".0";
        EXPECT_EQ(lines[static_cast<size_t>(k)],
                  std::to_string(k) + ",," + iso + "," + odometer + ",001.0,Y,\" 10\",001.50,A,WEEKLY")
            << "record " << k;
    }
}

// An output that is there as something else than a regular file is not replaced by the
// rename of the new file: a FIFO, a link and a directory stay as they were.
TEST(ExportCommand, AnOutputThatIsNoRegularFileIsRefused) {
    ExportHome h;
    // Opening a FIFO for writing waits for a reader, and there is none here, so the export has to
    // look at the kind of the output before it opens it.
    ASSERT_EQ(::mkfifo(h.home.file("fifo.csv").c_str(), 0600), 0);
    write_bytes(h.home.file("mine.csv"), "the user's own");
    // The link points to a regular file. The refusal must name the link itself and not follow it
    // to a file that could be replaced.
    std::filesystem::create_symlink(h.home.file("mine.csv"), h.home.file("link.csv"));
    std::filesystem::create_directory(h.home.file("dir.csv"));
    for (const auto& [name, kind] : std::vector<std::pair<std::string, std::string>>{
             {"fifo.csv", "a FIFO"}, {"link.csv", "a symbolic link"}, {"dir.csv", "a directory"}}) {
        CliRun run = run_tml({"export", "fuel", "-o", h.home.file(name), "--home", h.home.path()});
        EXPECT_EQ(run.status, 1) << name;
        EXPECT_NE(run.err.find(h.home.file(name) + ": Bad file number: it is " + kind), std::string::npos) << run.err;
    }
    EXPECT_TRUE(std::filesystem::is_fifo(h.home.file("fifo.csv")));
    EXPECT_TRUE(std::filesystem::is_symlink(h.home.file("link.csv")));
    EXPECT_TRUE(std::filesystem::is_directory(h.home.file("dir.csv")));
    // Neither the link nor the file behind it was written through.
    EXPECT_EQ(read_bytes(h.home.file("mine.csv")), "the user's own");
}

// An export killed before its rename leaves its temporary file beside the target: the
// next export to that target removes it, but not one a running export holds (its lock
// taken), nor a file that only looks like one.
TEST(ExportCommand, TheTemporaryFileOfAKilledExportIsRemovedByTheNext) {
    ExportHome h;
    const std::string target = h.home.file("fuel.csv");
    // The suffix is all digits, as in a real temporary file, and nobody holds a lock on it: this
    // is the one to be removed.
    write_bytes(target + ".tml-99999999", "half an export");
    write_bytes(target + ".tml-1", "an export running now");
    // The letter at the end makes this no name an export would give.
    write_bytes(target + ".tml-12x", "the user's own");
    // The right form but for another target; a run clears up after its own target alone.
    write_bytes(h.home.file("other.csv.tml-99999999"), "another target's");
    // Reading is enough, since flock does not ask for write access. The lock belongs to this
    // opening of the file, so any other opening finds it taken.
    int running = ::open((target + ".tml-1").c_str(), O_RDONLY);
    // The lock has to be held until the export has run; closing the descriptor gives it up.
    ASSERT_EQ(::flock(running, LOCK_EX | LOCK_NB), 0);
    CliRun run = run_tml({"export", "fuel", "-o", target, "--home", h.home.path()});
    ::close(running);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(read_bytes(target), tml_fuel);
    EXPECT_FALSE(file_exists(target + ".tml-99999999"));
    EXPECT_TRUE(file_exists(target + ".tml-1"));
    EXPECT_TRUE(file_exists(target + ".tml-12x"));
    EXPECT_TRUE(file_exists(h.home.file("other.csv.tml-99999999")));
    // Looks through the whole home, so a temporary file of the run just made would be found too.
    // The three names let through are the ones that had to stay.
    for (const auto& entry : std::filesystem::directory_iterator(h.home.path())) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name.find(".tml-") == std::string::npos || name == "fuel.csv.tml-1" || name == "fuel.csv.tml-12x" ||
                    name == "other.csv.tml-99999999")
            << name;
    }
}

// An output never takes the place of one of the home's own files: a vehicle's book or a
// control file is refused and stays byte for byte; the report file and a file of the
// user's own in the home are written.
TEST(ExportCommand, AnOutputInThePlaceOfTheHomesOwnFilesIsRefused) {
    // Runs each command against a target already in the home and compares its bytes before and
    // after.
    ExportHome h;
    // Has the extension of a fuel log but belongs to no vehicle, so the extension alone must not
    // decide the refusal.
    write_bytes(h.home.file("REPORT.GAS"), "an earlier report");
    write_bytes(h.home.file("mine.csv"), "the user's own");
    struct Case {
        std::vector<std::string> command;
        std::string target;
        bool written;
    };
    // The travel log is refused even to an export of the fuel log: what counts is whose file it
    // is, not whether it is being read. The chart command shows that the rule holds beyond export.
    for (const Case& c : std::vector<Case>{{{"export", "fuel"}, "VAN-2.GAS", false},
                                           {{"export", "maint"}, "VAN-2.MNT", false},
                                           {{"export", "fuel"}, "VAN-2.TRV", false},
                                           {{"chart"}, "TML.CTL", false},
                                           {{"export", "maint"}, "TDRIVE.CTL", false},
                                           {{"export", "fuel"}, "TML.CFG", false},
                                           {{"export", "fuel"}, "REPORT.GAS", true},
                                           {{"export", "fuel"}, "mine.csv", true}}) {
        const std::string target = h.home.file(c.target);
        const std::string before = read_bytes(target);
        std::vector<std::string> arguments = c.command;
        // The strings are spelled out as std::string because a braced list in a loop needs one
        // type for its elements.
        for (const std::string& a : {std::string("-o"), target, std::string("--home"), h.home.path()})
            arguments.push_back(a);
        CliRun run = run_tml(arguments);
        if (c.written) {
            EXPECT_EQ(run.status, 0) << c.target << ": " << run.err;
            // The old contents are no valid output, so a file that differs has really been
            // written.
            EXPECT_NE(read_bytes(target), before) << c.target;
        } else {
            EXPECT_EQ(run.status, 1) << c.target;
            EXPECT_NE(run.err.find(target + ": a file of the suite's records, not one to write over"),
                      std::string::npos)
                << run.err;
            // The status alone would not show a file that was cut short or overwritten before the
            // refusal.
            EXPECT_EQ(read_bytes(target), before) << c.target;
        }
    }
}

TEST(ExportCommand, RefusesUnknownKindsAndFormats) {
    ExportHome h;
    // No kind at all, an unknown kind, and a known kind with an unknown format.
    for (const auto& arguments : std::vector<std::vector<std::string>>{
             {"export", "--home", h.home.path()},
             {"export", "boats", "--home", h.home.path()},
             {"export", "fuel", "--format", "fuelly", "--home", h.home.path()}}) {
        CliRun run = run_tml(arguments);
        EXPECT_EQ(run.status, 2) << ::testing::PrintToString(arguments);
        // Nothing may reach standard output, or a shell redirection would take a part of a CSV for
        // the export.
        EXPECT_EQ(run.out, "");
    }
}

}  // namespace
