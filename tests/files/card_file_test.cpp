// The four card books on the bytes of their files: where every field lies, the placeholder
// the vehicle manager writes and its replacement by the first card, deleted cards, an
// empty book and a missing one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/errors.h"
#include "crash_kills.h"
#include "files/card_file.h"
#include "files/journal.h"
#include "files/record_file.h"
#include "test_support.h"

namespace {

// One field as docs/record-cards.md lists it, with a value to store in it.
struct Placed {
    // Counted from 0 at the start of the record. Byte 0 is the status and bytes 1 to 3 the number,
    // which is why the first field of every book lies at 4.
    int offset;
    int width;
    // May be shorter than the width; padded() fills it with spaces wherever stored bytes are
    // expected.
    std::string value;
};

// The order of the fields matters: they are matched by index with the layout's fields and with the
// values of a Card, so a field added to a layout needs its entry at the same place here.
struct BookCase {
    const CardLayout& (*layout)();
    std::string extension;
    int record_length;
    std::vector<Placed> fields;
};

// Eight lines of 60 bytes take 480, so notes that start at 292 end before 772.
std::vector<Placed> notes_from(int offset) {
    std::vector<Placed> out;
    for (int i = 0; i < 8; ++i)
        out.push_back({offset + 60 * i, 60, "NOTE LINE " + std::to_string(i + 1) + " SAYS SOMETHING"});
    return out;
}

// The head is taken by value because it is extended and returned; its entries stay in front of the
// tail, which keeps the fields in layout order.
std::vector<Placed> with(std::vector<Placed> head, const std::vector<Placed>& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

// One line is 20 + 12 + 6 + 8 = 46 bytes. Ten of them from 126 fill 460 bytes and end at 586,
// exactly where the insurance notes begin.
std::vector<Placed> coverage_lines_from(int offset) {
    std::vector<Placed> out;
    for (int k = 0; k < 10; ++k) {
        int at = offset + 46 * k;
        out.push_back({at, 20, "COVERAGE " + std::to_string(k + 1)});
        out.push_back({at + 20, 12, "100/300"});
        out.push_back({at + 32, 6, "00500"});
        out.push_back({at + 38, 8, "0123.4" + std::to_string(k)});
    }
    return out;
}

// Some tests pick a book by its index (0 identification, 1 insurance, 3 tires), so a new book
// belongs at the end of the list.
const std::vector<BookCase>& book_cases() {
    static const std::vector<BookCase> cases = {
        {identification_layout, ".IDR", 1280,
         with({{4, 5, "1986"},
               {9, 16, "TARNWICK"},
               {25, 16, "ROADMASTER"},
               {41, 12, "VAN"},
               {53, 12, "RED"},
               {65, 17, "1FTRE14W8XKA12345"},
               {82, 10, "ABC 123"},
               {92, 4, "ON"},
               {96, 20, "T-7788"},
               {116, 20, "R-5566"},
               {136, 8, "06-30-27"},
               {144, 8, "05-01-86"},
               {152, 10, "012500.00"},
               {162, 30, "CORNER MOTORS"},
               {192, 7, "000012"},
               {199, 20, "2.3 L FOUR"},
               {219, 20, "FIVE SPEED MANUAL"},
               {239, 16, "P195/75R14"},
               {255, 12, "10W-30"},
               {267, 5, "04.5"},
               {272, 10, "K1234"},
               {282, 10, "P-RED-7"}},
              notes_from(292))},
        {insurance_layout, ".INS", 1408,
         with(with({{4, 30, "ACME MUTUAL"},
                    {34, 30, "J. SMALL"},
                    {64, 14, "555-0100"},
                    {78, 20, "POL-445566"},
                    {98, 8, "01-01-26"},
                    {106, 8, "12-31-26"},
                    {114, 9, "01200.00"},
                    {123, 3, "12"}},
                   coverage_lines_from(126)),
              notes_from(586))},
        {loan_layout, ".LON", 1408,
         with({{4, 1, "L"},
               {5, 30, "FIRST BANK"},
               {35, 14, "555-0199"},
               {49, 20, "ACCT-0042"},
               {69, 10, "010000.00"},
               {79, 10, "002000.00"},
               {89, 7, "06.000"},
               {96, 4, "012"},
               {100, 8, "02-01-26"},
               {108, 9, "00860.66"},
               {117, 10, "000000.00"},
               {127, 7, "012000"},
               {134, 5, "0.25"}},
              notes_from(139))},
        {tire_layout, ".TIR", 256,
         {{4, 8, "03-15-26"},
          {12, 7, "045000"},
          {19, 3, "ALL"},
          {22, 7, "INSTALL"},
          {29, 16, "ROADGRIP"},
          {45, 16, "ALL SEASON 2"},
          {61, 16, "P195/75R14"},
          {77, 13, "DOT4B2C3D4E26"},
          {90, 3, "10"},
          {93, 4, "035"},
          {97, 8, "0420.00"},
          {105, 1, "A"},
          {106, 40, "BALANCED AND ALIGNED"}}},
    };
    return cases;
}

// Cuts a long text to the width and fills a short one with spaces: "ON" in a width of 4 becomes
// "ON" and two spaces.
std::string padded(const std::string& text, int width) {
    std::string out = text.substr(0, static_cast<size_t>(width));
    out.resize(static_cast<size_t>(width), ' ');
    return out;
}

// Low byte first, then the high byte, then a space: 1 gives 01 00 20 in hex, and 258 would give 02
// 01 20.
std::string number_bytes(int n) {
    return std::string{static_cast<char>(n & 0xFF), static_cast<char>((n >> 8) & 0xFF), ' '};
}

// Record 1 of a new book as the vehicle manager writes it.
std::string placeholder(int length) {
    // Everything past the first four bytes stays zero. The status '1' sets this record apart from
    // a live card, which has a space there, and from a deleted one, which has 'D'.
    std::string r(static_cast<size_t>(length), '\0');
    r[0] = '1';
    r.replace(1, 3, number_bytes(1));
    return r;
}

// Built from the offsets listed above rather than from the layout, so a wrong offset in the layout
// shows up as different bytes. Bytes that no field covers stay zero.
std::string expected_record(const BookCase& book, int number, char status = ' ') {
    std::string r(static_cast<size_t>(book.record_length), '\0');
    r[0] = status;
    r.replace(1, 3, number_bytes(number));
    for (const Placed& p : book.fields) r.replace(static_cast<size_t>(p.offset), static_cast<size_t>(p.width), padded(p.value, p.width));
    return r;
}

// The values go in unpadded, which leaves the filling to the full width to write_card.
Card card_of(const BookCase& book) {
    Card card;
    for (const Placed& p : book.fields) card.values.push_back(p.value);
    return card;
}

std::string name_of(const BookCase& book) { return "VAN" + book.extension; }

// The fixture is made anew for each test, so no book is carried from one test to the next. Within
// a test the loops over the books don't collide, since every book has its own extension.
struct CardFileTest : ::testing::Test {
    TempHome home;

    std::string path_of(const BookCase& book) { return home.file(name_of(book)); }
    // A failed ASSERT leaves this helper but not the test that called it, so the test would run on
    // with a file that is not open. The name is given with its padding, "VAN     ", and must still
    // lead to the file VAN plus extension.
    void open_book(RecordFile& file, const BookCase& book) {
        ASSERT_EQ(open_card_book(file, card_book_name('C', "VAN     ", book.layout()), book.layout()),
                  CardBookOpen::opened);
    }
};

TEST_F(CardFileTest, EveryFieldLiesAtItsDocumentedOffsetAndWidth) {
    for (const BookCase& book : book_cases()) {
        SCOPED_TRACE(book.extension);
        const CardLayout& layout = book.layout();
        EXPECT_EQ(layout.extension, book.extension);
        EXPECT_EQ(layout.record_length, book.record_length);
        // Has to be an ASSERT: the loop below indexes both lists, and lists of different length
        // would be read past their end.
        ASSERT_EQ(layout.fields.size(), book.fields.size());
        for (size_t i = 0; i < book.fields.size(); ++i) {
            SCOPED_TRACE(std::string(layout.fields[i].name));
            EXPECT_EQ(layout.fields[i].at.offset, book.fields[i].offset);
            EXPECT_EQ(layout.fields[i].at.width, book.fields[i].width);
        }
    }
}

TEST_F(CardFileTest, FirstCardReplacesThePlaceholderAndTheSecondFollowsIt) {
    for (const BookCase& book : book_cases()) {
        SCOPED_TRACE(book.extension);
        write_bytes(path_of(book), placeholder(book.record_length));
        RecordFile file;
        open_book(file, book);
        // The placeholder counts as a record but not as a live card, so the count is 1 while the
        // list of positions is empty.
        EXPECT_EQ(card_record_count(file), 1);
        EXPECT_TRUE(live_card_positions(file).empty());
        Card first = read_card(file, book.layout(), 1);
        EXPECT_TRUE(first.placeholder());
        EXPECT_EQ(first.number, 1);

        // The number is worked out from what the file holds now: 1 while the placeholder is the
        // sole record, and 2 once a card has taken its place.
        ASSERT_EQ(new_card_number(file), 1);
        write_card(file, book.layout(), 1, card_of(book));
        // Read while the book is still open, so the card must have reached the file by the time
        // write_card returns. The comparison covers the whole file, which also shows that no
        // placeholder is left behind or pushed along.
        EXPECT_EQ(read_bytes(path_of(book)), expected_record(book, 1));

        ASSERT_EQ(new_card_number(file), 2);
        write_card(file, book.layout(), 2, card_of(book));
        close_file(file);
        EXPECT_EQ(read_bytes(path_of(book)), expected_record(book, 1) + expected_record(book, 2));
    }
}

// A card is several sectors: killed at any write while a card is added or changed (a torn
// write leaving half the card), the book the next program finds is the old one or the new
// one, never half a card, nor a book a part-card longer.
TEST_F(CardFileTest, AKilledCardWriteLeavesTheOldBookOrTheNew) {
    for (const BookCase& book : book_cases()) {
        // The book starts with one card, so writing card 1 changes a card in place and writing
        // card 2 makes the file a record longer.
        for (long n : {1L, 2L}) {
            SCOPED_TRACE(std::string(book.extension) + " card " + std::to_string(n));
            const std::string before = expected_record(book, 1);
            Card changed = card_of(book);
            // Without a changed field, writing card 1 would leave the same bytes, and old and new
            // could not be told apart.
            changed.values[0] = "CHANGED";
            std::string after_bytes;
            int olds = 0;
            // Round k dies at the k-th write. The loop ends with the first round that completes,
            // which means that k has gone past the last write and every earlier one has been a
            // place to die.
            for (int k = 1;; ++k) {
                ASSERT_LT(k, 100) << "the write never completed";
                write_bytes(path_of(book), before);
                crash_kills::Ended ended = crash_kills::run_killed_at(k, crash_kills::Death::torn_write, [&] {
                    RecordFile file;
                    open_book(file, book);
                    write_card(file, book.layout(), n, changed);
                    close_file(file);
                });
                ASSERT_NE(ended, crash_kills::Ended::failed) << "k = " << k;
                // Recovery comes before the reading, as it would for the next program: what the
                // killed write left half done is settled here, and the book is judged after that.
                recover_journal(home.path());
                std::string now = read_bytes(path_of(book));
                if (ended == crash_kills::Ended::completed) {
                    EXPECT_NE(now, before);
                    break;
                }
                // The kill came too early for the change to last. These rounds are counted so that
                // the test can't pass without having seen one.
                if (now == before) {
                    ++olds;
                    continue;
                }
                // The first book that is not the old one calls for a reference. It is made by the
                // same write run to its end on the same old book, then kept for the later rounds
                // of this card.
                if (after_bytes.empty()) {
                    write_bytes(path_of(book), before);
                    RecordFile file;
                    open_book(file, book);
                    write_card(file, book.layout(), n, changed);
                    close_file(file);
                    after_bytes = read_bytes(path_of(book));
                    recover_journal(home.path());
                }
                EXPECT_EQ(now, after_bytes) << "k = " << k;
            }
            EXPECT_GT(olds, 0);
        }
    }
}

TEST_F(CardFileTest, ReadingGivesBackEveryFieldAsStored) {
    for (const BookCase& book : book_cases()) {
        SCOPED_TRACE(book.extension);
        write_bytes(path_of(book), expected_record(book, 1) + expected_record(book, 2, 'D'));
        RecordFile file;
        open_book(file, book);
        Card card = read_card(file, book.layout(), 1);
        EXPECT_TRUE(card.live());
        EXPECT_EQ(card.number, 1);
        // Values come back at full width with their spaces: the lender "FIRST BANK" is read as 30
        // characters. Trimming is left to text_at.
        ASSERT_EQ(card.values.size(), book.fields.size());
        for (size_t i = 0; i < book.fields.size(); ++i)
            EXPECT_EQ(card.values[i], padded(book.fields[i].value, book.fields[i].width));
        EXPECT_TRUE(read_card(file, book.layout(), 2).deleted());
        // Positions are record numbers from 1, and the second card is left out because its status
        // is 'D'.
        EXPECT_EQ(live_card_positions(file), std::vector<long>{1});
    }
}

TEST_F(CardFileTest, DeletingKeepsThePlaceAndEveryOtherByte) {
    const BookCase& book = book_cases()[1];
    std::string marked = expected_record(book, 2);
    // The insurance notes end at 586 + 480 = 1066 and the record at 1408, so 1300 lies in the
    // uncovered rest.
    marked[1300] = 'X';  // a byte no field covers
    write_bytes(path_of(book), expected_record(book, 1) + marked + expected_record(book, 3));
    RecordFile file;
    open_book(file, book);
    mark_card_deleted(file, 2);
    close_file(file);
    // Byte 0 is the one byte that may differ. The fields of a deleted card stay readable, and the
    // cards after it keep their numbers.
    std::string after = marked;
    after[0] = 'D';
    EXPECT_EQ(read_bytes(path_of(book)), expected_record(book, 1) + after + expected_record(book, 3));

    RecordFile again;
    open_book(again, book);
    EXPECT_EQ(live_card_positions(again), (std::vector<long>{1, 3}));
    // A deleted last card does not bring the placeholder back: the next card follows it.
    EXPECT_EQ(new_card_number(again), 4);
}

TEST_F(CardFileTest, ChangingACardKeepsTheBytesNoFieldCoversAndCutsLongTexts) {
    const BookCase& book = book_cases()[3];
    std::string stored = expected_record(book, 1);
    // The last tire field ends at 106 + 40 = 146 of 256 bytes. Byte 200 is in no value of the
    // Card, so write_card can't get it from there and has to leave it as stored.
    stored[200] = 'Q';
    write_bytes(path_of(book), stored);
    RecordFile file;
    open_book(file, book);
    Card card = read_card(file, book.layout(), 1);
    card.values[tire::brand] = "A BRAND NAME FAR LONGER THAN SIXTEEN";
    // An emptied field is stored as 40 spaces, not as zero bytes and not as the old text.
    card.values[tire::notes] = "";
    write_card(file, book.layout(), 1, card);
    close_file(file);
    std::string expected = stored;
    // The sixteen characters that fit end just after "FAR". The cut must not run into the next
    // field at 45.
    expected.replace(29, 16, "A BRAND NAME FAR");
    expected.replace(106, 40, std::string(40, ' '));
    EXPECT_EQ(read_bytes(path_of(book)), expected);
}

TEST_F(CardFileTest, ADeletedOnlyCardIsNotAPlaceholder) {
    const BookCase& book = book_cases()[0];
    write_bytes(path_of(book), expected_record(book, 1, 'D'));
    RecordFile file;
    open_book(file, book);
    // A deleted card keeps its number: 1 is handed out again for a placeholder, but not for a card
    // with status 'D', even when it is the sole record.
    EXPECT_EQ(new_card_number(file), 2);
}

TEST_F(CardFileTest, AMissingBookIsReportedAndNotCreated) {
    for (const BookCase& book : book_cases()) {
        SCOPED_TRACE(book.extension);
        RecordFile file;
        EXPECT_EQ(open_card_book(file, card_book_name('C', "VAN", book.layout()), book.layout()),
                  CardBookOpen::missing);
        EXPECT_FALSE(file.is_open());
        EXPECT_FALSE(file_exists(path_of(book)));
    }
}

TEST_F(CardFileTest, ABookShorterThanOneRecordIsEmptyAndLeftAsItIs) {
    for (const BookCase& book : book_cases()) {
        SCOPED_TRACE(book.extension);
        // A book cut short in the middle of its first record (128 bytes of a larger one).
        std::string part = placeholder(book.record_length).substr(0, 128);
        if (book.record_length == 128) part.clear();
        write_bytes(path_of(book), part);
        RecordFile file;
        // An existing file without one whole record is told apart from a missing one, and in both
        // cases the RecordFile is left closed, so a caller must look at the result before reading
        // cards.
        EXPECT_EQ(open_card_book(file, card_book_name('C', "VAN", book.layout()), book.layout()),
                  CardBookOpen::empty);
        EXPECT_FALSE(file.is_open());
        EXPECT_EQ(read_bytes(path_of(book)), part);
    }
}

TEST_F(CardFileTest, ANameThatIsNoVehicleNameIsRefused) {
    // The refusal comes while the name is being made, so no file is opened or created for it.
    EXPECT_THROW(card_book_name('C', "../ETC", tire_layout()), TmlError);
}

TEST_F(CardFileTest, NumbersReadInTheTypedAndTheConvertedShape) {
    Card card = blank_card(loan_layout());
    // The amount has leading zeros and a trailing space, the down payment a leading space, and the
    // term is all zero bytes, which reads as 0 rather than as an error.
    card.values[loan::amount] = "010000.50 ";
    card.values[loan::down_payment] = " 2000.5";
    card.values[loan::term] = std::string(4, '\0');
    EXPECT_DOUBLE_EQ(card.number_at(loan::amount), 10000.5);
    EXPECT_DOUBLE_EQ(card.number_at(loan::down_payment), 2000.5);
    EXPECT_DOUBLE_EQ(card.number_at(loan::term), 0);
    // The length is given because a string made from the literal alone would end at the zero byte.
    // text_at shows that byte as a space and drops the two spaces at the end.
    card.values[loan::lender] = std::string("FIRST\0BANK  ", 12);
    EXPECT_EQ(card.text_at(loan::lender), "FIRST BANK");
}

struct DateCase {
    std::string text;
    // Year, month and day as one number, so that keys sort by date; 0 stands for a text that is no
    // date.
    long key;
};

TEST(CardDates, TwoDigitYearsThroughTheCenturyWindow) {
    // The window runs from 1980 to 2079: 79 becomes 2079 and 80 becomes 1980. February 29 is taken
    // in any year, as in 2025, but the 30th is refused. "1-2-2026" has the right eight characters
    // in the wrong places.
    const DateCase cases[] = {
        {"12-31-99", 19991231}, {"01-01-00", 20000101}, {"06-15-79", 20790615}, {"06-15-80", 19800615},
        {"02-29-25", 20250229}, {"02-30-24", 0},        {"04-31-26", 0},        {"13-01-26", 0},
        {"        ", 0},        {std::string(8, '\0'), 0}, {"1-2-2026", 0},
    };
    for (const DateCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(card_date_key(c.text), c.key);
    }
}

TEST(CardDates, MonthsLaterAndDaysBetween) {
    // The 31st has no counterpart in February, so the day drops to the month's last: one month on
    // is 02-28-26, and 25 months on is 02-29-28, a leap year.
    Date jan31{2026, 1, 31};
    EXPECT_EQ(date_text(add_months(jan31, 1)), "02-28-26");
    EXPECT_EQ(date_text(add_months(jan31, 25)), "02-29-28");
    EXPECT_EQ(date_text(add_months({1999, 12, 15}, 1)), "01-15-00");
    EXPECT_EQ(date_text(add_months({2000, 1, 15}, -1)), "12-15-99");
    // One day to January 1, 31 through January and 29 through February make 61, as 2000 is a leap
    // year. When the second date is the earlier one the count is negative.
    EXPECT_EQ(days_between({1999, 12, 31}, {2000, 3, 1}), 61);
    EXPECT_EQ(days_between({2026, 3, 1}, {2026, 2, 1}), -28);
}

}  // namespace
