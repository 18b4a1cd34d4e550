// The blank maintenance form (F9): the printer question, and the 66 printed lines compared
// one by one with the form as it must come out of the printer.
#include <gtest/gtest.h>

#include <memory>

#include "maint_fixtures.h"

namespace {

using namespace maint_test;

// Only text closed by a carriage return and line feed becomes a line, so "A\r\nB" gives one line
// and leaves start on the B. The check after the loop reports such a tail, which would otherwise
// drop out of the comparison. Empty input gives no lines.
std::vector<std::string> printed_lines(const std::string& printed) {
    std::vector<std::string> lines;
    std::size_t start = 0, end;
    while ((end = printed.find("\r\n", start)) != std::string::npos) {
        lines.push_back(printed.substr(start, end - start));
        start = end + 2;
    }
    EXPECT_EQ(start, printed.size()) << "bytes after the last line end";
    return lines;
}

// The form for the fixture vehicle: company TARNWICK HAULAGE, vehicle VAN, paid codes A, C
// and F and maintenance codes G, H and N with texts, the others blank.
std::vector<std::string> expected_form() {
    // The four table strings share the column widths 9, 10, 26, 10, 9 and 6 between seven bars, 77
    // characters in all. A change of width has to be made in all four.
    const std::string dbl = "|=========|==========|==========================|==========|=========|======|";
    const std::string heads = "|  DATE   | ODOMETER |       DESCRIPTION        |   COST   |   TAX   | CODE |";
    const std::string empty = "|         |          |                          |          |         |      |";
    const std::string single = "|---------|----------|--------------------------|----------|---------|------|";
    const std::string b15(15, ' '), b13(13, ' ');
    std::vector<std::string> f;
    // An empty line of the form is one blank before its line end, not a line of length zero.
    f.push_back(" ");
    f.push_back(std::string(22, ' ') + "** MAINTENANCE/ACCESSORIES/MISC.-LOG **");
    f.push_back(" ");
    // The company name has 40 cells (16 characters and 24 blanks), then come 29 blanks and the
    // vehicle in 8 cells, again 77.
    f.push_back("TARNWICK HAULAGE" + std::string(24, ' ') + std::string(29, ' ') + "VAN     ");
    f.push_back(" ");
    f.push_back(" ");
    f.push_back(dbl);
    f.push_back(heads);
    f.push_back(dbl);
    f.push_back(empty);
    // Ten lines stand above the loop, the loop adds 40, and the 16 below it bring the form to 66.
    for (int i = 0; i < 20; ++i) {
        f.push_back(single);
        f.push_back(empty);
    }
    f.push_back(dbl);
    f.push_back(" ");
    f.push_back("** PAID & MAINTENANCE CODES **");
    f.push_back(" ");
    f.push_back(" ");
    f.push_back("        PAID A = CASH           " "     " "B = " + b15 + "  " "C = VISA CARD      ");
    f.push_back("             D = " + b15 + "     " "E = " + b15 + "  " "F = ACCOUNT        ");
    f.push_back(" ");
    f.push_back(" ");
    f.push_back("MAINT G = ENGINE        H = TYRES         I = " + b13 + " J = " + b13);
    f.push_back("      K = " + b13 + " L = " + b13 + " M = " + b13 + " N = INSURANCE    ");
    for (int i = 0; i < 5; ++i) f.push_back(" ");
    return f;
}

// The three records in the log must leave no trace: the table rows are expected empty all the
// same.
TEST(MaintPrintForm, SixtySixLinesAsTheFormHasThem) {
    MaintHome home(entries(3));
    MaintRun run({keys::f9, "y"});
    const std::vector<std::string> lines = printed_lines(home.printed());
    const std::vector<std::string> expected = expected_form();
    ASSERT_EQ(expected.size(), 66u);
    ASSERT_EQ(lines.size(), 66u);
    for (size_t i = 0; i < 66; ++i) EXPECT_EQ(lines[i], expected[i]) << "line " << i + 1;
    // The lines already equal expected_form here, so this catches a miscounted literal in the
    // expected text itself. Indexes count from 0: 55 and 56 are the paid codes, 59 and 60 the
    // maintenance codes.
    for (size_t i : {6u, 7u, 9u, 10u, 50u, 55u, 56u, 59u, 60u}) EXPECT_EQ(lines[i].size(), 77u) << "line " << i + 1;
}

// Both answers print into one file, so the second form has to start at index 66. A missing or
// extra line at the end of the first would shift all the lines compared here.
TEST(MaintPrintForm, TwoFormsBeginSixtySixLinesApart) {
    MaintHome home;
    MaintRun run({keys::f9, "Y", keys::f9, "y"});
    const std::vector<std::string> lines = printed_lines(home.printed());
    ASSERT_EQ(lines.size(), 132u);
    const std::vector<std::string> expected = expected_form();
    for (size_t i = 0; i < 66; ++i) EXPECT_EQ(lines[66 + i], expected[i]) << "second form, line " << i + 1;
}

TEST(MaintPrintForm, TheQuestionRefusesOtherKeysUntilItIsAnswered) {
    MaintHome home(entries(3));
    MaintRun asked({keys::f9, "x", keys::enter});
    // The 23 cells from column 54 hold nine bars and the 14-character title, so column 62 is the
    // last bar and column 66 lies inside the word PRINT.
    EXPECT_EQ(asked.row(1).substr(53, 23), std::string(9, '\xDF') + "  PRINT FORM  ");
    EXPECT_EQ(asked.fg(1, 62), 1);
    EXPECT_EQ(asked.fg(1, 66), 12);
    // The question takes 24 cells from column 2, which puts the answer cell and the cursor at
    // column 26.
    EXPECT_EQ(asked.row(16), row_of({{2, "IS PRINTER READY (Y/N): "}, {26, shade}}));
    EXPECT_EQ(asked.fg(16, 2), 6);
    EXPECT_EQ(asked.con.cursor_column(), 26);
    EXPECT_TRUE(asked.con.screen.cursor_visible);
    EXPECT_EQ(asked.row(18), row_of({{32, "* Y OR N *"}}));
    EXPECT_EQ(asked.fg(18, 32), 13);
    EXPECT_EQ(asked.terminal.beeps, 4);  // two with the question, one per refused key
    for (int r = 21; r <= 25; ++r) EXPECT_EQ(asked.row(r), std::string(80, ' ')) << r;
    // Checked before the second run, which prints into the same home.
    EXPECT_FALSE(file_exists(home.home.file("PRINTER.TXT")));

    MaintRun answered({keys::f9, "x", "y"});
    EXPECT_EQ(printed_lines(home.printed()).size(), 66u);
    EXPECT_EQ(answered.row(16), std::string(80, ' '));
    EXPECT_EQ(answered.row(18), std::string(80, ' '));
    EXPECT_EQ(answered.row(1).substr(53, 23), "  DISPLAY MAINTENANCE  ");
    EXPECT_EQ(answered.row(21).substr(0, 10), " F1  = ADD");
    EXPECT_EQ(answered.shown(), range(1, 3));
}

TEST(MaintPrintForm, NoPrintsNothing) {
    for (const std::string answer : {"n", "N"}) {
        MaintHome home(entries(3));
        MaintRun run({keys::f9, answer});
        EXPECT_FALSE(file_exists(home.home.file("PRINTER.TXT")));
        EXPECT_EQ(run.row(16), std::string(80, ' '));
        EXPECT_EQ(run.row(18), std::string(80, ' '));
        EXPECT_EQ(run.row(1).substr(53, 23), "  DISPLAY MAINTENANCE  ");
        // The two beeps come with the question; an accepted answer adds none.
        EXPECT_EQ(run.terminal.beeps, 2);
    }
}

// What the screen showed while the printer took the form.
struct Seen {
    std::string message_row;
    size_t bytes = 0;
    bool finished = false;
};

// Takes the place of the printer file and reads the screen from inside send, because row 18 is
// blank again once the form is done. Both pointers must be set before the first byte arrives.
struct WatchingSink : PrinterSink {
    const Console* con = nullptr;
    Seen* seen = nullptr;
    void send(std::string_view b) override {
        // Row 18 is read while no byte has been counted yet, so the notice must be up before
        // printing starts, not some way into it.
        if (seen->bytes == 0) seen->message_row = row_text(*con, 18);
        seen->bytes += b.size();
    }
    void finish() override { seen->finished = true; }
};

TEST(MaintPrintForm, APleaseWaitNoticeWhilePrinting) {
    MaintHome home(entries(3));
    ScriptedTerminal terminal;
    Console con{terminal};
    Seen seen;
    // Ownership of the sink moves to the console's printer, so the results go into seen, which the
    // test can still read afterwards.
    auto sink = std::make_unique<WatchingSink>();
    sink->con = &con;
    sink->seen = &seen;
    con.printer.set_sink(std::move(sink));
    terminal.add_keys({keys::f9, "y"});
    run_scripted(run_tmaint, con);
    EXPECT_EQ(seen.message_row, row_of({{20, "* PRINTING MAINTENANCE FORM - PLEASE WAIT *"}}));
    size_t form_bytes = 0;
    for (const std::string& line : expected_form()) form_bytes += line.size() + 2;
    EXPECT_EQ(seen.bytes, form_bytes);
    EXPECT_TRUE(seen.finished);
    EXPECT_EQ(row_text(con, 18), std::string(80, ' '));
    EXPECT_FALSE(file_exists(home.home.file("PRINTER.TXT")));
}

TEST(MaintPrintForm, BlankCodeTextsStillPrintTheirLetters) {
    MaintHome home;
    {
        // The control file is changed and closed again before the program starts, as the program
        // opens it itself.
        RecordFile control;
        open_control_file(control, 'C');
        ControlRecord current = read_control_record(control, 1);
        for (auto& t : current.paid) t = std::string(15, ' ');
        for (auto& t : current.maint) t = std::string(13, ' ');
        write_control_record(control, 1, current);
        close_file(control);
    }
    MaintRun run({keys::f9, "y"});
    const std::vector<std::string> lines = printed_lines(home.printed());
    ASSERT_EQ(lines.size(), 66u);
    EXPECT_EQ(lines[55], "        PAID A = " + std::string(15, ' ') + "     B = " + std::string(15, ' ') + "  C = " +
                             std::string(15, ' '));
    EXPECT_EQ(lines[60], "      K = " + std::string(13, ' ') + " L = " + std::string(13, ' ') + " M = " +
                             std::string(13, ' ') + " N = " + std::string(13, ' '));
}

}  // namespace
