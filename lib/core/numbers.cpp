#include "core/numbers.h"

#include <algorithm>
#include <charconv>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <system_error>

#include "core/errors.h"

namespace {

// A non-negative decimal 0.d1d2d3... x 10^point, digits without leading or trailing zeros;
// no digits is the value 0. Rounding for texts and pictures is done on these digit strings,
// so that a cost of 2.675 shows as 2.68 however the double happens to lie.
struct Decimal {
    std::string digits;
    int point = 0;
};

void trim(Decimal& d) {
    std::size_t last = d.digits.find_last_not_of('0');
    if (last == std::string::npos) {
        d.digits.clear();
        d.point = 0;
        return;
    }
    d.digits.resize(last + 1);
}

// From the scientific text of std::to_chars ("d.ddde+XX").
Decimal decimal_from_scientific(std::string_view text) {
    Decimal d;
    std::size_t e = text.find('e');
    for (std::size_t i = 0; i < e; ++i)
        if (text[i] != '.') d.digits += text[i];
    int exponent = 0;
    std::string_view exp_text = text.substr(e + 1);
    if (!exp_text.empty() && exp_text.front() == '+') exp_text.remove_prefix(1);
    std::from_chars(exp_text.data(), exp_text.data() + exp_text.size(), exponent);
    d.point = exponent + 1;
    trim(d);
    return d;
}

// Every digit of the binary value (a double has at most 767 significant decimal digits),
// so that "a 5 or more after the sixteenth digit" is decided on the value itself.
Decimal exact_decimal(double magnitude) {
    if (magnitude == 0) return {};
    char buffer[800];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, magnitude,
                                std::chars_format::scientific, 770);
    return decimal_from_scientific(std::string_view(buffer, result.ptr - buffer));
}

// The shortest decimal that reads back as the same double: the number the user typed or
// the sum would have been on paper.
Decimal shortest_decimal(double magnitude) {
    if (magnitude == 0) return {};
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, magnitude,
                                std::chars_format::scientific);
    return decimal_from_scientific(std::string_view(buffer, result.ptr - buffer));
}

// Keeps `keep` leading digits; a dropped digit of 5 or more carries into the kept ones.
void round_at(Decimal& d, long keep) {
    if (keep >= static_cast<long>(d.digits.size())) return;
    if (keep < 0) {
        d = {};
        return;
    }
    bool up = d.digits[keep] >= '5';
    d.digits.resize(keep);
    if (up) {
        long i = keep - 1;
        while (i >= 0 && d.digits[i] == '9') d.digits[i--] = '0';
        if (i >= 0) {
            ++d.digits[i];
        } else {
            d.digits.insert(d.digits.begin(), '1');
            ++d.point;
        }
    }
    trim(d);
}

// The integer digits of a rounded decimal ("" below 1).
std::string integer_digits(const Decimal& d) {
    if (d.digits.empty() || d.point <= 0) return "";
    std::string out = d.digits.substr(0, d.point);
    out.resize(d.point, '0');
    return out;
}

// `count` digits after the point, zeros filled in.
std::string fraction_digits(const Decimal& d, int count) {
    std::string out;
    for (int k = 0; k < count; ++k) {
        long index = static_cast<long>(d.point) + k;
        out += index >= 0 && index < static_cast<long>(d.digits.size()) ? d.digits[index] : '0';
    }
    return out;
}

// "1.25D-18": first digit, the others behind a point, "D", sign, at least two digits.
std::string scientific_text(const Decimal& d) {
    std::string out(1, d.digits[0]);
    if (d.digits.size() > 1) out += "." + d.digits.substr(1);
    int exponent = d.point - 1;
    out += exponent < 0 ? "D-" : "D+";
    std::string digits = std::to_string(std::abs(exponent));
    if (digits.size() < 2) digits.insert(0, "0");
    return out + digits;
}

// A damaged field or an absurd sum must still show and store as a number: an infinity is
// taken as the largest double (the old machine's arithmetic saturated the same way) and a
// value that is no number at all as 0.
double displayable(double value) {
    if (std::isnan(value)) return 0;
    if (std::isinf(value)) return value < 0 ? -DBL_MAX : DBL_MAX;
    return value;
}

// The 16 significant digits every stored number text carries, a dropped 5 or more of the
// exact value carrying. The value's first 25 digits (correctly rounded) decide that the same
// way as all of its up to 767 digits, unless the rounding to 25 itself made the half: the
// 17th to 25th digits "500000000", when the exact digits are taken. Writing all of them for
// every MPG of a long log was most of tml check's time.
Decimal sixteen_digits(double magnitude) {
    if (magnitude == 0) return {};
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific, 24);
    // "d.dddddddddddddddddddddddde+XX": digit k (from 1) of the value at buffer[k], k >= 2.
    std::string_view text(buffer, static_cast<size_t>(result.ptr - buffer));
    Decimal d = text.substr(17, 9) == "500000000" ? exact_decimal(magnitude) : decimal_from_scientific(text);
    round_at(d, 16);
    return d;
}

bool ignored(char c) { return c == ' ' || c == '\t' || c == '\n'; }

// Reads significant characters of a field one by one, blanks, tabs and line feeds skipped
// and letters folded to upper case.
struct FieldReader {
    std::string_view text;
    std::size_t at = 0;

    char peek() {
        while (at < text.size() && ignored(text[at])) ++at;
        if (at == text.size()) return '\0';
        char c = text[at];
        return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    }
    void take() { ++at; }
};

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// "&H" hexadecimal and "&O" or "&" octal texts are 16-bit integers: a digit that would
// carry the value past 16 bits cannot continue the number, and values from &H8000 up are
// the negative half, as the old interpreter read them.
double read_radix_integer(FieldReader& in) {
    int base = 8;
    if (in.peek() == 'H') {
        base = 16;
        in.take();
    } else if (in.peek() == 'O') {
        in.take();
    }
    long value = 0;
    for (;;) {
        char c = in.peek();
        int digit;
        if (is_digit(c))
            digit = c - '0';
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            break;
        if (digit >= base || value * base + digit > 0xFFFF) break;
        value = value * base + digit;
        in.take();
    }
    return static_cast<double>(value > 0x7FFF ? value - 0x10000 : value);
}

// A larger exponent than this says nothing more: the value is already far beyond any double.
constexpr long exponent_cap = 100000;
// Digits beyond these cannot change the nearest double except through whether any of them
// is non-zero, which one sticky digit keeps.
constexpr std::size_t kept_digits = 800;

}  // namespace

std::string int16_to_bytes(int value) {
    if (value < -32768 || value > 32767) throw TmlError("Overflow");
    unsigned bits = static_cast<unsigned>(value) & 0xFFFFu;
    return {static_cast<char>(bits & 0xFF), static_cast<char>(bits >> 8)};
}

int bytes_to_int16(std::string_view bytes) {
    if (bytes.size() < 2) throw TmlError("Illegal function call");
    unsigned bits = static_cast<unsigned char>(bytes[0]) |
                    static_cast<unsigned>(static_cast<unsigned char>(bytes[1])) << 8;
    return bits > 0x7FFF ? static_cast<int>(bits) - 0x10000 : static_cast<int>(bits);
}

std::string double_zero_bytes() { return std::string(8, '\0'); }

namespace {

// number_to_text of a magnitude whose first 25 digits decide its sixteen and whose text
// has no exponent, on those digits in place: every MPG, total and sum a log's check writes
// goes through here, and the digit strings of the general way were a third of tml check's
// time. Nothing when the general way must decide (a half at the 25th digit, an exponent).
bool plain_number_text(double magnitude, char sign, std::string& out) {
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific, 24);
    // "d.dddddddddddddddddddddddde+XX": digit k (from 1) of the value at buffer[k], k >= 2.
    const std::string_view text(buffer, static_cast<size_t>(result.ptr - buffer));
    if (text.size() < 29 || text[26] != 'e' || text.substr(17, 9) == "500000000") return false;
    char digits[17];
    digits[0] = buffer[0];
    std::memcpy(digits + 1, buffer + 2, 15);
    int exponent = 0;
    const char* exponent_start = buffer + 27 + (buffer[27] == '+' ? 1 : 0);
    std::from_chars(exponent_start, result.ptr, exponent);
    long point = exponent + 1;
    long count = 16;
    // The 17th digit rounds the sixteen (the 18th to 25th only decided a half, above).
    if (buffer[17] >= '5') {
        long i = count - 1;
        while (i >= 0 && digits[i] == '9') digits[i--] = '0';
        if (i >= 0) {
            ++digits[i];
        } else {
            digits[0] = '1';
            count = 1;
            ++point;
        }
    }
    while (count > 0 && digits[count - 1] == '0') --count;
    if (count == 0) return false;
    const long integer_count = point > 0 ? point : 0;
    const long fraction_count = count - point > 0 ? count - point : 0;
    if (integer_count > 16 || fraction_count > 16) return false;
    char text_out[40];
    long n = 0;
    text_out[n++] = sign;
    for (long k = 0; k < integer_count; ++k) text_out[n++] = k < count ? digits[k] : '0';
    if (fraction_count > 0) {
        text_out[n++] = '.';
        for (long k = 0; k < fraction_count; ++k) {
            const long index = point + k;
            text_out[n++] = index >= 0 && index < count ? digits[index] : '0';
        }
    }
    out.assign(text_out, static_cast<size_t>(n));
    return true;
}

}  // namespace

std::string number_to_text(double value) {
    value = displayable(value);
    std::string sign = value < 0 ? "-" : " ";
    if (value == 0) return " 0";
    if (std::string out; plain_number_text(std::fabs(value), sign[0], out)) return out;
    Decimal d = sixteen_digits(std::fabs(value));
    if (d.digits.empty()) return " 0";
    long size = static_cast<long>(d.digits.size());
    long integer_count = d.point > 0 ? d.point : 0;
    long fraction_count = size - d.point > 0 ? size - d.point : 0;
    if (integer_count > 16 || fraction_count > 16) return sign + scientific_text(d);
    std::string out = sign + integer_digits(d);
    if (fraction_count > 0) out += "." + fraction_digits(d, static_cast<int>(fraction_count));
    return out;
}

namespace {

constexpr double exact_tens[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

}  // namespace

bool surely_number_text(std::string_view text, double value) {
    // The shape number_to_text gives a value in fixed notation: its sign, the integer
    // digits without a leading zero (none below 1), and the fraction's digits behind a
    // point, the last of them not 0; sixteen significant digits at most.
    const size_t n = text.size();
    if (n < 2 || !std::isfinite(value) || value == 0 || text[0] != (value < 0 ? '-' : ' ')) return false;
    std::uint64_t whole = 0;
    long places = 0, decimals = 0;  // significant digits; digits after the point
    size_t i = 1;
    auto digit = [&](size_t at) { return static_cast<unsigned>(static_cast<unsigned char>(text[at]) - '0'); };
    if (digit(1) == 0) return false;
    for (; i < n && digit(i) < 10; ++i) {
        if (++places > 16) return false;
        whole = whole * 10 + digit(i);
    }
    if (i < n) {
        if (text[i] != '.' || i + 1 == n || text[n - 1] == '0') return false;
        for (++i; i < n; ++i) {
            if (digit(i) >= 10 || ++decimals > 16) return false;
            whole = whole * 10 + digit(i);
            if (whole != 0 && ++places > 16) return false;
        }
    }
    // Sixteen digits are the text's whole precision; the integer of them must be a double.
    if (places == 0 || whole > (std::uint64_t{1} << 53)) return false;
    // The value's distance from the decimal in units of its last digit, rounded once (the
    // product is exact inside the fused operation). Within less than half a sixteenth digit
    // the value's sixteen digits are the decimal's: it lies in the decimal's own decade,
    // unless the decimal is a power of ten, whose sixteenth digit a value just below it has
    // a tenth of. The margin is far beyond the one rounding's error.
    std::uint64_t lead = whole;
    while (lead % 10 == 0) lead /= 10;
    const double half = lead == 1 ? 0.04999 : 0.4999;
    const double distance = std::fma(std::fabs(value), exact_tens[decimals], -static_cast<double>(whole));
    return std::fabs(distance) < half / exact_tens[16 - places];
}

namespace {

constexpr double powers_of_ten[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                    1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                    1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The text of nearly every stored field: blanks, a sign, up to 15 significant digits with
// at most one point, then the end or a character that cannot continue a number. Read in
// one pass with the rules of the general reading below (blanks anywhere ignored, leading
// zeros dropped, a second point ends the number). Such a text is the shortest decimal of
// its value, so its picture can be made on its own digits.
struct PlainDecimal {
    bool negative = false;
    char* digits;     // significant digits, no trailing zeros: room for 15 given by the reader
    long count = 0;   // none for 0
    long point = 0;   // the value is 0.d1d2... x 10^point
    // Every digit from the first significant one on, trailing zeros too, as an integer:
    // the value is whole x 10^(point - places).
    std::uint64_t whole = 0;
    long places = 0;
};

bool is_exponent_letter(char c) { return c == 'E' || c == 'e' || c == 'D' || c == 'd'; }

// The general reading of a plain decimal from just after its sign: blanks anywhere.
bool scan_plain_decimal_anywhere(const char* c, const char* const end, PlainDecimal& plain) {
    std::uint64_t whole = 0;
    long places = 0;             // digits from the first significant one
    long integer_places = 0;     // of those, before the point
    long zeros_after_point = 0;  // before the first significant digit
    bool seen_point = false;
    for (; c < end; ++c) {
        const unsigned digit = static_cast<unsigned char>(*c) - static_cast<unsigned>('0');
        if (digit < 10) {
            if (places == 0 && digit == 0) {
                zeros_after_point += seen_point;
                continue;
            }
            if (places == 15) return false;
            plain.digits[places++] = *c;
            whole = whole * 10 + digit;
            integer_places += !seen_point;
        } else if (*c == '.' && !seen_point) {
            seen_point = true;
        } else if (!ignored(*c)) {
            if (is_exponent_letter(*c)) return false;
            break;
        }
    }
    long count = places;
    while (count > 0 && plain.digits[count - 1] == '0') --count;
    plain.count = count;
    plain.point = count == 0 ? 0 : integer_places > 0 ? integer_places : -zeros_after_point;
    plain.whole = whole;
    plain.places = places;
    return true;
}

// False for anything else (exponents, "&" forms, more than 15 significant digits).
bool scan_plain_decimal(std::string_view text, PlainDecimal& plain) {
    const char* c = text.data();
    const char* const end = c + text.size();
    while (c < end && ignored(*c)) ++c;
    plain.negative = false;
    if (c < end) {
        if (*c == '&') return false;
        if (*c == '+' || *c == '-') {
            plain.negative = *c == '-';
            ++c;
        }
    }
    // The stored shapes ("0004490", "00005.39", " 5.71   ") have no blank inside the
    // number: read them in straight runs of digits, and the rest the general way.
    const char* const number = c;
    char* const digits = plain.digits;
    std::uint64_t whole = 0;
    long places = 0;
    // A run of digits onto those read; false at a 16th significant one.
    auto take_digits = [&] {
        for (; c < end && is_digit(*c); ++c) {
            if (places == 15) return false;
            digits[places++] = *c;
            whole = whole * 10 + static_cast<unsigned>(*c - '0');
        }
        return true;
    };
    while (c < end && *c == '0') ++c;
    if (!take_digits()) return false;
    const long integer_places = places;
    long zeros_after_point = 0;
    const bool point = c < end && *c == '.';
    if (point) {
        ++c;
        if (places == 0)
            for (; c < end && *c == '0'; ++c) ++zeros_after_point;
        if (!take_digits()) return false;
    }
    const char* const stop = c;
    while (c < end && ignored(*c)) ++c;
    if (c < end) {
        if (c != stop && (is_digit(*c) || (*c == '.' && !point))) return scan_plain_decimal_anywhere(number, end, plain);
        if (is_exponent_letter(*c)) return false;
    }
    long count = places;
    while (count > 0 && digits[count - 1] == '0') --count;
    plain.count = count;
    plain.point = count == 0 ? 0 : integer_places > 0 ? integer_places : -zeros_after_point;
    plain.whole = whole;
    plain.places = places;
    return true;
}

// The value of a plain decimal: up to 15 digits are an exact double and so is a power of
// ten up to 10^22, so one multiplication or division gives the correctly rounded value.
// False when the power is beyond that (the general way then reads the text).
bool plain_value(const PlainDecimal& plain, double& value) {
    if (plain.count == 0) {
        value = 0;
        return true;
    }
    long power = plain.point - plain.places;
    if (power < -22) return false;
    // Digits and places are at most 15 in all, so a positive power stays exact.
    const double whole = static_cast<double>(plain.whole);
    const double magnitude = power < 0 ? whole / powers_of_ten[-power] : whole * powers_of_ten[power];
    value = plain.negative ? -magnitude : magnitude;
    return true;
}

}  // namespace

double text_to_number(std::string_view text) {
    char plain_digits[16];
    PlainDecimal plain{.digits = plain_digits};
    double value;
    if (scan_plain_decimal(text, plain) && plain_value(plain, value)) return value;
    FieldReader in{text};
    if (in.peek() == '&') {
        in.take();
        return read_radix_integer(in);
    }
    bool negative = false;
    if (in.peek() == '+' || in.peek() == '-') {
        negative = in.peek() == '-';
        in.take();
    }
    // The value is digits x 10^scale; leading zeros are dropped as they come.
    std::string digits;
    long scale = 0;
    bool any_digit = false, seen_point = false, sticky = false;
    for (;;) {
        char c = in.peek();
        if (c == '.' && !seen_point) {
            seen_point = true;
        } else if (is_digit(c)) {
            any_digit = true;
            if (seen_point) --scale;
            if (digits.empty() && c == '0') {
                // a leading zero adds nothing
            } else if (digits.size() < kept_digits) {
                digits += c;
            } else {
                if (c != '0') sticky = true;
                ++scale;  // the dropped digit's place still counts
            }
        } else {
            break;
        }
        in.take();
    }
    if (!any_digit) return 0;
    long exponent = 0;
    char c = in.peek();
    if (c == 'E' || c == 'D') {
        in.take();
        bool exponent_negative = false;
        if (in.peek() == '+' || in.peek() == '-') {
            exponent_negative = in.peek() == '-';
            in.take();
        }
        while (is_digit(in.peek())) {
            if (exponent < exponent_cap) exponent = exponent * 10 + (in.peek() - '0');
            in.take();
        }
        if (exponent_negative) exponent = -exponent;
    }
    if (digits.empty()) return 0;
    // As in plain_value, for texts with an exponent: up to 15 digits times or
    // divided by a power of ten up to 10^22 is the correctly rounded value, without
    // building a text for the conversion below.
    long power = scale + exponent;
    if (!sticky && digits.size() <= 15 && power >= -22 && power <= 22) {
        double whole = 0;
        for (char d : digits) whole = whole * 10 + (d - '0');
        double result = power < 0 ? whole / powers_of_ten[-power] : whole * powers_of_ten[power];
        return negative ? -result : result;
    }
    if (sticky) {
        digits += '1';
        --scale;
    }
    long magnitude = static_cast<long>(digits.size()) + scale + exponent;  // value < 10^magnitude
    double result;
    if (magnitude > 400) {
        result = DBL_MAX;
    } else if (magnitude < -400) {
        result = 0;
    } else {
        std::string number = digits + "e" + std::to_string(scale + exponent);
        auto parsed = std::from_chars(number.data(), number.data() + number.size(), result);
        if (parsed.ec == std::errc::result_out_of_range) result = magnitude > 0 ? DBL_MAX : 0;
    }
    if (result == 0) return 0;
    return negative ? -result : result;
}

std::optional<double> read_strict_number(std::string_view text, bool sign_allowed) {
    size_t i = 0;
    if (sign_allowed && !text.empty() && text[0] == '-') i = 1;
    size_t digits = 0, points = 0;
    for (size_t k = i; k < text.size(); ++k) {
        if (text[k] >= '0' && text[k] <= '9')
            ++digits;
        else if (text[k] == '.')
            ++points;
        else
            return std::nullopt;
    }
    if (digits == 0 || points > 1) return std::nullopt;
    double value = 0;
    auto parsed = std::from_chars(text.data() + i, text.data() + text.size(), value, std::chars_format::fixed);
    if (parsed.ec != std::errc() || parsed.ptr != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return i == 1 ? -value : value;
}

int round_to_int(double value) {
    double rounded = std::round(value);  // halves go away from zero
    if (!(rounded >= -32768 && rounded <= 32767)) throw TmlError("Overflow");
    return static_cast<int>(rounded);
}

double to_single(double value) {
    if (std::isnan(value)) return value;
    // The half-way point between the largest single and the next power of two; from there
    // on a single cannot hold the value.
    static const double limit = std::ldexp(2.0 - std::ldexp(1.0, -24), 127);
    if (!(std::fabs(value) < limit)) throw TmlError("Overflow");
    return static_cast<double>(static_cast<float>(value));
}

NumericPicture::NumericPicture(std::string_view text) : width(static_cast<int>(text.size())) {
    std::size_t i = 0;
    if (text.substr(0, 2) == "$$") {
        dollar = true;
        positions = 2;
        i = 2;
    }
    for (; i < text.size() && (text[i] == '#' || text[i] == ','); ++i) {
        ++positions;
        if (text[i] == ',') grouping = true;
    }
    if (i < text.size() && text[i] == '.') {
        point = true;
        for (++i; i < text.size() && text[i] == '#'; ++i) ++decimals;
    }
    // Pictures are constants of the programs; anything else is a programming fault.
    if (i != text.size() || (positions == 0 && decimals == 0)) throw TmlError("Illegal function call");
}

namespace {

std::string with_commas(const std::string& digits) {
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

}  // namespace

namespace {

// The picture of a decimal 0.d1d2... x 10^point below 10^15 (digits without trailing
// zeros, at most 17 of them, no digits for 0), worked on the digits in place: the same
// rounding and layout as the general way below, without its strings. A report over a long
// log shows four or five numbers per line, so this is where its time goes. False when the
// picture is too wide for the value (the general way then gives the scientific overflow
// form); then nothing is written. Otherwise the end of what was written.
char* picture_of_digits(const NumericPicture& p, bool value_negative, const char* digits, long count, long point,
                        char* out) {
    if (p.positions > 40 || p.decimals > 20) return nullptr;
    // Amounts are mostly stored with no more decimals than their picture shows; only the
    // others are rounded, on a copy.
    char rounded[32];
    long keep = point + p.decimals;
    if (keep < count) {
        if (keep < 0) {
            count = 0;
        } else {
            const bool up = digits[keep] >= '5';
            std::copy_n(digits, keep, rounded);
            digits = rounded;
            count = keep;
            if (up) {
                long i = keep - 1;
                while (i >= 0 && rounded[i] == '9') rounded[i--] = '0';
                if (i >= 0) {
                    ++rounded[i];
                } else {
                    rounded[0] = '1';
                    count = 1;
                    ++point;
                }
            }
            while (count > 0 && rounded[count - 1] == '0') --count;
        }
    }
    if (count == 0) point = 0;

    bool negative = value_negative && count > 0;
    long integer_count = count == 0 || point <= 0 ? 0 : point;
    long commas = p.grouping && integer_count > 0 ? (integer_count - 1) / 3 : 0;
    long needed = integer_count + commas + (negative ? 1 : 0) + (p.dollar ? 1 : 0);
    long excess = needed - p.positions;
    if (excess > 4) return nullptr;

    // "0" in front of the point when there are no integer digits and the picture has room.
    bool lone_zero = false;
    if (excess > 0) {
        *out++ = '%';
    } else {
        long spare = -excess;
        if (integer_count == 0 && spare >= 1) {
            --spare;
            lone_zero = true;
        }
        // One fixed store for the usual few blanks: the line has room() characters left.
        if (spare <= 16) {
            std::memcpy(out, "                ", 16);
            out += spare;
        } else {
            out = std::fill_n(out, spare, ' ');
        }
    }
    if (negative) *out++ = '-';
    if (p.dollar) *out++ = '$';
    if (lone_zero) *out++ = '0';
    // The integer digits, with a comma in front of each group of three after the first;
    // the places of dropped trailing zeros are zeros.
    long group = commas > 0 ? (integer_count - 1) % 3 + 1 : integer_count;
    for (long k = 0; k < integer_count; ++k) {
        if (group == 0) {
            *out++ = ',';
            group = 3;
        }
        --group;
        *out++ = k < count ? digits[k] : '0';
    }
    if (p.point) {
        // Zeros up to the first digit, the digits after the point, then zeros again.
        *out++ = '.';
        char* const fraction_end = out + p.decimals;
        long first = point < 0 ? std::min(-point, static_cast<long>(p.decimals)) : 0;
        out = std::fill_n(out, first, '0');
        for (long index = point + first; index < count && out < fraction_end; ++index) *out++ = digits[index];
        out = std::fill_n(out, fraction_end - out, '0');
    }
    return out;
}

// The picture of a value below 10^15 on the digits of its shortest decimal.
char* picture_in_place(const NumericPicture& p, double value, char* out) {
    double magnitude = std::fabs(value);
    if (!(magnitude < 1e15)) return nullptr;
    char digits[32];
    long count = 0, point = 0;
    if (magnitude != 0) {
        char text[40];
        char* end = std::to_chars(text, text + sizeof text, magnitude, std::chars_format::scientific).ptr;
        const char* c = text;
        for (; c < end && *c != 'e'; ++c)
            if (*c != '.') digits[count++] = *c;
        int exponent = 0;
        if (c < end) {
            ++c;
            if (c < end && *c == '+') ++c;
            std::from_chars(c, end, exponent);
        }
        point = exponent + 1;
        while (count > 0 && digits[count - 1] == '0') --count;
    }
    return picture_of_digits(p, value < 0, digits, count, point, out);
}

}  // namespace

namespace {

// The general way, for what the in-place way cannot do (values from 10^15 up, the
// scientific overflow form), appended to out.
void append_general_picture(std::string& out, const NumericPicture& p, double value) {
    Decimal d = shortest_decimal(std::fabs(value));
    round_at(d, static_cast<long>(d.point) + p.decimals);
    // A value that rounds to zero shows no "-".
    bool negative = value < 0 && !d.digits.empty();

    long integer_count = d.digits.empty() || d.point <= 0 ? 0 : d.point;
    long needed = integer_count + (negative ? 1 : 0) + (p.dollar ? 1 : 0);
    if (p.grouping && integer_count > 0) needed += (integer_count - 1) / 3;
    long excess = needed - p.positions;
    if (excess > 4) {
        Decimal full = shortest_decimal(std::fabs(value));
        round_at(full, 16);
        out += '%';
        if (value < 0) out += '-';
        out += scientific_text(full);
        return;
    }

    std::string integers = integer_digits(d);
    if (p.grouping) integers = with_commas(integers);
    if (excess > 0) {
        out += '%';
    } else {
        long spare = -excess;
        if (integers.empty() && spare >= 1) {
            --spare;
            integers = "0";
        }
        out.append(static_cast<size_t>(spare), ' ');
    }
    if (negative) out += '-';
    if (p.dollar) out += '$';
    out += integers;
    if (p.point) {
        out += '.';
        out += fraction_digits(d, p.decimals);
    }
}

}  // namespace

char* put_picture(char* out, const NumericPicture& picture, double value) {
    value = displayable(value);
    if (char* end = picture_in_place(picture, value, out)) return end;
    std::string general;
    append_general_picture(general, picture, value);
    return std::copy(general.begin(), general.end(), out);
}

void read_field_number(std::string_view text, FieldNumber& number) {
    number.plain = false;
    PlainDecimal plain{.digits = number.digits};
    if (!scan_plain_decimal(text, plain)) {
        number.value = text_to_number(text);
        return;
    }
    if (!plain_value(plain, number.value)) number.value = text_to_number(text);
    // Far below 1 the picture shows only zeros, which the general way gives as well.
    if (plain.point < -1000) return;
    number.plain = true;
    number.negative = plain.negative;
    number.count = static_cast<signed char>(plain.count);
    number.point = static_cast<short>(plain.point);
}

char* put_picture(char* out, const NumericPicture& picture, const FieldNumber& number) {
    if (number.plain) {
        if (char* end = picture_of_digits(picture, number.negative, number.digits, number.count, number.point, out))
            return end;
    }
    return put_picture(out, picture, number.value);
}

char* put_positive_picture(char* out, const NumericPicture& picture, const FieldNumber& number) {
    if (number.value > 0) return put_picture(out, picture, number);
    return std::fill_n(out, picture.width, ' ');
}

std::string format_picture_of_text(std::string_view picture, std::string_view text) {
    const NumericPicture parsed(picture);
    std::string out(static_cast<size_t>(parsed.room()), ' ');
    out.resize(static_cast<size_t>(put_picture(out.data(), parsed, read_field_number(text)) - out.data()));
    return out;
}

std::string format_picture(std::string_view picture, double value) {
    const NumericPicture parsed(picture);
    std::string out(static_cast<size_t>(parsed.room()), ' ');
    out.resize(static_cast<size_t>(put_picture(out.data(), parsed, value) - out.data()));
    return out;
}
