/*
 * Compares a range of console rows with a block of expected text, ignoring blanks at the end of
 * lines, and on a difference reports every row of both with the unequal ones starred.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "test_support.h"

namespace {

std::string without_trailing_blanks(std::string text) {
    // For a text of blanks only, find_last_not_of gives npos, and npos + 1 wraps to 0, so
    // everything is erased.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

std::vector<std::string> lines_of(std::string_view text) {
    // Lets a raw string start on the line below its opening quote. A newline at the end is not
    // dropped and counts as one more, empty line.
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

}  // namespace

void expect_rows(const Console& console, int first, int last, std::string_view expected) {
    std::vector<std::string> want = lines_of(expected);
    std::vector<std::string> shown;
    for (int row = first; row <= last; ++row) shown.push_back(without_trailing_blanks(row_text(console, row)));
    if (want == shown) return;
    std::ostringstream report;
    report << "rows " << first << "-" << last << " differ\n";
    for (size_t i = 0; i < std::max(want.size(), shown.size()); ++i) {
        const std::string w = i < want.size() ? want[i] : "(no line)";
        const std::string g = i < shown.size() ? shown[i] : "(no row)";
        report << (w == g ? "   " : " * ") << "row " << first + static_cast<int>(i) << "\n     expected |" << w
               << "|\n     shown    |" << g << "|\n";
    }
    ADD_FAILURE() << report.str();
}
