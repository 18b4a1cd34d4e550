// The fuel log's MPG chart (Shift+F2) as the user sees it: the rows compared with a literal
// picture, its colours, the page back as it was after any key, and the message for a log
// with fewer than two full fills.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fuel.h"
#include "reports_fixtures.h"
#include "test_support.h"

namespace {

using namespace report_fixtures;

// Six full fills of 10 gallons at 20, 22, 24, 26, 28 and 30 MPG: the average is 25.
std::vector<Fill> rising_fills() {
    std::vector<Fill> fills;
    int odometer = 1000;
    for (int i = 0; i < 6; ++i) {
        odometer += 200 + 20 * i;
        std::string text = std::to_string(odometer);
        fills.push_back({"0" + std::to_string(i + 1) + "-05-26", std::string(6 - text.size(), '0') + text + ".0",
                         "010.0", 'Y', " " + std::to_string(20 + 2 * i), "030.00", 'A', ""});
    }
    return fills;
}

struct FuelRun {
    ScriptedTerminal terminal;
    Console console{terminal};
    ProgramRun run;
    explicit FuelRun(const std::vector<std::string>& keys) : terminal(keys) { run = run_scripted(run_tfuel, console); }
};

void make_home(const std::vector<Fill>& fills) {
    write_vehicle("VAN-2");
    write_fuel_log("VAN-2.GAS", fills);
}

// The picture's stand-ins for the code page: # full block, _ lower half block, + the
// average's rule, ~ the upper half block of the title bar.
std::string code_page(std::string row) {
    for (char& c : row) {
        if (c == '#') c = static_cast<char>(219);
        if (c == '_') c = static_cast<char>(220);
        if (c == '+') c = static_cast<char>(196);
        if (c == '~') c = static_cast<char>(223);
    }
    row.resize(80, ' ');
    return row;
}

TEST(FuelGraph, DrawsABarPerFullFillOnTheScale) {
    TempHome home;
    make_home(rising_fills());
    FuelRun fuel({keys::shift_f2});
    EXPECT_EQ(fuel.run.outcome, ProgramRun::script_ended) << fuel.run.error;
    const std::vector<std::string> picture = {
        "~~~~ VAN-2 " + std::string(52, '~') + "  MPG GRAPH  ~~~~",
        "MPG",
        "30     #",
        "       #",
        "       #",
        "      ##",
        "      ##",
        "      ##",
        "     ###",
        "25+++###",
        "     ###",
        "    ####",
        "    ####",
        "    ####",
        "   #####",
        "   #####",
        "20_#####",
        "  01-05-26  06-05-26",
        std::string(80, '_'),
        "",
        " +++  AVG-MPG =  25.0            6 FULL FILLS",
        " ANY KEY = RETURN TO FUEL-LOG",
        "",
        "",
    };
    for (size_t i = 0; i < picture.size(); ++i) {
        std::string expected = code_page(picture[i]);
        EXPECT_EQ(row_text(fuel.console, static_cast<int>(i) + 1), expected) << "row " << i + 1;
    }
    // Colours: the scale in 15, the bars in 2, the average's rule in 14, the title in 12.
    EXPECT_EQ(fg_at(fuel.console, 3, 1), 15);
    EXPECT_EQ(fg_at(fuel.console, 17, 3), 2);
    EXPECT_EQ(fg_at(fuel.console, 3, 8), 2);
    EXPECT_EQ(fg_at(fuel.console, 10, 4), 14);
    EXPECT_EQ(fg_at(fuel.console, 1, 66), 12);
    EXPECT_EQ(fg_at(fuel.console, 21, 9), 11);
}

TEST(FuelGraph, AnyKeyBringsThePageBackAsItWas) {
    TempHome home;
    make_home(rising_fills());
    FuelRun page({});
    for (const std::string& key : {std::string("x"), keys::f1, keys::esc}) {
        SCOPED_TRACE(key);
        FuelRun fuel({keys::shift_f2, key});
        EXPECT_EQ(fuel.run.outcome, ProgramRun::script_ended) << fuel.run.error;
        for (int row = 1; row <= 25; ++row) {
            EXPECT_EQ(row_text(fuel.console, row), row_text(page.console, row)) << "row " << row;
            for (int column = 1; column <= 80; ++column)
                ASSERT_EQ(fg_at(fuel.console, row, column), fg_at(page.console, row, column))
                    << "row " << row << " column " << column;
        }
    }
    EXPECT_EQ(cells_text(page.console, 21, 34, 43), "SF1 = AMPG");
    EXPECT_EQ(cells_text(page.console, 22, 34, 44), "SF2 = GRAPH");
    EXPECT_EQ(fg_at(page.console, 22, 34), 11);
}

TEST(FuelGraph, AnOutlierIsClippedAndTheNewest78Show) {
    TempHome home;
    // 100 full fills of 10 gallons at 24-27 MPG, one of them typed as 500 MPG.
    std::vector<Fill> fills;
    int odometer = 1000;
    for (int i = 0; i < 100; ++i) {
        int miles = i == 90 ? 5000 : 240 + 10 * (i % 4);
        odometer += miles;
        std::string text = std::to_string(odometer);
        fills.push_back({"01-01-26", std::string(6 - text.size(), '0') + text + ".0", "010.0", 'Y', " 25",
                         "030.00", 'A', ""});
    }
    fills[22].date = "02-03-26";  // the oldest fill shown: records 24-101
    fills[99].date = "12-30-26";
    make_home(fills);
    FuelRun fuel({keys::shift_f2});
    // The scale is that of 24-27 MPG; the clipped bar (record 92, column 71) is full with a red top.
    EXPECT_EQ(cells_text(fuel.console, 3, 1, 2), "28");
    EXPECT_EQ(cells_text(fuel.console, 17, 1, 2), "24");
    const int clipped = 2 + (92 - 23);
    EXPECT_EQ(row_text(fuel.console, 3)[clipped - 1], static_cast<char>(219));
    EXPECT_EQ(fg_at(fuel.console, 3, clipped), 12);
    EXPECT_EQ(fg_at(fuel.console, 4, clipped), 2);
    // 78 bars in columns 3-80, and the dates of the first and the last shown.
    for (int column = 3; column <= 80; ++column)
        EXPECT_NE(row_text(fuel.console, 17)[column - 1], ' ') << "column " << column;
    EXPECT_EQ(cells_text(fuel.console, 18, 3, 10), "02-03-26");
    EXPECT_EQ(cells_text(fuel.console, 18, 73, 80), "12-30-26");
    EXPECT_EQ(cells_text(fuel.console, 21, 34, 47), "78 FULL FILLS ");
}

TEST(FuelGraph, AThreeDigitScaleLeavesRoomFor77Bars) {
    std::vector<MpgPoint> points;
    for (int i = 0; i < 90; ++i) {
        MpgPoint p;
        p.record = i + 2;
        p.date = "01-01-26";
        p.gallons = 1;
        p.miles = p.mpg = 100 + i % 21;
        points.push_back(p);
    }
    MpgChart chart = fuel_graph_chart(points);
    ASSERT_EQ(chart.points.size(), 77u);
    EXPECT_EQ(chart.top, 120);
    ScriptedTerminal terminal;
    Console console(terminal);
    draw_mpg_graph(console, chart);
    EXPECT_EQ(cells_text(console, 3, 1, 3), "120");
    EXPECT_EQ(cells_text(console, 17, 1, 3), "100");
    EXPECT_EQ(cells_text(console, 10, 1, 3), "110");
    // The bars take columns 4-80: the oldest shown (record 15, 113 MPG) first.
    EXPECT_EQ(chart.points.front().record, 15);
    for (int column = 4; column <= 80; ++column)
        EXPECT_NE(row_text(console, 17)[column - 1], ' ') << "column " << column;
}

TEST(FuelGraph, FewerThanTwoFullFillsSaySoOnTheMessageLine) {
    TempHome home;
    make_home({{"01-05-26", "001250.0", "010.0", 'Y', " 25", "030.00", 'A', ""},
               {"01-19-26", "001400.0", "005.0", 'N', "", "015.00", 'B', "PARTIAL"}});
    FuelRun shown({keys::shift_f2});
    EXPECT_EQ(cells_text(shown.console, 18, 19, 62), "* FEWER THAN TWO FULL FILLS - NO MPG GRAPH *");
    EXPECT_EQ(fg_at(shown.console, 18, 19), 13);
    EXPECT_EQ(shown.terminal.beeps, 1);
    // The page stays; the next key clears the message.
    EXPECT_EQ(cells_text(shown.console, 1, 57, 76), "  DISPLAY FUEL-LOG  ");
    FuelRun cleared({keys::shift_f2, "x"});
    EXPECT_EQ(row_text(cleared.console, 18), std::string(80, ' '));
}

}  // namespace
