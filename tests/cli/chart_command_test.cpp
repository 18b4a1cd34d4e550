// tml chart: the SVG of a vehicle's MPG and monthly costs is well-formed (xmllint), renders
// to a PNG (rsvg-convert), holds nothing that runs or is fetched, and draws the numbers of
// the chart: a mark per full fill, the scale, the average, two bars a month.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "cli_support.h"
#include "reports_fixtures.h"
#include "test_support.h"

namespace {

using namespace report_fixtures;

size_t count_of(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

// The tools of the project's set-up (tools/install-deps.sh): Debian's libxml2-utils and
// librsvg2-bin. The file names are the test's own.
int run_tool(const std::string& command) { return std::system((command + " 2>/dev/null").c_str()); }

void make_van() {
    write_vehicle("VAN-2");
    write_fuel_log("VAN-2.GAS", fuel_2026());
    write_maint_log("VAN-2.MNT", maint_2026());
}

TEST(ChartCommand, WritesAWellFormedSvgThatRendersToAPng) {
    TempHome home;
    make_van();
    const std::string svg_file = home.file("van.svg"), png_file = home.file("van.png");
    CliRun run = run_tml({"chart", "--home", home.path(), "-o", svg_file});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    ASSERT_TRUE(file_exists(svg_file));

    ASSERT_EQ(run_tool("command -v xmllint >/dev/null"), 0) << "xmllint (libxml2-utils) is not installed";
    EXPECT_EQ(run_tool("xmllint --noout '" + svg_file + "'"), 0);
    ASSERT_EQ(run_tool("command -v rsvg-convert >/dev/null"), 0) << "rsvg-convert (librsvg2-bin) is not installed";
    ASSERT_EQ(run_tool("rsvg-convert -o '" + png_file + "' '" + svg_file + "'"), 0);
    std::string png = read_bytes(png_file);
    ASSERT_GT(png.size(), 1000u);
    EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
}

TEST(ChartCommand, DrawsTheChartsNumbersAndNothingFromElsewhere) {
    TempHome home;
    make_van();
    CliRun run = run_tml({"chart", "--home", home.path()});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string& svg = run.out;
    ASSERT_EQ(svg.rfind("<?xml", 0), 0u);

    // Self-contained: the SVG namespace is the only address, and nothing runs.
    EXPECT_EQ(count_of(svg, "http"), 1u);
    EXPECT_NE(svg.find("xmlns=\"http://www.w3.org/2000/svg\""), std::string::npos);
    for (const char* banned : {"<script", "href", "<image", "<foreignObject", "url(", "@import", "<style", "onload"})
        EXPECT_EQ(svg.find(banned), std::string::npos) << banned;

    EXPECT_NE(svg.find("<title>VAN-2: miles per gallon and monthly costs</title>"), std::string::npos);
    // A mark per full fill (records 2, 4, 5 and 6), each telling its date and MPG.
    EXPECT_EQ(count_of(svg, "<circle class=\"fill\""), 4u);
    EXPECT_NE(svg.find("<title>02-02-26: 23.3 MPG</title>"), std::string::npos);
    // The scale of 23.3-25 MPG and the average of 1,100 miles on 45 gallons.
    for (const char* label : {">23</text>", ">24</text>", ">25</text>", ">average 24.4 MPG</text>"})
        EXPECT_NE(svg.find(label), std::string::npos) << label;
    // The time axis from the first fill to the last.
    EXPECT_NE(svg.find(">01-05-26</text>"), std::string::npos);
    EXPECT_NE(svg.find(">04-10-26</text>"), std::string::npos);
    // Two bars a month, January to April, on a scale of $100 (the most, March's maintenance, is $53).
    EXPECT_EQ(count_of(svg, "<rect class=\"fuel\""), 4u);
    EXPECT_EQ(count_of(svg, "<rect class=\"maintenance\""), 4u);
    EXPECT_NE(svg.find("<title>2026-01 fuel: $45.00</title>"), std::string::npos);
    EXPECT_NE(svg.find("<title>2026-03 maintenance: $53.00</title>"), std::string::npos);
    for (const char* label : {">$0.00</text>", ">$50.00</text>", ">$100.00</text>", ">2026-01</text>", ">2026-04</text>"})
        EXPECT_NE(svg.find(label), std::string::npos) << label;

    // The file of -o holds the same picture.
    CliRun to_file = run_tml({"chart", "--home", home.path(), "-o", home.file("same.svg")});
    ASSERT_EQ(to_file.status, 0) << to_file.err;
    EXPECT_EQ(read_bytes(home.file("same.svg")), svg);
}

TEST(ChartCommand, AnotherVehicleAndTheRefusals) {
    TempHome home;
    make_van();
    // --vehicle names a vehicle that does not exist; --all is refused as a command line.
    CliRun missing = run_tml({"chart", "--home", home.path(), "--vehicle", "TRUCK"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("no vehicle TRUCK"), std::string::npos) << missing.err;
    CliRun all = run_tml({"chart", "--home", home.path(), "--all"});
    EXPECT_EQ(all.status, 2);
    EXPECT_EQ(all.out, "");
    CliRun extra = run_tml({"chart", "--home", home.path(), "now"});
    EXPECT_EQ(extra.status, 2);

    // --vehicle charts another active vehicle than the selected one.
    add_slot(9, "TRUCK");
    write_fuel_log("TRUCK.GAS", {{"03-01-26", "001300.0", "010.0", 'Y', " 30", "040.00", 'A', ""},
                                 {"03-15-26", "001600.0", "012.0", 'Y', " 25", "048.00", 'A', ""}});
    CliRun truck = run_tml({"chart", "--home", home.path(), "--vehicle", "truck"});
    ASSERT_EQ(truck.status, 0) << truck.err;
    EXPECT_NE(truck.out.find("<title>TRUCK: miles per gallon and monthly costs</title>"), std::string::npos);
    EXPECT_EQ(count_of(truck.out, "<circle class=\"fill\""), 2u);
    // No maintenance log: the maintenance bars stand at 0.
    EXPECT_NE(truck.out.find("<title>2026-03 maintenance: $0.00</title>"), std::string::npos);

    // A vehicle whose log holds only its beginning record: a picture that says so.
    write_fuel_log("VAN-2.GAS", {});
    write_bytes(home.file("VAN-2.MNT"), placeholder_record());
    CliRun empty = run_tml({"chart", "--home", home.path(), "-o", home.file("empty.svg")});
    ASSERT_EQ(empty.status, 0) << empty.err;
    std::string svg = read_bytes(home.file("empty.svg"));
    EXPECT_NE(svg.find(">No full fill yet</text>"), std::string::npos);
    EXPECT_NE(svg.find(">No dated costs yet</text>"), std::string::npos);
    EXPECT_EQ(run_tool("xmllint --noout '" + home.file("empty.svg") + "'"), 0);
}

}  // namespace
