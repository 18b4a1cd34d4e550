#include "files/fuel_log_file.h"

#include <algorithm>
#include <cmath>

#include "files/books.h"
#include "files/control_files.h"
#include "core/errors.h"
#include "core/numbers.h"

namespace {

constexpr int mpg_width = 8;

// number_to_text's scientific form ("D" notation) rewritten in fixed notation from the same
// 16 rounded digits: " 8.333333333333333D-03" becomes " .008333333333333333".
std::string fixed_notation(const std::string& text) {
    size_t d = text.find('D');
    if (d == std::string::npos) return text;
    std::string sign = text.substr(0, 1);
    std::string digits;
    for (size_t i = 1; i < d; ++i)
        if (text[i] != '.') digits += text[i];
    int exponent = std::stoi(text.substr(d + 1));
    if (exponent < 0) return sign + "." + std::string(-exponent - 1, '0') + digits;
    size_t whole = static_cast<size_t>(exponent) + 1;
    if (digits.size() <= whole) return sign + digits + std::string(whole - digits.size(), '0');
    return sign + digits.substr(0, whole) + "." + digits.substr(whole);
}

// The fields a fill-up's record gives and takes as they stand.
constexpr RecordField<FuelRecord> fuel_fields[] = {
    {fuel_field::date, &FuelRecord::date}, {fuel_field::odometer, &FuelRecord::odometer},
    {fuel_field::gallons, &FuelRecord::gallons}, {fuel_field::fill, &FuelRecord::fill},
    {fuel_field::mpg, &FuelRecord::mpg}, {fuel_field::cost, &FuelRecord::cost},
    {fuel_field::paid, &FuelRecord::paid}, {fuel_field::comments, &FuelRecord::comments},
};

}  // namespace

double FuelRecord::odometer_value() const { return text_to_number(odometer); }
double FuelRecord::gallons_value() const { return text_to_number(gallons); }
double FuelRecord::mpg_value() const { return text_to_number(mpg); }
double FuelRecord::cost_value() const { return text_to_number(cost); }

std::string fuel_log_name(char drive_letter, std::string_view vehicle_name) {
    return log_file_name(drive_letter, vehicle_name, book_of(BookKind::fuel).extension);
}

bool open_fuel_log(RecordFile& file, std::string_view name) { return open_book(BookKind::fuel, file, name); }

long fuel_record_count(const RecordFile& file) { return whole_log_records(file); }

FuelRecord read_fuel_record(RecordFile& file, long k) {
    return read_log_record(file, k, fuel_field::status, fuel_field::record_number, fuel_fields);
}

FuelFigures read_fuel_figures(RecordFile& file, long k) {
    read_record(file, k);
    const std::string_view bytes(file.buffer);
    auto field = [&](FieldSlice slice) {
        return bytes.substr(static_cast<size_t>(slice.offset), static_cast<size_t>(slice.width));
    };
    FuelFigures figures;
    figures.date = field(fuel_field::date);
    figures.odometer = text_to_number(field(fuel_field::odometer));
    figures.gallons = text_to_number(field(fuel_field::gallons));
    figures.cost = text_to_number(field(fuel_field::cost));
    figures.fill = bytes[static_cast<size_t>(fuel_field::fill.offset)];
    return figures;
}

void set_fuel_fields(RecordFile& file, std::string_view number, const FuelRecord& record, char status) {
    set_field(file, fuel_field::status, std::string(1, status));
    set_field(file, fuel_field::record_number, number);
    set_fields(file, record, fuel_fields);
}

void write_fuel_record(RecordFile& file, long k, const FuelRecord& record) {
    set_fuel_fields(file, log_number_field(k, fuel_field::record_number.width), record, ' ');
    write_record(file, k);
}

void append_fuel_record(RecordFile& file, const FuelRecord& record) {
    write_fuel_record(file, fuel_record_count(file) + 1, record);
}

void write_beginning_record(RecordFile& file, std::string_view odometer_text) {
    // The odometer is the 8-character typed text and one blank, whatever the caller passes.
    set_field(file, fuel_field::record_number, log_number_field(1, fuel_field::record_number.width));
    set_field(file, fuel_field::odometer, std::string(odometer_text.substr(0, 8)));
    set_field(file, fuel_field::fill, "Y");
    write_record(file, 1);
}

std::string mpg_text(double mpg) {
    if (mpg == 0) return " 0";
    if (!std::isfinite(mpg)) return double_zero_bytes();
    // Small values come out of number_to_text in "D" notation, which cut to 8 characters
    // would read back a thousand times too large; the fixed form cuts to the right digits.
    std::string text = fixed_notation(number_to_text(mpg));
    // Cutting may drop decimals only. An integer part that does not fit (only from a
    // damaged log) would be stored as a wrong value, so it is stored as no MPG at all.
    size_t point = text.find('.');
    if ((point == std::string::npos ? text.size() : point) > static_cast<size_t>(mpg_width))
        return double_zero_bytes();
    if (text.size() > static_cast<size_t>(mpg_width)) text.resize(mpg_width);
    return text;
}

bool surely_mpg_text(std::string_view stored, double mpg) {
    if (stored.size() != static_cast<size_t>(mpg_width) || !std::isfinite(mpg)) return false;
    // A text shorter than the field, blanks after it: the whole of number_to_text.
    const size_t end = stored.find_last_not_of(' ');
    if (end == std::string_view::npos) return false;
    if (surely_number_text(stored.substr(0, end + 1), mpg)) return true;
    // The field full: " ddd.ddd", one to five integer digits, the first not 0, the cut of
    // the sixteen digits. The cut is the stored text when the value lies inside the span
    // of the text's last digit by more than a billionth of it: half a sixteenth digit is
    // at most a twentieth of that, so the sixteen digits lie inside the span as well.
    if (stored[0] != ' ' || stored[1] < '1' || stored[1] > '9') return false;
    std::uint32_t whole = 0;
    int decimals = -1;
    for (size_t i = 1; i < stored.size(); ++i) {
        if (stored[i] == '.' && decimals < 0) {
            decimals = 0;
            continue;
        }
        if (stored[i] < '0' || stored[i] > '9') return false;
        whole = whole * 10 + static_cast<std::uint32_t>(stored[i] - '0');
        if (decimals >= 0) ++decimals;
    }
    if (decimals < 1) return false;
    static constexpr double tens[] = {1, 10, 100, 1000, 10000, 100000};
    const double within = std::fma(mpg, tens[decimals], -static_cast<double>(whole));
    return within > 1e-9 && within < 1 - 1e-9;
}
