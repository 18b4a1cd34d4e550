// The log browser kit on its own: the key classifier, the one paging rule of PgUp, PgDn,
// Home and End (ten-row pages and the one-record page of a card book), and a page's slots.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "program/log_browser.h"
#include "screen/console.h"
#include "screen/keys.h"
#include "screen/scripted_terminal.h"
#include "test_support.h"

namespace {

// Each table row is checked both ways, so a code that classifies correctly but is not what
// key_code gives back for that key still fails.
TEST(KeyClassifier, EveryNamedKeyCodeReadsAsItsKeyAndBack) {
    const struct {
        std::string code;
        Key key;
    } cases[] = {
        {keys::f1, Key::f1},           {keys::f2, Key::f2},           {keys::f3, Key::f3},
        {keys::f4, Key::f4},           {keys::f5, Key::f5},           {keys::f6, Key::f6},
        {keys::f7, Key::f7},           {keys::f8, Key::f8},           {keys::f9, Key::f9},
        {keys::f10, Key::f10},         {keys::shift_f1, Key::shift_f1}, {keys::shift_f2, Key::shift_f2},
        {keys::shift_f3, Key::shift_f3}, {keys::shift_f4, Key::shift_f4}, {keys::shift_f5, Key::shift_f5},
        {keys::shift_f6, Key::shift_f6}, {keys::shift_f7, Key::shift_f7}, {keys::shift_f8, Key::shift_f8},
        {keys::shift_f9, Key::shift_f9}, {keys::shift_f10, Key::shift_f10}, {keys::home, Key::home},
        {keys::end, Key::end},         {keys::up, Key::up},           {keys::down, Key::down},
        {keys::page_up, Key::page_up}, {keys::page_down, Key::page_down}, {keys::left, Key::left},
        {keys::right, Key::right},     {keys::insert, Key::insert},   {keys::del, Key::del},
        {keys::enter, Key::enter},     {keys::esc, Key::esc},         {keys::backspace, Key::backspace},
        {keys::tab, Key::tab},
    };
    for (const auto& c : cases) {
        // The keys can be unprintable, so a failure shows the last byte of the code as a number.
        // The cast through unsigned char keeps bytes above 127 from printing as negative, and
        // back() needs every code in the table to be non-empty.
        EXPECT_EQ(classify_key(c.code), c.key) << int(static_cast<unsigned char>(c.code.back()));
        EXPECT_EQ(key_code(c.key), c.code) << int(static_cast<unsigned char>(c.code.back()));
    }
}

TEST(KeyClassifier, CharactersUnknownScansAndNoKey) {
    EXPECT_EQ(classify_key("a"), Key::character);
    EXPECT_EQ(classify_key(" "), Key::character);
    EXPECT_EQ(classify_key("\x03"), Key::character);  // Ctrl+C is an ordinary key
    EXPECT_EQ(classify_key(";"), Key::character);     // the scan character alone is no F1
    // The length is passed because the code starts with a NUL byte. Built from the bare literal,
    // the string would stop there and be empty, which is the Key::none case below.
    EXPECT_EQ(classify_key(std::string("\0\x01", 2)), Key::other_extended);
    EXPECT_EQ(classify_key(""), Key::none);
    // Key::character stands for many different characters, so it has no single code to return and
    // the result is empty.
    EXPECT_EQ(key_code(Key::character), "");
    EXPECT_TRUE(is_paging_key(Key::page_up));
    EXPECT_TRUE(is_paging_key(Key::end));
    EXPECT_FALSE(is_paging_key(Key::up));
    EXPECT_FALSE(is_paging_key(Key::f1));
}

// One row of the paging table. The slot count comes last and has a default, so only the card cases
// need to spell it out.
struct PagingCase {
    const char* name;
    Key key;
    long records, base, first, last;
    // Empty means that the key loads nothing and the page stays as it is.
    std::optional<long> bottom;
    int slots = page_slots;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// PagingCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const PagingCase& c, std::ostream* out) { *out << c.name; }

class Paging : public testing::TestWithParam<PagingCase> {};

// The result is the last record of the new page, not the first. With 25 records, PgUp from rows 6
// to 15 gives 10 and not 5, because a page ending at 5 would be only half full. PgDn from rows 11
// to 20 gives 25 and not 30, so the last page overlaps the one before it.
TEST_P(Paging, GivesTheBottomOfThePageToLoad) {
    const PagingCase& c = GetParam();
    EXPECT_EQ(paging_bottom(c.key, c.records, c.base, c.first, c.last, c.slots), c.bottom);
}

// records, base (the record before the top row), first and last row -> the page's bottom.
INSTANTIATE_TEST_SUITE_P(
    LogBrowser, Paging,
    testing::Values(PagingCase{"PgUpAtTheTopDoesNothing", Key::page_up, 25, 0, 1, 10, std::nullopt},
                    PagingCase{"PgUpFromTheLastPage", Key::page_up, 25, 15, 16, 25, 15},
                    PagingCase{"PgUpNearTheTopGoesToTheFirstFullPage", Key::page_up, 25, 5, 6, 15, 10},
                    PagingCase{"PgUpFromElevenRecords", Key::page_up, 11, 1, 2, 11, 10},
                    PagingCase{"PgDnFromTheFirstPage", Key::page_down, 25, 0, 1, 10, 20},
                    PagingCase{"PgDnStopsAtTheEnd", Key::page_down, 25, 10, 11, 20, 25},
                    PagingCase{"PgDnAtTheEndDoesNothing", Key::page_down, 25, 15, 16, 25, std::nullopt},
                    PagingCase{"PgDnOnOnePageDoesNothing", Key::page_down, 10, 0, 1, 10, std::nullopt},
                    PagingCase{"HomeFromTheLastPage", Key::home, 25, 15, 16, 25, 10},
                    PagingCase{"HomeAtTheTopDoesNothing", Key::home, 25, 0, 1, 10, std::nullopt},
                    PagingCase{"EndFromTheFirstPage", Key::end, 25, 0, 1, 10, 25},
                    PagingCase{"EndOnOnePageDoesNothing", Key::end, 10, 0, 1, 10, std::nullopt},
                    PagingCase{"EndAtTheEndDoesNothing", Key::end, 25, 15, 16, 25, std::nullopt},
                    PagingCase{"OtherKeysDoNothing", Key::up, 25, 15, 16, 25, std::nullopt},
                    PagingCase{"ACardGoesBackOneRecord", Key::page_up, 5, 3, 4, 4, 3, 1},
                    PagingCase{"ACardGoesOnOneRecord", Key::page_down, 5, 3, 4, 4, 5, 1},
                    PagingCase{"ACardHomeIsTheFirstRecord", Key::home, 5, 3, 4, 4, 1, 1},
                    PagingCase{"TheLastCardGoesNoFurther", Key::page_down, 5, 4, 5, 5, std::nullopt, 1}),
    [](const testing::TestParamInfo<PagingCase>& info) { return std::string(info.param.name); });

// The base is the bottom less the rows, so it is 0 until the records outgrow one page: bottom 11
// gives 10 rows and base 1, which puts records 2 to 11 on the page.
TEST(LogBrowserPage, SpansOfPagesEndingAtARecord) {
    struct Span {
        long bottom, rows, base;
    } spans[] = {{1, 1, 0}, {9, 9, 0}, {10, 10, 0}, {11, 10, 1}, {25, 10, 15}};
    for (const Span& s : spans) {
        EXPECT_EQ(page_span(s.bottom).rows, s.rows) << s.bottom;
        EXPECT_EQ(page_span(s.bottom).base, s.base) << s.bottom;
    }
    EXPECT_EQ(page_span(7, 1).rows, 1);
    EXPECT_EQ(page_span(7, 1).base, 6);
}

// Records count from 1 here, so the default position 0 cannot be mistaken for a loaded row.
struct Row {
    long position = 0;
};

TEST(LogBrowserPage, LoadsFromTheBottomUpAndDrawsTheFilledSlotsFromTheTop) {
    LogPage<Row> page;
    std::vector<long> read, drawn;
    auto read_row = [&](long position) {
        read.push_back(position);
        return Row{position};
    };
    // The draw callback gets a slot index, not a row, and looks the row up in the page, so a slot
    // must be filled before it is drawn. The two vectors record the order of the calls as well as
    // their arguments.
    page.load(25, read_row, [&](int k) { drawn.push_back(page.slots[k].position); });
    EXPECT_EQ(read, (std::vector<long>{25, 24, 23, 22, 21, 20, 19, 18, 17, 16}));
    EXPECT_EQ(drawn, (std::vector<long>{16, 17, 18, 19, 20, 21, 22, 23, 24, 25}));
    EXPECT_EQ(page.base, 15);
    EXPECT_EQ(page.first(), 16);
    EXPECT_EQ(page.last(), 25);
    // Slots count from 1: record 16 is in slot 1, so 18 is in slot 3. Record 15 lies just above
    // the page and gives 0, the answer for a record that is not on it.
    EXPECT_EQ(page.slot_of(18), 3);
    EXPECT_EQ(page.slot_of(15), 0);

    // A short page empties the slots below it.
    read.clear();
    drawn.clear();
    // The same page object is loaded again on purpose, since its lower slots still hold records
    // from the first load. The last slot must then read 0, while bottom() still finds record 3.
    page.load(3, read_row, [&](int k) { drawn.push_back(page.slots[k].position); });
    EXPECT_EQ(drawn, (std::vector<long>{1, 2, 3}));
    EXPECT_EQ(page.last(), 0);
    EXPECT_EQ(page.bottom(), 3);
    // Position 0 is also what an empty slot holds, so the search must not take one of those for a
    // match.
    EXPECT_EQ(page.slot_of(0), 0);
}

TEST(LogBrowserPage, ACardPageHoldsOneRecordAndPagesByOne) {
    LogPage<Row> card(1);
    // The record count is set by hand before paging, because paging_bottom needs it to know where
    // the log ends.
    card.records = 5;
    std::vector<long> drawn;
    auto read_row = [](long position) { return Row{position}; };
    auto draw = [&](int k) { drawn.push_back(card.slots[k].position); };
    card.load(5, read_row, draw);
    EXPECT_EQ(drawn, (std::vector<long>{5}));
    EXPECT_EQ(card.base, 4);
    auto back = paging_bottom(Key::page_up, card.records, card.base, card.first(), card.last(), card.size());
    // This has to be an ASSERT, since the next step dereferences the result and must not run when
    // it is empty.
    ASSERT_TRUE(back.has_value());
    card.load(*back, read_row, draw);
    // The vector was not cleared, so the 5 of the first load stays in front of the 4.
    EXPECT_EQ(drawn, (std::vector<long>{5, 4}));
    EXPECT_EQ(card.first(), 4);
}

TEST(ExpectRows, ComparesRowsWithoutTrailingBlanksAndNamesTheRowThatDiffers) {
    ScriptedTerminal terminal;
    Console con{terminal};
    con.write_at(2, 3, 7, "AB");
    con.write_at(3, 1, 7, "C");
    // The raw string opens with a line break that does not count as a row, so its first text line
    // is row 2. The empty line after C stands for the blank row 4.
    expect_rows(con, 2, 4, R"(
  AB
C
)");
    // The C is expected one column too far right. The macro passes only if exactly one non-fatal
    // failure is raised and its message contains the given text.
    EXPECT_NONFATAL_FAILURE(expect_rows(con, 2, 3, R"(
  AB
 C)"),
                            "* row 3");
    // Two rows are compared with a single line of text. Row 2 matches, and row 3 has to be
    // reported as having no line to compare with, not accepted.
    EXPECT_NONFATAL_FAILURE(expect_rows(con, 2, 3, "  AB"), "(no line)");
}

}  // namespace
