// RFC 4180 as the import reads it and the export writes it: quotes, doubled quotes, line
// ends inside quotes, the line each row starts on, and what needs quoting.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/dates.h"
#include "exchange/csv.h"

namespace {

TEST(Csv, ReadsRowsWithTheLineTheyStartOn) {
    const struct {
        const char* text;
        std::vector<std::pair<int, std::vector<std::string>>> rows;
    } cases[] = {
        {"a,b\r\nc,d\n", {{1, {"a", "b"}}, {2, {"c", "d"}}}},
        {"a,b\nc,d", {{1, {"a", "b"}}, {2, {"c", "d"}}}},
        {"\"x\ny\",z\nw\n", {{1, {"x\ny", "z"}}, {3, {"w"}}}},
        {"\"say \"\"hi\"\"\",\"\"\n", {{1, {"say \"hi\"", ""}}}},
        {"\xEF\xBB\xBF" "Date,Cost\n", {{1, {"Date", "Cost"}}}},
        // Empty lines, blanks and bare commas (a spreadsheet's leftovers) hold no row.
        {"a\n\n   \n,,\nb\n", {{1, {"a"}}, {5, {"b"}}}},
        {"\"\"\n", {{1, {""}}}},
        {"a, b ,c\r\n", {{1, {"a", " b ", "c"}}}},
        {"1\r2\r", {{1, {"1"}}, {2, {"2"}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::string(c.text)));
        std::vector<CsvRow> rows = read_csv(c.text);
        ASSERT_EQ(rows.size(), c.rows.size());
        for (size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].line, c.rows[i].first) << "row " << i;
            EXPECT_EQ(rows[i].cells, c.rows[i].second) << "row " << i;
        }
    }
}

// The bytes of a file or a pipe come in blocks of any size, and a block may end anywhere:
// between the two quotes of a doubled quote, between CR and LF, inside the byte-order mark.
// The rows are the same whatever the blocks.
TEST(Csv, TheRowsAreTheSameWhateverBlocksTheBytesComeIn) {
    const std::string texts[] = {
        "\xEF\xBB\xBF" "Date,Cost\r\n01/02/2023,\"1,5\"\r\n",
        "\"say \"\"hi\"\"\",\"\"\"\"\n\"x\r\ny\",z\r\n\r\n,,\n   \nlast",
        "a\rb\r\rc\r\n\"\"\r",
        "\xEF\xBB" "x,y\n",
        "",
    };
    for (const std::string& text : texts) {
        const std::vector<CsvRow> whole = read_csv(text);
        for (size_t block : {1u, 2u, 3u, 5u}) {
            SCOPED_TRACE(::testing::PrintToString(text) + " in blocks of " + std::to_string(block));
            size_t at = 0;
            CsvReader reader([&](char* into, size_t size) {
                size_t n = std::min({block, size, text.size() - at});
                text.copy(into, n, at);
                at += n;
                return n;
            });
            std::vector<CsvRow> rows;
            for (CsvRow row; reader.next(row);) rows.push_back(row);
            ASSERT_EQ(rows.size(), whole.size());
            for (size_t i = 0; i < rows.size(); ++i) {
                EXPECT_EQ(rows[i].line, whole[i].line) << "row " << i;
                EXPECT_EQ(rows[i].cells, whole[i].cells) << "row " << i;
            }
        }
    }
    EXPECT_EQ(read_csv("\xEF\xBB\xBF" "Date\n").at(0).cells, std::vector<std::string>{"Date"});
    EXPECT_EQ(read_csv("\xEF\xBB" "x,y\n").at(0).cells[0], "\xEF\xBB" "x");
}

TEST(Csv, AQuotedFieldLeftOpenNamesTheLineItBeganOn) {
    try {
        read_csv("a,b\nc,\"open\nstill\n");
        FAIL() << "no error";
    } catch (const CsvError& e) {
        EXPECT_EQ(e.line, 2);
    }
}

// A row is held whole while it is read, so one without end is refused at its limit rather
// than grown to the size of the file: a quote never closed, a file without line ends.
TEST(Csv, ARowLongerThanItsLimitIsRefusedNamingItsLine) {
    const std::string endless(CsvReader::max_row_bytes + 1, 'x');
    const std::string longest(CsvReader::max_row_bytes - 1, 'x');
    const struct {
        std::string text;
        int line;  // 0: read
    } cases[] = {
        {"a,b\nc,\"" + endless, 2},
        {"a\n\n" + endless, 3},
        {"a\n" + longest + "\nb\n", 0},
    };
    for (const auto& c : cases) {
        try {
            std::vector<CsvRow> rows = read_csv(c.text);
            EXPECT_EQ(c.line, 0);
            ASSERT_EQ(rows.size(), 3u);
            EXPECT_EQ(rows[1].cells[0].size(), longest.size());
        } catch (const CsvError& e) {
            EXPECT_EQ(e.line, c.line);
            EXPECT_EQ(e.what, "a line longer than 1 MiB, which no tracker writes: is it a CSV file?");
        }
    }
}

TEST(Csv, QuotesWhatNeedsItAndReadsBackWhatItWrote) {
    const struct {
        std::string cell, field;
    } cases[] = {
        {"plain", "plain"},       {"", ""},
        {"a,b", "\"a,b\""},       {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"two\nlines", "\"two\nlines\""}, {"cr\r", "\"cr\r\""},
        {" 25", "\" 25\""},       {"trail ", "\"trail \""},
        {"\u2400", "\u2400"},
    };
    CsvWriter writer;
    std::vector<std::string> row;
    for (const auto& c : cases) {
        EXPECT_EQ(csv_field(c.cell), c.field) << c.cell;
        row.push_back(c.cell);
    }
    writer.row(row);
    writer.row(row);
    std::vector<CsvRow> back = read_csv(writer.text());
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].cells, row);
    EXPECT_EQ(back[1].cells, row);
    EXPECT_EQ(writer.text().substr(writer.text().size() - 2), "\r\n");
}

// The dates of other trackers' files as the logs' MM-DD-YY, through the century window.
TEST(CsvDates, ReadInTheOrderAskedForIsoAlways) {
    using O = DateOrder;
    const struct {
        const char* text;
        O order;
        const char* date;  // "" for refused
    } cases[] = {
        {"2023-05-04", O::mdy, "05-04-23"},   {"2023-05-04", O::dmy, "05-04-23"},
        {"2023-05-04 10:42:00", O::mdy, "05-04-23"}, {"2023-05-04T10:42:00Z", O::dmy, "05-04-23"},
        {"05/04/2023", O::mdy, "05-04-23"},   {"05/04/2023", O::dmy, "04-05-23"},
        {"25/12/1999", O::dmy, "12-25-99"},   {"25/12/1999", O::mdy, ""},
        {"2023/05/04", O::ymd, "05-04-23"},   {"5.4.23", O::dmy, "04-05-23"},
        {"1/2/80", O::mdy, "01-02-80"},       {"12/31/79", O::mdy, "12-31-79"},
        {"12/31/1979", O::mdy, ""},           {"01/01/2080", O::mdy, ""},
        {"02/30/2023", O::mdy, ""},           {"04/31/2023", O::mdy, ""},
        {"02/29/2023", O::mdy, "02-29-23"},   {"2023-13-01", O::mdy, ""},
        {"yesterday", O::mdy, ""},            {"", O::mdy, ""},
        {"05/04", O::mdy, ""},
    };
    for (const auto& c : cases) {
        std::optional<std::string> date = log_date_from_text(c.text, c.order);
        EXPECT_EQ(date.value_or(""), c.date) << c.text << " order " << static_cast<int>(c.order);
    }
    EXPECT_EQ(iso_date("12-31-79").value_or(""), "2079-12-31");
    EXPECT_EQ(iso_date("01-01-80").value_or(""), "1980-01-01");
    EXPECT_FALSE(iso_date(std::string(8, '\0')).has_value());
}

// A writer with a sink hands its text over in pieces of at least 64 KiB (the last one
// shorter) that together are exactly the text a writer without one keeps.
TEST(Csv, AWriterWithASinkHandsOverTheSameTextInPieces) {
    CsvWriter whole;
    std::string sunk;
    std::vector<size_t> pieces;
    CsvWriter sinking([&](std::string_view bytes) {
        sunk += bytes;
        pieces.push_back(bytes.size());
    });
    for (int i = 0; i < 5000; ++i) {
        std::vector<std::string> row = {std::to_string(i), "a,b", "say \"hi\"", std::string(static_cast<size_t>(i % 40), 'x')};
        whole.row(row);
        sinking.row(row);
    }
    sinking.finish();
    EXPECT_TRUE(sunk == whole.text());
    EXPECT_TRUE(sinking.text().empty());
    ASSERT_GE(pieces.size(), 3u);
    for (size_t i = 0; i + 1 < pieces.size(); ++i) EXPECT_GE(pieces[i], 64u * 1024) << i;
}

}  // namespace
