// tml add fuel against tfuel's add form: the same fill-up typed into the form and given on
// the command line leaves the same bytes in VAN.GAS, and every refusal of the form has its
// refusal of the command, by the same rule, with nothing written.
#include <gtest/gtest.h>

#include "cli_support.h"
#include "core/dates.h"
#include "core/numbers.h"
#include "files/control_files.h"
#include "files/fuel_log_file.h"
#include "files/maint_log_file.h"
#include "fuel.h"
#include "maint.h"
#include "travel.h"
#include "travel_fixtures.h"
#include "fuel_fixtures.h"
#include "test_support.h"

namespace {

using namespace fuel_fixtures;

// VAN selected, paid-code texts A CASH and C VISA CARD, its fuel log from 1,000.0 with the
// fills given.
struct AddHome {
    // Built before the constructor's body, which writes some files by their C: names and others
    // through home.file(). Both must reach the same directory: mnt() reads through home.file()
    // what was written as C:VAN.MNT.
    TempHome home;
    // Leaves three logs ready for an add: the fuel log with the given fills after its beginning
    // record, and the maintenance and travel logs with only a placeholder. An empty list of fills
    // is valid, and the first fill added is then measured from the beginning record.
    explicit AddHome(const std::vector<Fill>& fills) {
        RecordFile control;
        open_control_file(control, 'C');
        ControlRecord current = read_control_record(control, 1);
        current.name = "VAN     ";
        give_cash_and_visa(current);
        // All texts are blanked before two are set, because the refusals list the vehicle's texts
        // in full: "G OIL, H TIRES" holds only if the other codes have none. Position 0 answers to
        // G and 1 to H. Texts are padded to the field's width, 13 characters here and 10 for
        // travel.
        for (auto& t : current.maint) t = std::string(13, ' ');
        current.maint[0] = "OIL          ";
        current.maint[1] = "TIRES        ";
        for (auto& t : current.travel) t = std::string(10, ' ');
        current.travel[0] = "BUSINESS  ";
        current.travel[1] = "COMMUTE   ";
        write_control_record(control, 1, current);
        // The vehicle stands in the control file twice, as record 1 and in its slot, and the two
        // differ only in the status byte. A change to the codes' texts must be made before this
        // copy, or the two records disagree.
        ControlRecord slot = current;
        slot.status = ' ';
        write_control_record(control, first_slot, slot);
        close_file(control);
        write_van_fuel_log(fills);
        RecordFile maint;
        // The log holds one placeholder record of 128 bytes. The first add replaces it, so the
        // file keeps its size then and grows only from the second add on.
        open_record_file(maint, "C:VAN.MNT", 128);
        write_placeholder_record(maint);
        close_file(maint);
        write_bytes(home.file("VAN.TRV"), travel_fixtures::travel_placeholder());
    }
    std::string trv() const { return read_bytes(home.file("VAN.TRV")); }
    // Const because it changes the file and not this object. The tests use it to put the log back
    // between the form's run and the command's, so that both start from the same bytes.
    void set_trv(const std::string& bytes) const { write_bytes(home.file("VAN.TRV"), bytes); }
    // Puts F1 before the keys, runs the whole program on a scripted terminal and returns the log
    // as it stands on disk afterwards. Esc and F10 are left to the caller: a refusal case stops at
    // the refused key, so that row 18 still shows the message.
    std::string typed_into_ttravel(const Keys& keys, std::string* message = nullptr) const {
        ScriptedTerminal terminal(Keys{keys::f1} + keys);
        Console console(terminal);
        ProgramRun run = run_scripted(run_ttravel, console);
        if (message) *message = row_text(console, 18);
        return trv();
    }
    std::string mnt() const { return read_bytes(home.file("VAN.MNT")); }
    void set_mnt(const std::string& bytes) const { write_bytes(home.file("VAN.MNT"), bytes); }
    // Works as typed_into_ttravel does, on the maintenance log. Keys is a list rather than one
    // string because a key such as Tab is an entry of its own among the single characters.
    std::string typed_into_tmaint(const Keys& keys, std::string* message = nullptr) const {
        ScriptedTerminal terminal(Keys{keys::f1} + keys);
        Console console(terminal);
        ProgramRun run = run_scripted(run_tmaint, console);
        if (message) *message = row_text(console, 18);
        return mnt();
    }
    std::string gas() const { return read_bytes(home.file("VAN.GAS")); }
    void set_gas(const std::string& bytes) const { write_bytes(home.file("VAN.GAS"), bytes); }

    // The keys typed into tfuel's add form, then Esc and F10: the log afterwards, and the
    // message line the form showed last.
    std::string typed_into_tfuel(const Keys& keys, std::string* message = nullptr) const {
        // Only F1 is added here, so a caller that wants the record saved and the program left must
        // end its keys with Enter, Esc and F10.
        ScriptedTerminal terminal(Keys{keys::f1} + keys);
        Console console(terminal);
        ProgramRun run = run_scripted(run_tfuel, console);
        // Row 18 is read after the program has returned, so it holds the last message shown and
        // not one that a later key replaced.
        if (message) *message = row_text(console, 18);
        return gas();
    }
    // Asserts nothing itself, since the same call serves the adds that must succeed and those that
    // must be refused. The arguments follow --home and can therefore be any options of the kind
    // named.
    CliRun added(const Keys& arguments, const std::string& kind = "fuel") const {
        return run_tml(Keys{"add", kind, "--home", home.path()} + arguments);
    }
};

// The last reading is 1100.0, after a beginning record of 1000.0. A full fill of 10.5 gallons at
// 1255.5 thus gives 155.5 / 10.5 = 14.8 MPG.
const std::vector<Fill> one_full_fill = {{"01-01-86", "001100.0", "010.0", 'Y', "010.00", ' ', ""}};
// The partial fills have no MPG of their own, and their fuel counts towards the next full fill.
// One of 10 gallons at 1390.0 gives 290 miles on 5 + 4 + 10 = 19 gallons, or 15.3 MPG.
const std::vector<Fill> full_then_two_partials = {{"01-01-86", "001100.0", "010.0", 'Y', "010.00", ' ', ""},
                                                  {"01-02-86", "001150.0", "005.0", 'N', "005.00", ' ', ""},
                                                  {"01-03-86", "001200.0", "004.0", 'N', "004.00", ' ', ""}};

// The keys and the arguments must describe the same fill-up, because the test compares the bytes
// that each leaves.
struct SameRecordCase {
    const char* what;
    std::vector<Fill> log;
    std::string keys;         // typed into the form, ending in Enter
    Keys arguments;           // the same on the command line
    const char* printed;      // the report line tml add prints
    bool foreign_bytes = false;  // bytes 66-127 of every record hold another program's bytes
};

TEST(AddFuel, GivesByteForByteTheRecordTfuelWritesForTheSameTyping) {
    // The keys are split by field and joined by the compiler. Digits fill a field's full width and
    // the point is not typed: "0012555" is 1255.5, "0105" is 10.5 and "01575" is 15.75. The
    // command line gives some of the same values without leading zeros and some with them, and
    // either way must end in the same padded field.
    const std::vector<SameRecordCase> cases = {
        {"a full fill", one_full_fill, "010486" "0012555" "0105" "Y" "01575" " ",
         {"--date", "01-04-86", "--odometer", "1255.5", "--fuel", "10.5", "--cost", "15.75"},
         " 01-04-86     1255.5    10.5    Y    14.8    15.75"},
        {"the first fill after the beginning record, an ISO date", {}, "010586" "0012555" "0105" "Y" "01575" " ",
         {"--date", "1986-01-05", "--odometer", "001255.5", "--fuel", "010.5", "--cost", "015.75"},
         " 01-05-86     1255.5    10.5    Y    24.3    15.75"},
        {"a partial fill", one_full_fill, "011986" "0012000" "0040" "N" "00600" " ",
         {"--date", "01-19-86", "--odometer", "1200", "--fuel", "4", "--cost", "6", "--partial"},
         " 01-19-86     1200.0     4.0    N             6.00"},
        {"a full fill after two partials: its MPG over all their fuel", full_then_two_partials,
         "010486" "0013900" "0100" "Y" "01000" "C" "LONG TRIP",
         {"--date", "01-04-86", "--odometer", "1390.0", "--fuel", "10.0", "--cost", "10.00", "--paid", "C", "--comment",
          "LONG TRIP"},
         " 01-04-86     1390.0    10.0    Y    15.3    10.00     C   LONG TRIP"},
        {"the paid code by its text, in any case", one_full_fill, "010486" "0012000" "0050" "Y" "00750" "C",
         {"--date", "01-04-86", "--odometer", "1200", "--fuel", "5", "--cost", "7.5", "--paid", "visa card"},
         " 01-04-86     1200.0     5.0    Y    20.0     7.50     C"},
        {"a lower-case paid letter and comment, kept as typed", one_full_fill,
         "010486" "0012000" "0050" "Y" "00750" "a" "first fill",
         {"--date", "01-04-86", "--odometer", "1200", "--fuel", "5", "--cost", "7.5", "--paid", "a", "--comment",
          "first fill"},
         " 01-04-86     1200.0     5.0    Y    20.0     7.50     a   first fill"},
        {"a comment of all 18 characters", one_full_fill, "010486" "0012000" "0050" "Y" "00750" " " "EIGHTEEN CHARS TOO",
         {"--date", "01-04-86", "--odometer", "1200", "--fuel", "5", "--cost", "7.5", "--comment", "EIGHTEEN CHARS TOO"},
         " 01-04-86     1200.0     5.0    Y    20.0     7.50         EIGHTEEN CHARS TOO"},
        {"the bytes past the fields, as the form keeps them", full_then_two_partials,
         "010486" "0013900" "0100" "Y" "01000" " ",
         {"--date", "01-04-86", "--odometer", "1390", "--fuel", "10", "--cost", "10"},
         " 01-04-86     1390.0    10.0    Y    15.3    10.00", true},
    };
    for (const SameRecordCase& c : cases) {
        SCOPED_TRACE(c.what);
        AddHome van(c.log);
        // Each record gets its own letter, a to d for the four records of this log. If the command
        // filled the new record's tail with blanks, or took it from another record than the form
        // does, the comparison would show it.
        if (c.foreign_bytes) {
            std::string bytes = van.gas();
            // 66 + 62 is 128, so the replacement ends exactly at the record's end and the file
            // keeps its length, which the loop's bound relies on. The log must consist of whole
            // records.
            for (size_t k = 0; k * 128 < bytes.size(); ++k)
                bytes.replace(k * 128 + 66, 62, std::string(62, static_cast<char>('a' + k)));
            van.set_gas(bytes);
        }
        // Taken after the foreign bytes are in place, so that the form and the command both start
        // from them.
        const std::string before = van.gas();
        const std::string by_tfuel = van.typed_into_tfuel(typed(c.keys) + Keys{keys::enter, keys::esc, keys::f10});
        // Shows that the form really appended one record. Without this check, a form and a command
        // that both wrote nothing would pass as equal.
        ASSERT_EQ(by_tfuel.size(), before.size() + 128);
        // Without this the command would append after the form's record, whose odometer reading is
        // the same, and would be refused as not above the last reading.
        van.set_gas(before);
        CliRun run = van.added(c.arguments);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(van.gas(), by_tfuel);
        // The line the fuel report lists for the record, without its trailing blanks.
        std::string printed = c.printed;
        printed.erase(printed.find_last_not_of(' ') + 1);
        EXPECT_EQ(run.out, printed + "\n");
        // The report is made from the log the command has just written, so the line printed by the
        // add is held against the report's own and not only against the text in the table.
        CliRun report = run_tml({"report", "fuel", "--home", van.home.path()});
        bool listed = false;
        for (std::string line : text_lines(report.out, false)) {
            // On a blank line find_last_not_of returns npos, and adding 1 wraps it to 0, so the
            // whole line is erased and nothing is thrown.
            line.erase(line.find_last_not_of(' ') + 1);
            listed = listed || line == printed;
        }
        EXPECT_TRUE(listed) << report.out;
    }
}

// Shared with the maintenance test, which adds two conventions: a tab character in the keys stands
// for the Tab key, and an empty form message means that the case has no half in the form.
struct RefusalCase {
    const char* what;
    std::string keys;           // typed into the form up to the refusal
    const char* form_message;   // what the form shows on row 18
    Keys arguments;             // the same value on the command line
    const char* error;          // what tml add says after "tml add: "
};

TEST(AddFuel, EveryRefusalOfTheFormHasItsRefusalOnTheCommandLine) {
    // A complete fill-up that would be accepted. Each case changes or adds one option, so the
    // refusal can come only from that value.
    const Keys good = {"--date", "01-04-86", "--odometer", "1200", "--fuel", "5", "--cost", "7.5"};
    // Works on a copy, so the cases don't affect one another. It steps by two because the list is
    // made of option and value pairs. An option already there gets the new value, and one that is
    // not, such as --paid, is appended with it.
    auto with = [&](const std::string& option, const std::string& value) {
        Keys arguments = good;
        for (size_t i = 0; i < arguments.size(); i += 2)
            if (arguments[i] == option) {
                arguments[i + 1] = value;
                return arguments;
            }
        arguments.push_back(option);
        arguments.push_back(value);
        return arguments;
    };
    // The keys stop where the form refuses: "0231" is refused at the day, before a year is typed.
    // The two sides needn't get identical input. The form takes no typed point at all, while the
    // command takes one but refuses a second decimal. The reading 1100 equals the last one, which
    // shows that equal is refused as well as lower.
    const std::vector<RefusalCase> cases = {
        {"the odometer not above the last reading", "010486" "0011000", "* PLEASE ENTER ODOMETER AGAIN *",
         with("--odometer", "1100"), "--odometer 1100: must be above the log's last reading 1100.0"},
        {"no fuel", "010486" "0012000" "0000", "* PLEASE ENTER GALLONS AGAIN *", with("--fuel", "0.0"),
         "--fuel 0.0: more than 0 (at least 0.1)"},
        {"no cost", "010486" "0012000" "0050" "Y" "00000", "* PLEASE ENTER COST AGAIN *", with("--cost", "0"),
         "--cost 0: more than 0 (at least 0.01)"},
        {"a day the month does not have", "0231", "* INVALID DATE *", with("--date", "02-31-86"),
         "--date 02-31-86: a date MM-DD-YY or YYYY-MM-DD (1980-2079)"},
        {"month 13", "13", "* INVALID DATE *", with("--date", "1986-13-01"),
         "--date 1986-13-01: a date MM-DD-YY or YYYY-MM-DD (1980-2079)"},
        {"a point typed into the digits", "010486" "012345.", "* INVALID CHARACTER *", with("--odometer", "12345.67"),
         "--odometer 12345.67: a number of 0 to 999999.9, at most 1 decimal"},
        {"a letter in a number", "010486" "0012000" "00A", "* INVALID CHARACTER *", with("--fuel", "1O.5"),
         "--fuel 1O.5: a number of 0 to 999.9, at most 1 decimal"},
        {"a paid code outside A-F", "010486" "0012000" "0050" "Y" "00750" "G", "* A - F *", with("--paid", "G"),
         "--paid G: a letter A-F or one of the vehicle's texts: A CASH, C VISA CARD"},
        {"a comment character beyond z", "010486" "0012000" "0050" "Y" "00750" " " "~", "* INVALID CHARACTER *",
         with("--comment", "~"),
         "--comment \"~\": up to 18 characters of blank to z (letters, digits and ! to @, no { | } ~ or accented "
         "letters)"},
        {"a negative cost", "010486" "0012000" "0050" "Y" "-", "* INVALID CHARACTER *", with("--cost", "-7.5"),
         "--cost -7.5: a number of 0 to 999.99, at most 2 decimals"},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case gets a new home, so nothing an earlier case wrote can affect it.
        AddHome van(one_full_fill);
        const std::string before = van.gas();
        std::string message;
        van.typed_into_tfuel(typed(c.keys), &message);
        // The message is searched for within the row, since the row is read at its full width. The
        // command's error is compared whole instead, with its prefix and line end.
        EXPECT_NE(message.find(c.form_message), std::string::npos) << message;
        EXPECT_EQ(van.gas(), before);
        CliRun run = van.added(c.arguments);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, std::string("tml add: ") + c.error + "\n");
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(van.gas(), before);
    }
}

TEST(AddFuel, AFullLogTakesNoMoreAndABadCommandLineIsStatusTwo) {
    AddHome van({});
    {
        // The block closes the file and ends the record's scope before the command opens the same
        // log.
        RecordFile log;
        open_record_file(log, "C:VAN.GAS", 128);
        FuelRecord rec;
        rec.date = "01-01-86";
        rec.odometer = "001100.0";
        rec.gallons = "010.0";
        rec.fill = 'Y';
        rec.cost = "010.00";
        rec.mpg = " 20";
        // Record 1 is the beginning record, so filling starts at 2 and the last record written is
        // number max_log_records. All the fills are alike, because only their count matters here.
        for (long k = 2; k <= max_log_records; ++k) {
            set_fuel_fields(log, log_number_field(k, 4), rec, ' ');
            write_record(log, k);
        }
        close_file(log);
    }
    const std::string before = van.gas();
    // The reading 2000 is above the log's 1100.0 and the other values are valid, so the full log
    // is the only ground for refusal.
    CliRun full = van.added({"--odometer", "2000", "--fuel", "5", "--cost", "5"});
    EXPECT_EQ(full.status, 1);
    EXPECT_EQ(full.err, "tml add: " + van.home.file("VAN.GAS") + ": the fuel log is full (32,767 records)\n");
    EXPECT_EQ(van.gas(), before);
    // More than the field's digits: the form cannot even take them.
    CliRun wide = van.added({"--odometer", "2000", "--fuel", "1000", "--cost", "5"});
    // The log is still full here, yet the error names the value: the options' values are checked
    // before the room in the log. A bad value or a full log gives status 1, and a command line of
    // the wrong shape gives 2.
    EXPECT_EQ(wide.status, 1);
    EXPECT_EQ(wide.err, "tml add: --fuel 1000: a number of 0 to 999.9, at most 1 decimal\n");
    EXPECT_EQ(van.added({"--fuel", "5", "--cost", "5"}).status, 2);  // no odometer
    // --tax belongs to the maintenance kind. Given with fuel it is an unknown option, and is not
    // ignored.
    EXPECT_EQ(van.added({"--odometer", "2000", "--fuel", "5", "--cost", "5", "--tax", "1"}).status, 2);
    EXPECT_EQ(run_tml({"add", "tyres", "--home", van.home.path()}).status, 2);
}

TEST(AddFuel, TheDateDefaultsToToday) {
    AddHome van(one_full_fill);
    set_today(Date{2027, 1, 4});
    CliRun run = van.added({"--odometer", "1200", "--fuel", "5", "--cost", "7.5"});
    // Reset before the first assertion, because ASSERT_EQ returns from the test on failure and
    // would leave the fixed date in force for the tests that follow.
    set_today(std::nullopt);
    ASSERT_EQ(run.status, 0) << run.err;
    // Record 3 is the new one, after the beginning record and the one fill. Its date is the 8
    // characters from offset 5.
    EXPECT_EQ(record_of(van.gas(), 3).substr(5, 8), "01-04-27");
}

// The printed line is compared exactly, with no trimming, so it must be given without trailing
// blanks.
struct MaintCase {
    const char* what;
    Keys keys;  // typed into the form, ending in Enter
    Keys arguments;
    const char* printed;
};

TEST(AddMaintenance, GivesByteForByteTheRecordTmaintWritesForTheSameTyping) {
    // A Tab leaves a field that isn't full: "BRAKES" needs one, while the description of 24
    // characters fills its field and the typing runs straight on into the cost. The last three
    // characters are the paid, maintenance and loan codes, with a blank for one not given. Letters
    // stay as typed, so "h" is stored and printed in lower case. The total is derived: 125.00 +
    // 7.50 = 132.50.
    const std::vector<MaintCase> cases = {
        {"every field, a loan payment counted", typed("031586" "045000" "BRAKES") + Keys{keys::tab} +
                                                    typed("0012500" "00750" "Bh*") + Keys{keys::enter},
         {"--date", "03-15-86", "--odometer", "45000", "--description", "BRAKES", "--cost", "125", "--tax", "7.50",
          "--paid", "B", "--code", "h", "--loan", "counted"},
         " 03-15-86    45000   BRAKES                      125.00    7.50    132.50   Bh*"},
        {"no odometer, cost or tax: the Tabs' zeros", typed("031586") + Keys{keys::tab} + typed("CAR WASH") +
                                                           Keys{keys::tab, keys::tab, keys::tab} + typed("  +") +
                                                           Keys{keys::enter},
         {"--date", "03-15-86", "--description", "CAR WASH", "--loan", "+"}, " 03-15-86            CAR WASH"},
        {"the codes by the vehicle's texts, 24 characters of description",
         typed("031586" "045000" "OIL AND FILTER AND LUBE." "0002500" "00150" "AG#") + Keys{keys::enter},
         {"--date", "1986-03-15", "--odometer", "045000", "--description", "OIL AND FILTER AND LUBE.", "--cost", "25",
          "--tax", "1.5", "--paid", "cash", "--code", "Oil", "--loan", "not-counted"},
         " 03-15-86    45000   OIL AND FILTER AND LUBE.     25.00    1.50     26.50   AG#"},
    };
    for (const MaintCase& c : cases) {
        SCOPED_TRACE(c.what);
        AddHome van({});
        const std::string before = van.mnt();
        const std::string by_tmaint = van.typed_into_tmaint(c.keys + Keys{keys::esc, keys::f10});
        ASSERT_EQ(by_tmaint.size(), before.size());  // the placeholder replaced
        // The size can't show that a record was saved, as it is the same before and after, so the
        // bytes must differ.
        ASSERT_NE(by_tmaint, before);
        van.set_mnt(before);
        CliRun run = van.added(c.arguments, "maintenance");
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(van.mnt(), by_tmaint);
        EXPECT_EQ(run.out, std::string(c.printed) + "\n");
        // A second record is appended after the first.
        CliRun second = van.added(c.arguments, "maintenance");
        ASSERT_EQ(second.status, 0) << second.err;
        EXPECT_EQ(van.mnt().size(), 2u * 128);
    }
}

TEST(AddMaintenance, TheFormsRefusalsAndAHiddenDate) {
    // The cases add their option at the end. Where that is --date, the option stands twice, and
    // the expected error names the later value.
    const Keys good = {"--date", "03-15-86", "--description", "BRAKES"};
    // In the code cases the letters before the last are valid, so the refusal falls on the field
    // meant: in "AA" the first A is an accepted paid code and the second is refused as a
    // maintenance code.
    const std::vector<RefusalCase> cases = {
        {"a day the month does not have", "0431", "* INVALID DATE *", good + Keys{"--date", "04-31-86"},
         "--date 04-31-86: a date MM-DD-YY or YYYY-MM-DD (1980-2079)"},
        {"an odometer with decimals", "031586" "04500.", "* INVALID CHARACTER *", good + Keys{"--odometer", "4500.5"},
         "--odometer 4500.5: a whole number of 0 to 999999"},
        {"a paid code outside A-F", "031586" "045000" "BRAKES\t" "0012500" "00750" "G", "* A - F *",
         good + Keys{"--paid", "G"}, "--paid G: a letter A-F or one of the vehicle's texts: A CASH, C VISA CARD"},
        {"a maintenance code outside G-N", "031586" "045000" "BRAKES\t" "0012500" "00750" "AA", "* G - N *",
         good + Keys{"--code", "A"}, "--code A: a letter G-N or one of the vehicle's texts: G OIL, H TIRES"},
        {"a loan code outside + * #", "031586" "045000" "BRAKES\t" "0012500" "00750" "AGx", "+  *  #",
         good + Keys{"--loan", "x"}, "--loan x: none (or +), counted (or *) or not-counted (or #)"},
        {"a tax wider than its field", "031586" "045000" "BRAKES\t" "0012500" "00750" "", "",
         good + Keys{"--tax", "1000"}, "--tax 1000: a number of 0 to 999.99, at most 2 decimals"},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.what);
        AddHome van({});
        const std::string before = van.mnt();
        // Tests the first character, so an empty message skips the form and leaves only the
        // command to be checked.
        if (*c.form_message) {
            Keys keys;
            // The form needs one entry per key, so the string is taken apart and each tab
            // character becomes the Tab key.
            for (char ch : c.keys) keys.push_back(ch == '\t' ? keys::tab : std::string(1, ch));
            std::string message;
            van.typed_into_tmaint(keys, &message);
            EXPECT_NE(message.find(c.form_message), std::string::npos) << message;
            EXPECT_EQ(van.mnt(), before);
        }
        CliRun run = van.added(c.arguments, "maintenance");
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, std::string("tml add: ") + c.error + "\n");
        EXPECT_EQ(van.mnt(), before);
    }
    // --hidden: the record tmaint's add writes, with the date-hidden flag Shift+F1 sets.
    // (Shift+F1 itself rewrites the numbers in their converted shape, " 0", as every change
    // does; the command writes them as the add typed them.)
    AddHome van({});
    const std::string empty = van.mnt();
    // The first Tab passes the odometer. The next three leave the description, the cost and the
    // tax, and the three blanks are the codes.
    std::string expected = van.typed_into_tmaint(typed("031586") + Keys{keys::tab} + typed("BRAKES") +
                                                 Keys{keys::tab, keys::tab, keys::tab} + typed("   ") +
                                                 Keys{keys::enter, keys::esc, keys::f10});
    // One byte of the form's record is changed and the rest must match as it is. The date itself
    // is therefore still stored by --hidden, though the printed line leaves it out.
    expected[maint_field::hidden.offset] = 'Y';
    van.set_mnt(empty);
    CliRun hidden = van.added(good + Keys{"--hidden"}, "maintenance");
    ASSERT_EQ(hidden.status, 0) << hidden.err;
    EXPECT_EQ(van.mnt(), expected);
    EXPECT_EQ(hidden.out, "                     BRAKES\n");  // the date hidden, as the report hides it
}

// Two trips one after the other: the first from 45,000.0, the second from where it ended
// (Tab) or from a reading typed.
TEST(AddTrip, GivesByteForByteTheTripsTtravelWritesForTheSameTyping) {
    AddHome van({});
    const std::string before = van.trv();
    // "0450000" is 45000.0 and "0451205" is 45120.5, which gives the 120.5 miles of the printed
    // line. "00250" is a toll of 2.50.
    const Keys first = typed("031586" "0450000" "0451205" "A" "LEEDS") + Keys{keys::tab} + typed("DELIVERY") +
                       Keys{keys::tab} + typed("00250");
    // The Tab after the date accepts the offered start, the 45120.5 where the first trip ended.
    // The two Tabs after the destination leave it and pass over an empty purpose.
    const Keys second = typed("031686") + Keys{keys::tab} + typed("0452000" "c" "CITY CENTRE PARKING") +
                        Keys{keys::tab, keys::tab} + typed("00000");
    const std::string by_ttravel = van.typed_into_ttravel(first + second + Keys{keys::esc, keys::f10});
    // Two trips make two records, so the first has taken the placeholder's place and the second is
    // appended.
    ASSERT_EQ(by_ttravel.size(), 2u * 128);
    van.set_trv(before);
    CliRun one = van.added({"--date", "03-15-86", "--start", "45000", "--end", "45120.5", "--code", "business",
                            "--destination", "LEEDS", "--purpose", "DELIVERY", "--tolls", "2.50"},
                           "trip");
    ASSERT_EQ(one.status, 0) << one.err;
    EXPECT_EQ(one.out, " 03-15-86   45000.0   45120.5    120.5   A  LEEDS                        2.50\n"
                       "                                            DELIVERY\n");
    // --start is left out to match the Tab in the form, and --purpose and --tolls to match the
    // empty purpose and the zeros typed.
    CliRun two = van.added({"--date", "03-16-86", "--end", "45200", "--code", "c", "--destination",
                            "CITY CENTRE PARKING"},
                           "trip");
    ASSERT_EQ(two.status, 0) << two.err;
    // Compared only after the second add, because the form saved both trips in one run and there
    // are no bytes of its first trip alone.
    EXPECT_EQ(van.trv(), by_ttravel);

    // The form's refusals: a start below the last end, an end not above the start, a code
    // outside A-D.
    const std::string two_trips = van.trv();
    struct Refused {
        Keys keys;
        const char* form_message;
        Keys arguments;
        const char* error;
    };
    // The log now ends at 45200.0. A start may equal that reading but not be below it, so 45100 is
    // refused. An end must be above its start, so 45199.9 is refused against the default start of
    // 45200.0.
    const std::vector<Refused> refusals = {
        {typed("031786" "0451000"), "* START BELOW THE LAST TRIP'S END - ENTER START AGAIN *",
         {"--start", "45100", "--end", "45300", "--code", "A"},
         "--start 45100: must be at or above the last trip's end 45200.0"},
        {typed("031786") + Keys{keys::tab} + typed("0451999"), "* END NOT ABOVE START - ENTER END AGAIN *",
         {"--end", "45199.9", "--code", "A"}, "--end 45199.9: must be above the start 45200.0"},
        {typed("031786") + Keys{keys::tab} + typed("0453000" "E"), "* A - D *", {"--end", "45300", "--code", "E"},
         "--code E: a letter A-D or one of the vehicle's texts: A BUSINESS, B COMMUTE"},
    };
    for (const Refused& r : refusals) {
        SCOPED_TRACE(r.form_message);
        std::string message;
        van.typed_into_ttravel(r.keys, &message);
        EXPECT_NE(message.find(r.form_message), std::string::npos) << message;
        CliRun run = van.added(r.arguments, "trip");
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, std::string("tml add: ") + r.error + "\n");
        // The same home serves all the cases without being put back, since no refusal may write.
        // This one comparison covers both the form's run and the command's.
        EXPECT_EQ(van.trv(), two_trips);
    }
}

}  // namespace
