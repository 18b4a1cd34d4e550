#include "core/numbers.h"

#include <charconv>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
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

// The 16 significant digits every stored number text carries.
Decimal sixteen_digits(double magnitude) {
    Decimal d = exact_decimal(magnitude);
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

std::string number_to_text(double value) {
    value = displayable(value);
    std::string sign = value < 0 ? "-" : " ";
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

constexpr double powers_of_ten[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                    1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                    1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The text of nearly every stored field: blanks, a sign, up to 15 significant digits with
// at most one point, then the end or a character that cannot continue a number. Read in
// one pass with the rules of the general reading below (blanks anywhere ignored, leading
// zeros dropped, a second point ends the number); up to 15 digits are an exact double and
// so is a power of ten up to 10^22, so one division gives the correctly rounded value.
// False for anything else (exponents, "&" forms, long digit strings): the general way.
bool read_plain_decimal(std::string_view text, double& value) {
    std::size_t i = 0;
    const std::size_t size = text.size();
    auto skip_ignored = [&] {
        while (i < size && ignored(text[i])) ++i;
    };
    skip_ignored();
    if (i < size && text[i] == '&') return false;
    bool negative = false;
    if (i < size && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    std::uint64_t whole = 0;
    int significant = 0;
    long scale = 0;
    bool seen_point = false;
    for (;;) {
        skip_ignored();
        if (i == size) break;
        char c = text[i];
        if (c == '.' && !seen_point) {
            seen_point = true;
        } else if (is_digit(c)) {
            if (seen_point) --scale;
            if (whole != 0 || c != '0') {
                if (++significant > 15) return false;
                whole = whole * 10 + static_cast<std::uint64_t>(c - '0');
            }
        } else {
            if (c == 'E' || c == 'e' || c == 'D' || c == 'd') return false;
            break;
        }
        ++i;
    }
    if (whole == 0) {
        value = 0;
        return true;
    }
    if (scale < -22) return false;
    double magnitude = static_cast<double>(whole) / powers_of_ten[-scale];
    value = negative ? -magnitude : magnitude;
    return true;
}

}  // namespace

double text_to_number(std::string_view text) {
    double plain;
    if (read_plain_decimal(text, plain)) return plain;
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
    // As in read_plain_decimal, for texts with an exponent: up to 15 digits times or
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

namespace {

struct Picture {
    int positions = 0;  // left of the point, "$$" included
    int decimals = 0;
    bool grouping = false;
    bool dollar = false;
    bool point = false;
};

Picture parse_picture(std::string_view text) {
    Picture p;
    std::size_t i = 0;
    if (text.substr(0, 2) == "$$") {
        p.dollar = true;
        p.positions = 2;
        i = 2;
    }
    for (; i < text.size() && (text[i] == '#' || text[i] == ','); ++i) {
        ++p.positions;
        if (text[i] == ',') p.grouping = true;
    }
    if (i < text.size() && text[i] == '.') {
        p.point = true;
        for (++i; i < text.size() && text[i] == '#'; ++i) ++p.decimals;
    }
    // Pictures are constants of the programs; anything else is a programming fault.
    if (i != text.size() || (p.positions == 0 && p.decimals == 0))
        throw TmlError("Illegal function call");
    return p;
}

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
// form).
bool picture_of_digits(const Picture& p, bool value_negative, char (&digits)[32], long count, long point,
                       std::string& out) {
    if (p.positions > 40 || p.decimals > 20) return false;
    long keep = point + p.decimals;
    if (keep < count) {
        if (keep < 0) {
            count = 0;
        } else {
            bool up = digits[keep] >= '5';
            count = keep;
            if (up) {
                long i = keep - 1;
                while (i >= 0 && digits[i] == '9') digits[i--] = '0';
                if (i >= 0) {
                    ++digits[i];
                } else {
                    for (long k = count; k > 0; --k) digits[k] = digits[k - 1];
                    digits[0] = '1';
                    ++count;
                    ++point;
                }
            }
            while (count > 0 && digits[count - 1] == '0') --count;
        }
    }
    if (count == 0) point = 0;

    bool negative = value_negative && count > 0;
    long integer_count = count == 0 || point <= 0 ? 0 : point;
    long needed = integer_count + (negative ? 1 : 0) + (p.dollar ? 1 : 0);
    if (p.grouping && integer_count > 0) needed += (integer_count - 1) / 3;
    long excess = needed - p.positions;
    if (excess > 4) return false;

    // The integer digits with their commas; "0" in front of the point when there are none
    // and the picture has room for it.
    char integers[48];
    long integer_length = 0;
    for (long k = 0; k < integer_count; ++k) {
        if (p.grouping && k > 0 && (integer_count - k) % 3 == 0) integers[integer_length++] = ',';
        integers[integer_length++] = k < count ? digits[k] : '0';
    }
    char shown[128];
    long length = 0;
    if (excess > 0) {
        shown[length++] = '%';
    } else {
        long spare = -excess;
        if (integer_length == 0 && spare >= 1) {
            --spare;
            integers[integer_length++] = '0';
        }
        for (long k = 0; k < spare; ++k) shown[length++] = ' ';
    }
    if (negative) shown[length++] = '-';
    if (p.dollar) shown[length++] = '$';
    for (long k = 0; k < integer_length; ++k) shown[length++] = integers[k];
    if (p.point) {
        shown[length++] = '.';
        for (long k = 0; k < p.decimals; ++k) {
            long index = point + k;
            shown[length++] = index >= 0 && index < count ? digits[index] : '0';
        }
    }
    out.assign(shown, static_cast<size_t>(length));
    return true;
}

// The picture of a value below 10^15 on the digits of its shortest decimal.
bool picture_in_place(const Picture& p, double value, std::string& out) {
    double magnitude = std::fabs(value);
    if (!(magnitude < 1e15)) return false;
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

// The significant digits of a plain decimal text as read_plain_decimal reads it (blanks,
// tabs and line feeds ignored, a sign, digits with at most one point, then the end or a
// character that cannot continue a number). False for anything else, or more than 15
// significant digits.
bool plain_decimal_digits(std::string_view text, bool& negative, char (&digits)[32], long& count, long& point) {
    std::size_t i = 0;
    const std::size_t size = text.size();
    auto skip_ignored = [&] {
        while (i < size && ignored(text[i])) ++i;
    };
    skip_ignored();
    if (i < size && text[i] == '&') return false;
    negative = false;
    if (i < size && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    count = 0;
    long integer_places = 0;  // digits before the point, leading zeros dropped
    bool seen_point = false;
    long zeros_after_point = 0;  // before the first significant digit
    for (;;) {
        skip_ignored();
        if (i == size) break;
        char c = text[i];
        if (c == '.' && !seen_point) {
            seen_point = true;
        } else if (is_digit(c)) {
            if (count == 0 && c == '0') {
                if (seen_point) ++zeros_after_point;
            } else {
                if (count == 15) return false;
                digits[count++] = c;
                if (!seen_point) ++integer_places;
            }
        } else {
            if (c == 'E' || c == 'e' || c == 'D' || c == 'd') return false;
            break;
        }
        ++i;
    }
    point = integer_places > 0 ? integer_places : -zeros_after_point;
    while (count > 0 && digits[count - 1] == '0') --count;
    if (count == 0) point = 0;
    return true;
}

}  // namespace

std::string format_picture_of_text(std::string_view picture, std::string_view text) {
    Picture p = parse_picture(picture);
    bool negative = false;
    char digits[32];
    long count = 0, point = 0;
    std::string out;
    if (plain_decimal_digits(text, negative, digits, count, point) &&
        picture_of_digits(p, negative, digits, count, point, out))
        return out;
    return format_picture(picture, text_to_number(text));
}

std::string format_picture(std::string_view picture, double value) {
    Picture p = parse_picture(picture);
    value = displayable(value);
    std::string in_place;
    if (picture_in_place(p, value, in_place)) return in_place;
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
        return std::string("%") + (value < 0 ? "-" : "") + scientific_text(full);
    }

    std::string integers = integer_digits(d);
    if (p.grouping) integers = with_commas(integers);
    std::string out;
    if (excess > 0) {
        out = "%";
    } else {
        long spare = -excess;
        if (integers.empty() && spare >= 1) {
            --spare;
            integers = "0";
        }
        out.assign(spare, ' ');
    }
    if (negative) out += '-';
    if (p.dollar) out += '$';
    out += integers;
    if (p.point) out += "." + fraction_digits(d, p.decimals);
    return out;
}
