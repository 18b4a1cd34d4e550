#include <cmath>

#include "core/numbers.h"
#include "reports.h"

void confirm_options(ReportOptions& options) {
    static constexpr char paid_letters[] = "ABCDEF";
    static constexpr char maint_letters[] = "GHIJKLMN";
    options.partial_paid = false;
    for (int i = 0; i < 6; ++i)
        if (options.paid[i] != paid_letters[i]) options.partial_paid = true;
    options.partial_maint = false;
    for (int i = 0; i < 8; ++i)
        if (options.maint[i] != maint_letters[i]) options.partial_maint = true;
    options.from_key = date_key(options.from);
    options.to_key = date_key(options.to);
}

std::int64_t date_key(std::string_view date) {
    std::string padded(date.substr(0, 8));
    padded.resize(8, ' ');
    // Year, month and day read together as YYMMDD, as the log programs always compared them.
    std::string yymmdd = padded.substr(6, 2) + padded.substr(0, 2) + padded.substr(3, 2);
    double n = text_to_number(yymmdd);
    // Six characters of digits make at most 999999; a larger value comes from a damaged
    // field (an exponent, a hexadecimal form), is no date, and sorts with the empty ones
    // rather than overflowing the key.
    if (!(n > 0) || n > 999999) return 0;
    auto yymmdd_value = static_cast<std::int64_t>(std::llround(n));
    std::int64_t year = yymmdd_value / 10000;
    std::int64_t century = year < 80 ? 20000000 : 19000000;
    return century + yymmdd_value;
}

std::string shown_text(std::string_view field) {
    std::string text(field);
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 32) c = ' ';
    return text;
}

ReportTexts report_texts(const ControlRecord& record1, const CompanyRecord& company) {
    ReportTexts texts;
    auto fixed = [](const std::string& text, size_t width) {
        std::string shown = shown_text(text);
        shown.resize(width, ' ');
        return shown;
    };
    texts.vehicle = fixed(record1.name, 8);
    texts.company = fixed(company.name, 40);
    for (int i = 0; i < 6; ++i) texts.paid[i] = fixed(record1.paid[i], 15);
    for (int i = 0; i < 8; ++i) texts.maint[i] = fixed(record1.maint[i], 13);
    return texts;
}

void fill_page(TextOutput& out, int line_counter) {
    for (int line = line_counter + 1; line <= page_length; ++line) out.write_line(" ");
}
