/*
 * Compares rows of a screen with a picture given as multi-line text, ignoring trailing blanks on
 * both sides, and reports a mismatch as a non-fatal test failure. The caller of expect_rows names
 * the last row, so a picture with too many or too few lines fails. The expect_screen overloads
 * take the row count from the picture itself.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "test_support.h"

namespace {

std::string without_trailing_blanks(std::string text) {
    // For an all-blank text the search gives npos, and adding 1 wraps to 0, so everything is
    // erased.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

std::vector<std::string> lines_of(std::string_view text) {
    // Lets a raw string start its picture on the line below the opening quote; only one line end
    // is dropped, so a second one means a blank first row.
    if (!text.empty() && text.front() == '\n') text.remove_prefix(1);
    std::vector<std::string> lines;
    while (true) {
        size_t end = text.find('\n');
        lines.push_back(without_trailing_blanks(std::string(text.substr(0, end))));
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

// Rows first..last against the lines wanted, both pictures row by row on a mismatch.
void expect_screen_lines(const Screen& screen, int first, int last, const std::vector<std::string>& want) {
    std::vector<std::string> shown;
    for (int row = first; row <= last; ++row) shown.push_back(without_trailing_blanks(screen_row_text(screen, row)));
    if (want == shown) return;
    std::ostringstream report;
    report << "rows " << first << "-" << last << " differ\n";
    // Runs to the longer list, so surplus lines or rows also appear in the report.
    for (size_t i = 0; i < std::max(want.size(), shown.size()); ++i) {
        const std::string w = i < want.size() ? want[i] : "(no line)";
        const std::string g = i < shown.size() ? shown[i] : "(no row)";
        report << (w == g ? "   " : " * ") << "row " << first + static_cast<int>(i) << "\n     expected |" << w
               << "|\n     shown    |" << g << "|\n";
    }
    ADD_FAILURE() << report.str();
}

}  // namespace

void expect_rows(const Console& console, int first, int last, std::string_view expected) {
    expect_screen_lines(console.screen, first, last, lines_of(expected));
}

void expect_screen(const Screen& screen, int first_row, std::string_view picture) {
    std::vector<std::string> want = lines_of(picture);
    // A closing line end adds no row: "A\nB\n" from row 5 checks rows 5 and 6. A lone "\n" still
    // checks one blank row.
    if (want.size() > 1 && want.back().empty() && !picture.empty() && picture.back() == '\n') want.pop_back();
    expect_screen_lines(screen, first_row, first_row + static_cast<int>(want.size()) - 1, want);
}

void expect_screen(const Console& console, int first_row, std::string_view picture) {
    expect_screen(console.screen, first_row, picture);
}
