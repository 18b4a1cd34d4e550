// The rows of tml export written in place, cell by cell, against the rows as they were made
// before: each cell a string of its own (code page 437 text trimmed, a zero field as U+2400,
// dates through the century window), guarded and quoted one by one. Every book, records of
// awkward bytes in every field, the same bytes to the last.
#include <gtest/gtest.h>

#include <random>

#include "core/dates.h"
#include "core/numbers.h"
#include "exchange/book_csv.h"
#include "exchange/csv.h"
#include "exchange/text_code.h"

namespace {

const std::string null_symbol = "\u2400";

bool only_null_symbols(const std::string& cell) {
    if (cell.empty() || cell.size() % null_symbol.size() != 0) return false;
    for (size_t i = 0; i < cell.size(); i += null_symbol.size())
        if (cell.compare(i, null_symbol.size(), null_symbol) != 0) return false;
    return true;
}

std::string text_cell(std::string_view field) {
    if (!field.empty() && field.find_first_not_of('\0') == std::string_view::npos) return null_symbol;
    while (!field.empty() && field.back() == ' ') field.remove_suffix(1);
    std::string cell = cp437_to_utf8(field);
    if (only_null_symbols(cell)) cell += ' ';
    return cell;
}

std::string date_cell(std::string_view field) {
    if (!valid_log_date(field)) return text_cell(field);
    return std::to_string(window_year(std::stoi(std::string(field.substr(6, 2))))) + "-" +
           std::string(field.substr(0, 2)) + "-" + std::string(field.substr(3, 2));
}

std::string reference_line(const TmlBook& book, std::string_view record) {
    std::string line;
    for (const TmlColumn& column : book.columns) {
        std::string_view field = record.substr(static_cast<size_t>(column.at.offset), static_cast<size_t>(column.at.width));
        std::string cell = column.kind == TmlCellKind::number ? std::to_string(bytes_to_int16(field.substr(0, 2)))
                           : column.kind == TmlCellKind::date ? date_cell(field)
                                                              : text_cell(field);
        if (&column != &book.columns.front()) line += ',';
        line += csv_field(csv_guarded(cell));
    }
    return line + "\r\n";
}

// What a field may hold: what the programs write, what a damaged or foreign record holds,
// and what a spreadsheet or the CSV itself would take for something else.
const std::vector<std::string> shapes = {
    "",           std::string(40, '\0'), std::string(40, ' '), std::string("\0\0  ", 4), std::string("a\0b", 3),
    " lead",      "trail  ",             "a,b",                "say \"hi\"",              "\"",
    "=HYPERLINK(\"x\")", "-3.5",         "-2+3",               "+",                       "@SUM",
    "'=x",        "''=x",                "'",                  "\t tab",                  "\r\n",
    "\x0D\x0A\x1A", "\xB0\xB1\xB2 lines", "\x80\x81\xFF",       "12-31-79",                "01-01-80",
    "02-29-24",   "02-29-23",            "13-01-99",           "1-1-1999",                "00-00-00",
    " 25.0476",   "001022.6",            "\x7F",               "-",                       "=",
};

std::string random_record(const TmlBook& book, std::mt19937& random) {
    std::string record(static_cast<size_t>(book.record_length), '\0');
    for (char& b : record) b = static_cast<char>(random() & 0xFF);
    for (const TmlColumn& column : book.columns) {
        const size_t width = static_cast<size_t>(column.at.width);
        std::string field;
        unsigned pick = random() % (shapes.size() + 2);
        if (pick < shapes.size()) {
            field = shapes[pick];
        } else {
            // Bytes at random, printable or any.
            for (size_t i = 0; i < width; ++i)
                field += static_cast<char>(pick == shapes.size() ? 0x20 + random() % 95 : random() & 0xFF);
        }
        field.resize(width, random() % 2 ? ' ' : field.empty() ? ' ' : field.back());
        record.replace(static_cast<size_t>(column.at.offset), width, field);
    }
    return record;
}

TEST(TmlRows, EveryBookWrittenInPlaceIsTheRowsMadeCellByCell) {
    std::mt19937 random(34);
    for (const TmlBook& book : tml_books()) {
        SCOPED_TRACE(book.kind);
        std::string expected;
        for (size_t i = 0; i < book.columns.size(); ++i)
            expected += (i ? "," : "") + csv_field(csv_guarded(book.columns[i].name));
        expected += "\r\n";
        std::string sunk;
        CsvWriter csv([&](std::string_view bytes) { sunk += bytes; });
        csv.guard_formulas();
        TmlRowWriter rows(book, csv);
        rows.header();
        std::vector<std::string> records;
        for (int n = 0; n < 3000; ++n) {
            records.push_back(random_record(book, random));
            expected += reference_line(book, records.back());
            rows.row(records.back());
        }
        csv.finish();
        ASSERT_GT(sunk.size(), 64u * 1024);
        if (sunk == expected) continue;
        // The first record whose line differs, to show.
        size_t at = 0;
        while (at < sunk.size() && at < expected.size() && sunk[at] == expected[at]) ++at;
        ADD_FAILURE() << "differs at byte " << at << ": written\n"
                      << sunk.substr(at > 80 ? at - 80 : 0, 200) << "\nexpected\n"
                      << expected.substr(at > 80 ? at - 80 : 0, 200);
    }
}

// The writer's own rows, the way other commands give them (a vector of cells), are the
// cells' fields joined, with or without the formula guard.
TEST(TmlRows, AWritersRowIsItsCellsFieldsJoined) {
    std::mt19937 random(7);
    for (bool guarded : {false, true}) {
        CsvWriter csv;
        if (guarded) csv.guard_formulas();
        std::string expected;
        for (int n = 0; n < 500; ++n) {
            std::vector<std::string> cells;
            for (unsigned k = random() % 6; k > 0; --k) cells.push_back(shapes[random() % shapes.size()]);
            std::string line;
            for (size_t i = 0; i < cells.size(); ++i)
                line += (i ? "," : "") + csv_field(guarded ? csv_guarded(cells[i]) : cells[i]);
            expected += line + "\r\n";
            csv.row(cells);
        }
        EXPECT_TRUE(csv.text() == expected) << "guarded " << guarded;
    }
}

}  // namespace
