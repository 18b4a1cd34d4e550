// The card programs as the user drives them: tident, tinsure and tloan show one card a
// screen, ttires ten tire records a page. Screen rows and colours after key sequences on a
// home whose current vehicle is VAN, and the bytes of the books afterwards.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/card_file.h"
#include "reports_fixtures.h"
#include "test_support.h"
#include "ident.h"
#include "insure.h"
#include "loan.h"
#include "tires.h"

namespace {

using namespace report_fixtures;

// Runs a whole program inside the constructor, so each test only looks at what is left on the
// screen and on disk afterwards. The members are initialised in the order they are declared: the
// scripted keys first, then the console built on them, then the run that uses both. Moving result
// above con would run the program on a console not yet constructed.
struct CardRun {
    ScriptedTerminal terminal;
    Console con;
    ProgramRun result;
    CardRun(ProgramFunction program, const std::vector<std::string>& keys)
        : terminal(keys), con(terminal), result(run_scripted(program, con)) {}
    std::string row(int r) const { return row_text(con, r); }
    // On a blank row find_last_not_of returns npos, and npos + 1 wraps to 0, so the whole text is
    // erased and the result is "". The tests that expect no message rely on this.
    std::string trimmed_row(int r) const {
        std::string text = row(r);
        text.erase(text.find_last_not_of(' ') + 1);
        return text;
    }
    // Rows and columns count from 1: in " COMPANY ACME MUTUAL" the caption starts at column 2 and
    // the value at column 10.
    int fg(int r, int c) const { return fg_at(con, r, c); }
};

// The offset counts from 0 within the whole file, so a field of the second card needs the record
// length added. An offset past the end of the bytes throws, while a field cut off by the end comes
// back short and fails its comparison.
std::string field(const std::string& bytes, int offset, int width) {
    return bytes.substr(static_cast<size_t>(offset), static_cast<size_t>(width));
}

// Besides filling with blanks, resize cuts a text longer than the width, so an expected value must
// fit its field to be compared whole.
std::string padded(const std::string& text, size_t width) {
    std::string out = text;
    out.resize(width, ' ');
    return out;
}

// A home with all four books present, each holding only its placeholder. The programs do not make
// a missing book, so without these files a run would end at the "not found" message instead of
// reaching the cards.
struct CardHome {
    TempHome home;
    CardHome() {
        write_vehicle("VAN");
        for (const CardLayout* layout : {&identification_layout(), &insurance_layout(), &loan_layout(), &tire_layout()})
            write_bytes(home.file("VAN" + std::string(layout->extension)),
                        card_book_placeholder(layout->record_length));
    }
    std::string bytes(const std::string& name) const { return read_bytes(home.file(name)); }
};

// Company, agent, phone and policy typed or skipped with Tab, the period and the premium.
std::vector<std::string> insurance_front_keys() {
    // A Tab follows only a text that leaves its field unfilled, or skips a field, as the second of
    // the two Tabs after the agent does for the phone. The dates, the premium and the payment
    // count fill their fields and move on by themselves, so an extra Tab there would shift every
    // later value by one field.
    return typed("ACME MUTUAL") + std::vector<std::string>{keys::tab} + typed("J. SMALL") +
           std::vector<std::string>{keys::tab, keys::tab} + typed("POL-1") + std::vector<std::string>{keys::tab} +
           typed("010126") + typed("123126") + typed("0120000") + typed("12") + typed("COLLISION") +
           std::vector<std::string>{keys::enter};
}

TEST(CardPrograms, AnEmptyBookSaysSoAndTheFirstCardReplacesThePlaceholder) {
    CardHome h;
    CardRun empty(run_tinsure, std::vector<std::string>{});
    // The side's name ends at column 78 whatever stands on the left: 31 characters and 42 blanks
    // here, 7 and 66 for " CARD 1", 23 and 50 for a deleted card, 73 before the name each time.
    EXPECT_EQ(empty.trimmed_row(2), " NO CARDS YET - F1 = ADD A CARD" + std::string(42, ' ') + "FRONT");
    EXPECT_EQ(empty.trimmed_row(3), " COMPANY" + std::string(33, ' ') + "AGENT");
    EXPECT_EQ(empty.fg(3, 2), 7);
    // Row 21 is compared in two parts, its first 50 cells and those from the 60th on. The nine
    // cells between them are not checked.
    EXPECT_EQ(empty.row(21).substr(0, 50), padded(" F1 = ADD CARD" + std::string(15, ' ') + "F4 = TURN CARD OVER", 50));
    EXPECT_EQ(empty.row(21).substr(59), "PgUp = PREVIOUS CARD ");
    EXPECT_EQ(empty.trimmed_row(24), " F10 = RETURN TO MAIN MENU" + std::string(33, ' ') + "End  = LAST CARD");

    CardRun add(run_tinsure, std::vector<std::string>{keys::f1} + insurance_front_keys());
    EXPECT_EQ(add.result.outcome, ProgramRun::script_ended) << add.result.error;
    const std::string book = h.bytes("VAN.INS");
    // 1408 is the length of one insurance record. An add that appended after the placeholder would
    // give 2816, the size expected further down once a second card is added.
    ASSERT_EQ(book.size(), 1408u);  // the placeholder replaced, nothing appended
    EXPECT_EQ(book[0], ' ');
    // The explicit length keeps the zero byte: without it the string would end after \x01 and hold
    // one character instead of three.
    EXPECT_EQ(field(book, 1, 3), std::string("\x01\x00 ", 3));
    EXPECT_EQ(field(book, 4, 30), padded("ACME MUTUAL", 30));
    EXPECT_EQ(field(book, 34, 30), padded("J. SMALL", 30));
    EXPECT_EQ(field(book, 64, 14), std::string(14, ' '));
    EXPECT_EQ(field(book, 78, 20), padded("POL-1", 20));
    EXPECT_EQ(field(book, 98, 8), "01-01-26");
    EXPECT_EQ(field(book, 106, 8), "12-31-26");
    // The seven typed digits 0120000 are stored with the point put in before the last two, and a
    // blank fills the ninth cell. The screen shows the same premium without its leading zero.
    EXPECT_EQ(field(book, 114, 9), "01200.00 ");
    EXPECT_EQ(field(book, 123, 3), "12 ");
    EXPECT_EQ(field(book, 126, 20), padded("COLLISION", 20));
    EXPECT_EQ(field(book, 146, 12), std::string(12, ' '));      // the rest of the card is blank
    // The fields end at offset 1066, and 1066 + 342 = 1408 takes the check to the last byte of the
    // record.
    EXPECT_EQ(field(book, 1066, 342), std::string(342, '\0'));  // and what no field covers zero
    // The new card is shown with its stored values.
    EXPECT_EQ(add.trimmed_row(2), " CARD 1" + std::string(66, ' ') + "FRONT");
    EXPECT_EQ(add.trimmed_row(3), " COMPANY ACME MUTUAL" + std::string(21, ' ') + "AGENT J. SMALL");
    EXPECT_EQ(add.trimmed_row(5), " PERIOD FROM 01-01-26 TO 12-31-26" + std::string(8, ' ') +
                                      "PREMIUM  1200.00  PAYMENTS A YEAR 12");
    // The value stands in colour 2, while its caption was found in colour 7 on the empty card.
    EXPECT_EQ(add.fg(3, 10), 2);

    // The second card follows the first.
    CardRun second(run_tinsure, std::vector<std::string>{keys::f1} + insurance_front_keys());
    EXPECT_EQ(h.bytes("VAN.INS").size(), 2816u);
    EXPECT_EQ(second.trimmed_row(2), " CARD 2" + std::string(66, ' ') + "FRONT");
}

// Esc comes after one field is complete and another is half typed. The whole file is compared, so
// even a partly written record would show, and the book must still count as empty afterwards.
TEST(CardPrograms, EscCancelsAnAddAndNothingIsWritten) {
    CardHome h;
    const std::string before = h.bytes("VAN.IDR");
    CardRun run(run_tident, std::vector<std::string>{keys::f1} + typed("1986") + typed("TARN") +
                            std::vector<std::string>{keys::esc});
    EXPECT_EQ(h.bytes("VAN.IDR"), before);
    EXPECT_EQ(run.trimmed_row(2).substr(0, 31), " NO CARDS YET - F1 = ADD A CARD");
}

TEST(CardPrograms, PagingTurningChangingTheNotesAndDeleting) {
    CardHome h;
    // The year's four digits fill its field, so the make follows without a Tab. Enter writes the
    // first card and leaves the program ready for the next F1 in the same run.
    CardRun add(run_tident, std::vector<std::string>{keys::f1} + typed("1986FIRST") + std::vector<std::string>{keys::enter} +
                            std::vector<std::string>{keys::f1} + typed("1999SECOND") +
                            std::vector<std::string>{keys::enter});
    // The last card comes first; PgUp goes back one card, End to the last.
    CardRun page(run_tident, {keys::page_up});
    EXPECT_EQ(page.trimmed_row(3), " YEAR 1986   MAKE FIRST               MODEL");
    CardRun end(run_tident, {keys::page_up, keys::end});
    EXPECT_EQ(end.trimmed_row(3), " YEAR 1999   MAKE SECOND              MODEL");

    // F4 shows the notes; F2 changes them; Enter writes.
    CardRun notes(run_tident, std::vector<std::string>{keys::f4, keys::f2} + typed("SPARE KEY IN THE DRAWER") +
                              std::vector<std::string>{keys::enter});
    EXPECT_EQ(notes.trimmed_row(2), " CARD 2" + std::string(66, ' ') + "NOTES");
    EXPECT_EQ(notes.trimmed_row(5), "   1 SPARE KEY IN THE DRAWER");
    const std::string book = h.bytes("VAN.IDR");
    // An identification record is 1280 bytes long, so 1280 + 292 is the first line of notes on the
    // second card. F2 changed the side that was showing, and the next check makes sure the front
    // was not rewritten with it.
    EXPECT_EQ(field(book, 1280 + 292, 60), padded("SPARE KEY IN THE DRAWER", 60));
    EXPECT_EQ(field(book, 1280 + 9, 16), padded("SECOND", 16));  // the front stays as it was

    // F3 asks first; Esc keeps the card, Enter deletes it.
    CardRun asked(run_tident, {keys::f3});
    EXPECT_EQ(asked.trimmed_row(18), std::string(29, ' ') + "** ARE YOU SURE? **");
    EXPECT_EQ(asked.fg(18, 30), 6);
    // The runs share the book on disk, so the refused deletion has to come before the confirmed
    // one. Byte 1280 is the first byte of the second card, the one shown at the start: blank while
    // the card is live, 'D' once it is deleted.
    CardRun kept(run_tident, {keys::f3, keys::esc});
    EXPECT_EQ(h.bytes("VAN.IDR")[1280], ' ');
    CardRun deleted(run_tident, {keys::f3, keys::enter});
    EXPECT_EQ(h.bytes("VAN.IDR")[1280], 'D');
    // A deleted card keeps its number and its place in the book and is still the one shown.
    EXPECT_EQ(deleted.trimmed_row(2), " CARD 2   ** DELETED **" + std::string(50, ' ') + "FRONT");
}

TEST(CardPrograms, TheLoanCardWorksOutABlankPaymentAndSaysWhenATypedOneIsOff) {
    CardHome h;
    // A typed payment of seven digits fills its field and moves on, while a blank one needs a Tab
    // to get past; either way the four closing Tabs start from the same field. There is no Enter:
    // going past the last fields is enough for the card to be written.
    auto loan_keys = [](const std::string& payment) {
        return std::vector<std::string>{keys::f1, "L"} + typed("FIRST BANK") +
               std::vector<std::string>{keys::tab, keys::tab, keys::tab} + typed("01000000") +
               std::vector<std::string>{keys::tab} + typed("06000") + typed("012") + typed("013126") +
               (payment.empty() ? std::vector<std::string>{keys::tab} : typed(payment)) +
               std::vector<std::string>{keys::tab, keys::tab, keys::tab, keys::tab};
    };
    CardRun blank(run_tloan, loan_keys(""));
    EXPECT_EQ(blank.result.outcome, ProgramRun::script_ended) << blank.result.error;
    std::string book = h.bytes("VAN.LON");
    EXPECT_EQ(field(book, 69, 10), "010000.00 ");
    EXPECT_EQ(field(book, 89, 7), "06.000 ");
    EXPECT_EQ(field(book, 96, 4), "012 ");
    // 10,000.00 at 6 % over 12 months is 0.5 % a month: 50 / (1 - 1.005^-12) = 860.66.
    EXPECT_EQ(field(book, 108, 9), "00860.66 ");  // worked out and stored in the typed shape
    EXPECT_EQ(blank.trimmed_row(10), " MONTHLY PAYMENT   860.66" + std::string(4, ' ') +
                                         "WORKED OUT FROM AMOUNT, APR AND TERM: $860.66");
    EXPECT_EQ(blank.trimmed_row(18), "");

    CardRun off(run_tloan, loan_keys("0086068"));
    book = h.bytes("VAN.LON");
    // Each run adds a card of 1408 bytes, so this payment is read from the second record. At
    // 860.68 it is two cents from the worked-out 860.66 and brings the message.
    EXPECT_EQ(field(book, 1408 + 108, 9), "00860.68 ");  // kept as typed
    EXPECT_EQ(off.trimmed_row(18), std::string(12, ' ') + "* MONTHLY PAYMENT DIFFERS FROM THE WORKED-OUT $860.66 *");
    EXPECT_EQ(off.trimmed_row(11).substr(29), "THE MONTHLY PAYMENT DIFFERS BY MORE THAN A CENT");

    // One cent off, 860.67 against 860.66, is still within the tolerance, so the message row stays
    // empty.
    CardRun near(run_tloan, loan_keys("0086067"));
    EXPECT_EQ(near.trimmed_row(18), "");
}

// A worked-out payment too wide for the payment field (999,999.99 at 99.999 % over one
// month is 1,083,332.49, where the field holds 5 + 2 digits) is not stored cut: the field
// stays as typed and the user is told, and the card's front shows the whole figure.
TEST(CardPrograms, AWorkedOutPaymentTooWideForItsFieldIsNotStoredCut) {
    CardHome h;
    // The variable has the same name as the namespace of key names. In keys::f1 the name before ::
    // is looked up only among namespaces and types, so the namespace is still found inside the
    // variable's own initialiser.
    std::vector<std::string> keys = std::vector<std::string>{keys::f1, "L"} + typed("FIRST BANK") +
                                    std::vector<std::string>{keys::tab, keys::tab, keys::tab} + typed("99999999") +
                                    std::vector<std::string>{keys::tab} + typed("99999") + typed("001") +
                                    typed("013126") + std::vector<std::string>{keys::tab} +
                                    std::vector<std::string>{keys::tab, keys::tab, keys::tab, keys::tab};
    CardRun run(run_tloan, keys);
    EXPECT_EQ(run.result.outcome, ProgramRun::script_ended) << run.result.error;
    std::string book = h.bytes("VAN.LON");
    EXPECT_EQ(field(book, 69, 10), "999999.99 ");
    // Over one month the payment is the amount plus a month's interest: 999,999.99 x (1 + 0.99999
    // / 12) = 1,083,332.49. Its leading digits in the field would mean that a cut figure was
    // stored.
    EXPECT_EQ(field(book, 108, 9).find("1083332"), std::string::npos) << field(book, 108, 9);
    EXPECT_EQ(run.trimmed_row(18).find("* WORKED-OUT PAYMENT $1,083,332.49 DOES NOT FIT: NOT FILLED IN *"), 0u + 
              run.trimmed_row(18).find_first_not_of(' '))
        << run.trimmed_row(18);
    EXPECT_NE(run.trimmed_row(10).find("WORKED OUT FROM AMOUNT, APR AND TERM: $1,083,332.49"), std::string::npos)
        << run.trimmed_row(10);
}

TEST(CardPrograms, F9PrintsTheCardOrABlankCardOnAPageOf66Lines) {
    CardHome h;
    CardRun add(run_tinsure, std::vector<std::string>{keys::f1} + insurance_front_keys());
    CardRun print(run_tinsure, {keys::f9, "C", "Y"});
    EXPECT_EQ(print.result.outcome, ProgramRun::script_ended) << print.result.error;
    std::string printed = h.bytes("PRINTER.TXT");
    std::vector<std::string> lines;
    // Only text closed by a carriage return and line feed counts as a line; anything after the
    // last pair is dropped. The 66 expected below are therefore 66 complete line ends.
    for (size_t start = 0, end; (end = printed.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(printed.substr(start, end - start));
    ASSERT_EQ(lines.size(), 66u);
    EXPECT_EQ(lines[1], std::string(32, ' ') + "** INSURANCE **");
    EXPECT_EQ(lines[6], " CARD 1");
    EXPECT_EQ(lines[8], " COMPANY ACME MUTUAL" + std::string(21, ' ') + "AGENT J. SMALL");
    EXPECT_EQ(print.trimmed_row(3), " COMPANY ACME MUTUAL" + std::string(21, ' ') + "AGENT J. SMALL");

    CardRun blank(run_tinsure, {keys::f9, "B", "Y"});
    // The second print is added to the end of the same file, so the length of the first is
    // skipped. Otherwise the search for ACME would find the filled card printed before.
    printed = h.bytes("PRINTER.TXT").substr(printed.size());
    EXPECT_NE(printed.find(" COMPANY ______________________________  AGENT ______________________________"),
              std::string::npos);
    EXPECT_EQ(printed.find("ACME"), std::string::npos);
}

TEST(CardPrograms, AMissingBookIsReportedAndNotCreated) {
    // A bare home with a vehicle but no books, in place of CardHome. The "x" answers the message's
    // wait for a key, after which the program hands over to the menu; the later run has no keys
    // and so leaves the message on the screen.
    TempHome home;
    write_vehicle("VAN");
    CardRun run(run_tinsure, {"x"});
    EXPECT_EQ(run.result.outcome, ProgramRun::handed_over);
    EXPECT_EQ(run.result.target, "TMENU.EXE");
    EXPECT_FALSE(file_exists(home.file("VAN.INS")));
    CardRun shown(run_tloan, std::vector<std::string>{});
    EXPECT_EQ(shown.trimmed_row(18), std::string(13, ' ') + "* LOAN/LEASE FILE VAN.LON NOT FOUND - PRESS ANY KEY *");
}

TEST(TirePrograms, RecordsTenToAPageWithTheWheelAndActionChecked) {
    CardHome h;
    // XX is refused at the Tab, and the cursor stays in the wheel field, where ALL then replaces
    // it. ALL and INSTALL fill their fields and need no Tab; ROADGRIP does not fill its 16 cells
    // and needs one.
    std::vector<std::string> keys = std::vector<std::string>{keys::f1} + typed("031526") + typed("045000") +
                                    typed("XX") + std::vector<std::string>{keys::tab} + typed("ALL") +
                                    typed("INSTALL") + typed("ROADGRIP") + std::vector<std::string>{keys::tab} +
                                    typed("10") + typed("035") + typed("042000") + typed("A") +
                                    typed("ALL SEASON") + std::vector<std::string>{keys::enter};
    CardRun run(run_ttires, keys);
    EXPECT_EQ(run.result.outcome, ProgramRun::script_ended) << run.result.error;
    const std::string book = h.bytes("VAN.TIR");
    ASSERT_EQ(book.size(), 256u);
    EXPECT_EQ(book[0], ' ');
    EXPECT_EQ(field(book, 4, 8), "03-15-26");
    EXPECT_EQ(field(book, 12, 7), "045000 ");
    EXPECT_EQ(field(book, 19, 3), "ALL");
    EXPECT_EQ(field(book, 22, 7), "INSTALL");
    EXPECT_EQ(field(book, 29, 16), padded("ROADGRIP", 16));
    // Typed last but stored straight after the brand, ahead of the figures at offset 90: the order
    // of entry is not the order of the bytes.
    EXPECT_EQ(field(book, 45, 16), padded("ALL SEASON", 16));
    EXPECT_EQ(field(book, 90, 3), "10 ");
    EXPECT_EQ(field(book, 93, 4), "035 ");
    EXPECT_EQ(field(book, 97, 8), "0420.00 ");
    EXPECT_EQ(field(book, 105, 1), "A");
    EXPECT_EQ(run.trimmed_row(5), "   1 03-15-26  45000 ALL INSTALL ROADGRIP         10  35  420.00 A");
    // Each heading whole, over its double rule and the column it names.
    EXPECT_EQ(run.trimmed_row(3), " REC   DATE    ODOM. POS ACTION  BRAND            TR PSI    COST C SIZE");
    const std::string rules = run.row(4);
    const std::string headings = run.row(3);
    for (size_t c = 0; c < headings.size(); ++c)
        if (headings[c] != ' ') {
            // The cast matters where char is signed: the byte 205 is then negative in the string
            // and would not equal the plain number 205.
            EXPECT_EQ(rules[c], static_cast<char>(205)) << "heading column " << c + 1;
        }
}

// A metric vehicle's tire odometers are km: the page's heading says so over the same six
// cells, and so does the blank form (F9).
TEST(TirePrograms, AMetricVehiclesOdometersAreHeadedKm) {
    CardHome h;
    write_bytes(h.home.file("UNITS.CFG"), "VAN = metric\n");
    CardRun run(run_ttires, std::vector<std::string>{keys::f9, "Y"});
    // ODO KM starts one column before ODOM. does, so the rule has to reach one cell further left;
    // the loop below would fail there with a rule only as wide as the shorter heading.
    EXPECT_EQ(run.trimmed_row(3), " REC   DATE   ODO KM POS ACTION  BRAND            TR PSI    COST C SIZE");
    const std::string rules = run.row(4);
    const std::string headings = run.row(3);
    for (size_t c = 0; c < headings.size(); ++c)
        if (headings[c] != ' ') {
            EXPECT_EQ(rules[c], static_cast<char>(205)) << "heading column " << c + 1;
        }
    EXPECT_NE(h.bytes("PRINTER.TXT").find("   DATE    ODOM. KM  POS  ACTION"), std::string::npos);
}

// A book holding only its placeholder shows record 1's number on row 5, as the maintenance
// and travel logs show theirs.
TEST(TirePrograms, AnEmptyBookShowsItsPlaceholdersNumber) {
    CardHome h;
    CardRun run(run_ttires, std::vector<std::string>{});
    EXPECT_EQ(run.trimmed_row(5), "   1");
    EXPECT_EQ(run.trimmed_row(6), "");
}

TEST(TirePrograms, AnUnknownWheelIsRefusedWithItsMessage) {
    CardHome h;
    // XX fills two of the three cells, so the check comes only when Tab tries to leave the field.
    CardRun run(run_ttires, std::vector<std::string>{keys::f1} + typed("031526") + typed("045000") + typed("XX") +
                            std::vector<std::string>{keys::tab});
    EXPECT_EQ(run.trimmed_row(18), std::string(29, ' ') + "* LF RF LR RR SP ALL *");
    EXPECT_EQ(h.bytes("VAN.TIR"), card_book_placeholder(256));
    // A leading blank and small letters are accepted for a known wheel, and mixed case for a known
    // action.
    EXPECT_TRUE(tire_position_known(" sp"));
    EXPECT_TRUE(tire_action_known("Inspect"));
    EXPECT_FALSE(tire_action_known("FIT"));
}

TEST(TirePrograms, ChangingAndDeletingARecordByItsNumber) {
    CardHome h;
    CardRun add(run_ttires, std::vector<std::string>{keys::f1} + typed("031526") + typed("045000") + typed("ALL") +
                                typed("INSTALL") + typed("ROADGRIP") + std::vector<std::string>{keys::enter});
    ASSERT_EQ(field(h.bytes("VAN.TIR"), 29, 16), padded("ROADGRIP", 16));
    // F2, record 1, End past date, odometer, wheel and action to the brand.
    CardRun change(run_ttires, std::vector<std::string>{keys::f2} + typed("0001") +
                                   std::vector<std::string>{keys::end, keys::end, keys::end, keys::end} +
                                   typed("TRAILMASTER") + std::vector<std::string>{keys::enter});
    EXPECT_EQ(change.result.outcome, ProgramRun::script_ended) << change.result.error;
    std::string book = h.bytes("VAN.TIR");
    EXPECT_EQ(field(book, 29, 16), padded("TRAILMASTER", 16));
    EXPECT_EQ(field(book, 4, 8), "03-15-26");  // what was not retyped stays
    EXPECT_EQ(field(book, 22, 7), "INSTALL");
    EXPECT_EQ(change.trimmed_row(5), "   1 03-15-26  45000 ALL INSTALL TRAILMASTER");

    CardRun keep(run_ttires, std::vector<std::string>{keys::f3} + typed("0001") + std::vector<std::string>{keys::esc});
    EXPECT_EQ(h.bytes("VAN.TIR")[0], ' ');
    CardRun gone(run_ttires, std::vector<std::string>{keys::f3} + typed("0001") + std::vector<std::string>{keys::enter});
    EXPECT_EQ(h.bytes("VAN.TIR")[0], 'D');
    // A deleted record keeps its row, with a star where its number stood.
    EXPECT_EQ(gone.trimmed_row(5), "   *");
    // The next record follows the deleted one.
    CardRun again(run_ttires, std::vector<std::string>{keys::f1} + typed("041526") + typed("046000") + typed("LF") +
                                  std::vector<std::string>{keys::tab} + typed("REPAIR") +
                                  std::vector<std::string>{keys::tab} + typed("PATCH") +
                                  std::vector<std::string>{keys::enter});
    // The deleted record's place is not used again: the new one is appended as record 2, giving 2
    // x 256 = 512 bytes.
    EXPECT_EQ(h.bytes("VAN.TIR").size(), 512u);
    EXPECT_EQ(again.trimmed_row(6), "   2 04-15-26  46000 LF  REPAIR  PATCH");
}

}  // namespace
