/*
 * Turns a report's options, stored texts and figures into pages for the printer, a file or the
 * screen. confirm_options derives the flags and date keys from the choices, and report_texts gives
 * the padded texts that the page headers take. The two page loops own the line counting and the
 * page breaks: a report hands them a body, whose steps write records and return the lines used
 * until done() holds, and whose totals come last. The remaining functions build single lines,
 * amounts and headings at fixed widths, so that columns stay aligned.
 */
#include "core/errors.h"
#include "core/numbers.h"
#include "reports.h"

#include <string>
#include <vector>

// Has to run again after any change to the codes or dates, because the flags and keys are derived
// here and not kept in step. A group is partial as soon as one slot lacks its own letter: paid
// "ABC EF" sets partial_paid, "ABCDEF" leaves it false.
void confirm_options(ReportOptions& options) {
    static constexpr char paid_letters[] = "ABCDEF";
    static constexpr char maint_letters[] = "GHIJKLMN";
    options.partial_paid = false;
    for (int i = 0; i < 6; ++i)
        if (options.paid[i] != paid_letters[i]) options.partial_paid = true;
    options.partial_maint = false;
    for (int i = 0; i < 8; ++i)
        if (options.maint[i] != maint_letters[i]) options.partial_maint = true;
    options.partial_travel = false;
    for (int i = 0; i < 4; ++i)
        if (options.travel[i] != "ABCD"[i]) options.partial_travel = true;
    options.from_key = date_key(options.from);
    options.to_key = date_key(options.to);
}


ReportTexts report_texts(const ControlRecord& record1, const CompanyRecord& company) {
    ReportTexts texts;
    auto fixed = [](const std::string& text, size_t width) {
        std::string shown = shown_text(text);
        // Pads a short text and cuts a long one, so every entry has its exact column width.
        shown.resize(width, ' ');
        return shown;
    };
    texts.vehicle = fixed(record1.name, 8);
    texts.company = fixed(company.name, 40);
    for (int i = 0; i < 6; ++i) texts.paid[i] = fixed(record1.paid[i], 15);
    for (int i = 0; i < 8; ++i) texts.maint[i] = fixed(record1.maint[i], 13);
    for (int i = 0; i < 4; ++i) texts.travel[i] = fixed(record1.travel[i], 10);
    return texts;
}

// line_counter is the number of lines already on the page. A counter two short of page_length
// writes two lines; one at or past it writes none.
void fill_page(TextOutput& out, int line_counter) {
    for (int line = line_counter + 1; line <= page_length; ++line) out.write_line(" ");
}

std::string fixed_width(std::string_view text, size_t width) {
    std::string shown = shown_text(text.substr(0, width));
    shown.resize(width, ' ');
    return shown;
}

void ReportLine::line_too_long() { throw TmlError("Illegal function call"); }

// Zero and negative values give blanks as wide as the picture, so the columns after it do not
// shift.
std::string positive_picture(std::string_view picture, double value) {
    if (value > 0) return format_picture(picture, value);
    return std::string(picture.size(), ' ');
}

// Here value only decides between figure and blanks; the digits come from text.
std::string positive_picture(std::string_view picture, double value, std::string_view text) {
    if (value > 0) return format_picture_of_text(picture, text);
    return std::string(picture.size(), ' ');
}

namespace {

// What a part of a page writes, kept to be written again: the same calls in the same order,
// so that the printer's fit check and line ends fall as they would.
class RecordedText : public TextOutput {
public:
    // The bytes are copied into the step, since the view may not outlive this call but the step is
    // replayed on later pages.
    void write_text(std::string_view text) override { steps_.push_back({Step::text, std::string(text), 0}); }
    void write_number(std::string_view pictured) override { steps_.push_back({Step::number, std::string(pictured), 0}); }
    void new_line() override { steps_.push_back({Step::line_end, {}, 0}); }
    void tab_to(int column) override { steps_.push_back({Step::tab, {}, column}); }
    void write_to(TextOutput& out) const {
        for (const Step& step : steps_) {
            switch (step.kind) {
            case Step::text: out.write_text(step.bytes); break;
            case Step::number: out.write_number(step.bytes); break;
            case Step::line_end: out.new_line(); break;
            case Step::tab: out.tab_to(step.column); break;
            }
        }
    }

private:
    struct Step {
        enum Kind { text, number, line_end, tab } kind;
        std::string bytes;
        int column;
    };
    std::vector<Step> steps_;
};

}  // namespace

// The header and footer are asked for once and replayed on each page, so they cannot vary from
// page to page. A body with no records still gets one header and footer before its totals. Each
// step has to bring done() nearer or return a positive count, or the loop does not end.
void print_report_pages(TextOutput& out, const PrintedShape& shape, const ReportBody& body) {
    RecordedText header, footer;
    body.header(header);
    body.footer(footer);
    int counter = 0;
    for (;;) {
        header.write_to(out);
        counter = report_page::header_lines;
        while (counter < shape.last_body_line && !body.done()) counter += body.step();
        footer.write_to(out);
        counter += shape.footer_lines;
        // Leaves before the page is filled, so counter still tells how much room the totals have.
        if (body.done()) break;
        fill_page(out, counter);
    }
    // Totals that no longer fit start a fresh page without the rule. Otherwise the rule and the
    // blank line under it are the 2 added to the counter.
    if (counter > shape.totals_fit_after_line) {
        fill_page(out, counter);
        body.totals();
        counter = shape.totals_lines;
    } else {
        out.write_line(std::string(report_page::rule_width, '='));
        out.write_line(" ");
        body.totals();
        counter += 2 + shape.totals_lines;
    }
    // The last page is filled too, so that the output ends at a page boundary.
    fill_page(out, counter);
}

// Each step gets the row to write on and returns the rows it used. The footer and its pause come
// only between pages; the last page gets the closing rule instead.
void show_report_pages(Console& console, const ScreenShape& shape, const ScreenBody& body) {
    int row = shape.first_row;
    for (;;) {
        body.header();
        row = shape.first_row;
        while (row <= shape.last_row && !body.done()) row += body.step(row);
        // Room left over means the body is done; the second test catches a body that ends just as
        // the page fills, which would otherwise show an empty page.
        if (row <= shape.last_row || body.done()) break;
        body.footer(row);
        console.pause_loops(3000);
    }
    console.set_colour(report_colour::heading);
    console.move_cursor(row, 1);
    console.write_text(" " + std::string(static_cast<size_t>(shape.rule_width), '='));
    console.pause_loops(3000);
    console.clear_screen();
    body.totals();
    console.pause_loops(4000);
    console.clear_screen();
}

// Writes five lines. print_report_pages counts header_lines for a header whatever was written, so
// a line added here must be matched there.
void print_page_header(TextOutput& out, int title_column, std::string_view title, const ReportTexts& texts,
                       std::string_view heading_line, std::string_view heading_rule) {
    out.tab_to(title_column);
    out.write_line(title);
    out.write_text(texts.company);
    out.tab_to(report_page::vehicle_column);
    out.write_line(texts.vehicle);
    out.write_line(" ");
    out.write_line(heading_line);
    out.write_line(heading_rule);
}

void show_page_header(Console& console, std::string_view title, const ReportTexts& texts,
                      std::string_view heading_line, std::string_view heading_rule) {
    console.clear_screen();
    console.set_colour(report_colour::title);
    console.write_text(title);
    console.tab_to(report_page::vehicle_column);
    console.write_line(texts.vehicle);
    console.new_line();
    console.set_colour(report_colour::heading);
    console.write_line(heading_line);
    console.write_line(heading_rule);
}

StyledLine totals_heading_line(int title_column, std::string_view title, const ReportTexts& texts) {
    return {.spans = {{.text = "- TOTALS -", .colour = report_colour::title},
                      {.text = std::string(title), .colour = report_colour::title, .column = title_column},
                      {.text = texts.vehicle, .colour = report_colour::title, .column = report_page::vehicle_column}}};
}

// The picture is applied first and home_amount then works on the finished text. An empty label
// adds no span, so its figure follows the previous one directly.
StyledLine figures_line(std::string lead, std::initializer_list<Figure> figures) {
    StyledLine line{.spans = {{.text = std::move(lead), .colour = report_colour::total_lead}}};
    for (const Figure& figure : figures) {
        if (!figure.label.empty()) line.spans.push_back({.text = figure.label, .colour = report_colour::figure_label});
        line.spans.push_back(
            {.text = home_amount(format_picture(figure.picture, figure.value)),
             .colour = report_colour::figure,
             .number = true});
    }
    return line;
}

// Items pair with the line's parts by position: the third entry of the list shows line.item(2),
// whatever its column. The list must therefore keep the order in which the line was built.
void show_line_items(Console& console, int row, const ReportLine& line, std::initializer_list<LineItem> items) {
    console.set_colour(report_colour::listed);
    int i = 0;
    for (const LineItem& item : items) {
        console.move_cursor(row, item.column);
        if (item.number)
            console.write_number(line.item(i++));
        else
            console.write_text(line.item(i++));
    }
}

ReportOptions every_record_options() {
    ReportOptions options;
    // The range runs from year 80 round to 79, so it relies on date_key ranking 80 first and 79
    // last.
    options.from = "01-01-80";
    options.to = "12-31-79";
    confirm_options(options);
    return options;
}

// The line keeps its length, and the word with its currency ends where the word alone did, so the
// heading still stands over its column. Only the first occurrence of the word is changed.
std::string money_heading(std::string line, std::string_view word) {
    if (home_currency() != Currency::euro) return line;
    const std::string code = " " + currency_heading(Currency::euro);
    const size_t at = line.find(word);
    // The second test also keeps the subtraction below from wrapping when the word stands too near
    // the start.
    if (at == std::string::npos || at < code.size()) return line;
    // Only into blanks: a heading with no room keeps its word alone.
    if (line.find_first_not_of(' ', at - code.size()) < at) return line;
    // If the currency heading were "EUR", code would take 4 characters: in "     COST" the word is
    // at 5, so 8 characters from 1 are replaced, giving " COST EUR", still 9 long. "QTY  COST" has
    // a letter in that space and was returned unchanged above.
    line.replace(at - code.size(), code.size() + word.size(), std::string(word) + code);
    return line;
}
