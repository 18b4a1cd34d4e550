// The README's pictures of the main menu, the fuel log, the due list and a card, and the
// metric fuel log of docs/units.md, are these programs' screens, drawn from the console
// model (support/screen_svg.h) on a fixed home and day. The test fails when a screen no longer matches its picture in docs/pictures;
// `make pictures` draws them again (the DISABLED_ test below, run on purpose).
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "core/cp437.h"
#include "files/card_file.h"
#include "fuel.h"
#include "screen_svg.h"
#include "service_fixtures.h"
#include "test_support.h"
#include "ident.h"
#include "tmenu.h"
#include "tremind.h"

namespace {

using namespace service_test;

// The homes of the pictures: VAN in US units, or in km and litres on a home whose dates are
// day first and whose money is in pounds.
enum class PicturedUnits { us, metric };

// VAN on 06-01-24: eight fill-ups typed into the fuel log (one of them partial), the oil
// changed at 10,500 and due every 3,000 miles, the tires every 9,000 miles or 12 months, a
// permit and an inspection to see to, and its identification card. The metric VAN has its
// eight fill-ups in km and litres, typed day first.
struct PicturedHome {
    ServiceHome van;

    explicit PicturedHome(PicturedUnits units) {
        if (units == PicturedUnits::metric) {
            write_bytes(van.home.file("UNITS.CFG"), "VAN = metric\n");
            van.home.write_config("C = .\nprinter = PRINTER.TXT\ndates = dmy\ncurrency = GBP\n");
            add_metric_fill_ups();
            return;
        }
        RecordFile control;
        open_control_file(control, 'C');
        ControlRecord current = read_control_record(control, 1);
        const char* paid[6] = {"CASH", "VISA", "FLEET CARD", "", "", ""};
        for (int i = 0; i < 6; ++i) current.paid[i] = fixed(paid[i], 15);
        write_control_record(control, 1, current);
        write_control_record(control, first_slot, [&] {
            ControlRecord slot = current;
            slot.status = ' ';
            return slot;
        }());
        CompanyRecord company = read_company_record(control);
        company.name = fixed("TARNWICK HAULAGE", 40);
        write_company_record(control, company);
        close_file(control);

        van.maint({{"01-10-24", "010500", "OIL AND FILTER", "AG "}});
        van.schedule({{'G', "OIL CHANGE", 3000, 0}, {'H', "ROTATE TIRES", 9000, 12}});
        van.reminders({{"RENEW PARKING PERMIT", "06-20-24", 0, 0}, {"STATE INSPECTION", "09-15-24", 0, 0}});
        add_fill_ups();
        write_card();
    }

    struct Typed {
        const char *date, *odometer, *gallons, *fill, *cost, *paid, *comments;
    };

    static void add_fill_ups() {
        const Typed fills[] = {
            {"010524", "0104500", "0152", "Y", "04810", "A", ""},
            {"011924", "0108800", "0146", "Y", "04625", "A", ""},
            {"020624", "0113200", "0151", "Y", "04780", "B", "HIGHWAY"},
            {"022724", "0117900", "0160", "Y", "05120", "A", ""},
            {"031424", "0122100", "0080", "N", "02590", "C", "HALF TANK"},
            {"033024", "0126500", "0149", "Y", "04840", "A", ""},
            {"041824", "0131200", "0163", "Y", "05300", "B", "TOWING"},
            {"052024", "0136000", "0158", "Y", "05190", "A", ""},
        };
        type_fill_ups(fills);
    }

    static void add_metric_fill_ups() {
        const Typed fills[] = {
            {"050124", "0106200", "0520", "Y", "07540", "A", ""},
            {"190124", "0113100", "0550", "Y", "07975", "A", ""},
            {"060224", "0119900", "0540", "Y", "07830", "B", "MOTORWAY"},
            {"270224", "0127400", "0600", "Y", "08700", "A", ""},
            {"140324", "0130800", "0280", "N", "04060", "C", "HALF TANK"},
            {"300324", "0137400", "0300", "Y", "04350", "A", ""},
            {"180424", "0144000", "0560", "Y", "08120", "B", "TOWING"},
            {"200524", "0150800", "0540", "Y", "07830", "A", ""},
        };
        type_fill_ups(fills);
    }

    template <size_t n>
    static void type_fill_ups(const Typed (&fills)[n]) {
        Keys keys{keys::f1};
        for (const Typed& f : fills)
            keys = keys + typed(std::string(f.date) + f.odometer + f.gallons + f.fill + f.cost + f.paid + f.comments) +
                   Keys{keys::enter};
        keys.push_back(keys::esc);
        ScriptedTerminal terminal(keys);
        Console console(terminal);
        ProgramRun run = run_scripted(run_tfuel, console);
        EXPECT_EQ(run.outcome, ProgramRun::script_ended) << run.error;
    }

    static void write_card() {
        const CardLayout& layout = identification_layout();
        Card card = blank_card(layout);
        auto set = [&](int field, const std::string& value) {
            card.values[static_cast<size_t>(field)] = fixed(value, card.values[static_cast<size_t>(field)].size());
        };
        set(ident::year, "2019");
        set(ident::make, "TARNWICK");
        set(ident::model, "CARRIER 350");
        set(ident::body, "PANEL VAN");
        set(ident::colour, "WHITE");
        set(ident::vin, "1TW5C3501KH204471");
        set(ident::plate, "TW 4471");
        set(ident::state, "OR");
        set(ident::title_number, "T-0048812");
        set(ident::registration_number, "R-2231907");
        set(ident::registration_expires, "06-15-24");
        set(ident::purchase_date, "03-02-19");
        set(ident::price, "024500.00");
        set(ident::seller, "HARBOUR MOTORS");
        set(ident::purchase_odometer, "000012");
        set(ident::engine, "3.5L V6");
        set(ident::transmission, "6-SPEED AUTOMATIC");
        set(ident::tire_size, "235/65R16C");
        set(ident::oil_type, "5W-30");
        set(ident::oil_capacity, "06.0");
        set(ident::key_code, "K-7731");
        set(ident::paint_code, "YZ");
        RecordFile book;
        open_record_file(book, "C:VAN.IDR", layout.record_length);
        ::write_card(book, layout, 1, card);
        close_file(book);
    }
};

struct Picture {
    const char* file;   // in docs/pictures
    const char* title;  // the SVG's title
    ProgramFunction program;
    PicturedUnits home = PicturedUnits::us;
    // Keys typed first; the picture is then the screen of the first pause (the totals).
    Keys keys = {};
};

const Picture pictures[] = {
    {"main-menu.svg", "tml: the main menu", run_tmenu},
    {"fuel-log.svg", "tfuel: the fuel log", run_tfuel},
    {"due-list.svg", "tremind: the service due list", run_tremind},
    {"card.svg", "tident: an identification card", run_tident},
    {"fuel-log-metric.svg", "tfuel: a metric vehicle's fuel log and totals, dates day first, money in pounds",
     run_tfuel, PicturedUnits::metric, Keys{keys::shift_f1}},
};

// Each program started on its home and left as it stands when it waits for the first key
// (or at the first pause after its keys).
std::vector<Screen> picture_screens() {
    std::vector<Screen> screens(std::size(pictures));
    for (PicturedUnits units : {PicturedUnits::us, PicturedUnits::metric}) {
        PicturedHome home(units);
        for (size_t i = 0; i < std::size(pictures); ++i) {
            const Picture& p = pictures[i];
            if (p.home != units) continue;
            PausingTerminal terminal(p.keys);
            Console console(terminal);
            ProgramRun run = run_scripted(p.program, console);
            EXPECT_EQ(run.outcome, ProgramRun::script_ended) << p.file << ": " << run.error;
            if (p.keys.empty()) {
                screens[i] = console.screen;
            } else {
                EXPECT_FALSE(terminal.pauses.empty()) << p.file;
                if (!terminal.pauses.empty()) screens[i] = terminal.pauses.front();
            }
        }
    }
    return screens;
}

std::vector<std::string> draw_pictures() {
    const std::vector<Screen> screens = picture_screens();
    std::vector<std::string> out;
    for (size_t i = 0; i < screens.size(); ++i) out.push_back(screen_svg(screens[i], pictures[i].title));
    return out;
}

std::string pictures_dir() { return std::string(TML_SOURCE_DIR) + "/docs/pictures"; }

TEST(ScreenPictures, EveryPicturedScreenMatchesItsProgram) {
    const std::vector<std::string> drawn = draw_pictures();
    ASSERT_EQ(drawn.size(), std::size(pictures));
    for (size_t i = 0; i < drawn.size(); ++i) {
        const std::string path = pictures_dir() + "/" + pictures[i].file;
        ASSERT_TRUE(file_exists(path)) << path << " is missing: make pictures draws it";
        EXPECT_TRUE(read_bytes(path) == drawn[i])
            << pictures[i].file << " no longer shows what " << pictures[i].title
            << " shows: make pictures draws it again (and look at the change)";
    }
}

// Every drawing character on the pictured screens has its stand-in of a locale without
// UTF-8 named in the README's list ("`>` for ►"), so that the list stays whole.
TEST(ScreenPictures, TheReadmeNamesTheStandInOfEveryDrawingCharacterShown) {
    std::set<unsigned char> drawing;
    for (const Screen& screen : picture_screens())
        for (const auto& row : screen.cells)
            for (const Cell& cell : row)
                if (cell.ch < 32 || cell.ch >= 128) drawing.insert(cell.ch);
    EXPECT_TRUE(drawing.count(16)) << "the due list's marker is among them";
    const std::string readme = read_bytes(std::string(TML_SOURCE_DIR) + "/README.md");
    for (unsigned char code : drawing) {
        if (code == 0) continue;
        const std::string named = "`" + std::string(1, cp437_to_ascii(code)) + "` for " + cell_glyph(code, true);
        EXPECT_NE(readme.find(named), std::string::npos) << "the README does not say " << named;
    }
}

// The pictures are well-formed SVG that renders (the chart's check, tools/install-deps.sh).
TEST(ScreenPictures, ThePicturesRender) {
    TempHome scratch;
    for (const Picture& p : pictures) {
        const std::string svg = pictures_dir() + "/" + p.file, png = scratch.file("out.png");
        ASSERT_EQ(std::system("command -v rsvg-convert >/dev/null 2>&1"), 0) << "rsvg-convert (librsvg2-bin) is not installed";
        EXPECT_EQ(std::system(("xmllint --noout '" + svg + "' 2>/dev/null").c_str()), 0) << p.file;
        ASSERT_EQ(std::system(("rsvg-convert -o '" + png + "' '" + svg + "' 2>/dev/null").c_str()), 0) << p.file;
        EXPECT_EQ(read_bytes(png).substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8)) << p.file;
    }
}

// `make pictures`: writes the pictures into the directory TML_PICTURES names.
TEST(ScreenPictures, DISABLED_DrawThePictures) {
    const char* dir = std::getenv("TML_PICTURES");
    ASSERT_NE(dir, nullptr) << "TML_PICTURES names the directory to write into";
    const std::vector<std::string> drawn = draw_pictures();
    for (size_t i = 0; i < drawn.size(); ++i) write_bytes(std::string(dir) + "/" + pictures[i].file, drawn[i]);
}

}  // namespace
