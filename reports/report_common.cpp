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
    options.partial_travel = false;
    for (int i = 0; i < 4; ++i)
        if (options.travel[i] != "ABCD"[i]) options.partial_travel = true;
    options.from_key = date_key(options.from);
    options.to_key = date_key(options.to);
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
    for (int i = 0; i < 4; ++i) texts.travel[i] = fixed(record1.travel[i], 10);
    return texts;
}

void fill_page(TextOutput& out, int line_counter) {
    for (int line = line_counter + 1; line <= page_length; ++line) out.write_line(" ");
}
