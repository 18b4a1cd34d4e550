// Numbers as the suite stores and shows them: the 2-byte integer and the all-zero double of
// record fields, the text form of a double, reading text back, rounding to integers, and
// the numeric pictures of screens, printouts and report files.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// Little-endian two's complement, low byte first.
std::string int16_to_bytes(int value);
// From the first two bytes; fewer than 2 bytes is "Illegal function call".
int bytes_to_int16(std::string_view bytes);
// The eight zero bytes that stand for the value 0 in the 8-byte double encoding.
std::string double_zero_bytes();

// The text form: leading blank or "-", 16 significant digits, fixed or "D" notation
// (" 12.5", "-3", " .05", " 1.25D-18").
std::string number_to_text(double value);
// Whether number_to_text(value) is the text, decided on the text's own digits: true only
// when it is; false when it is not, or when the digits cannot tell (the caller then writes
// the number to compare). A check of a long log holds some 65,000 stored totals and MPGs
// against the values they stand for, nearly all of them plain decimals of a few digits.
bool surely_number_text(std::string_view text, double value);
// Blanks, tabs and line feeds ignored; stops at the first character that cannot continue
// the number; "E"/"D" exponents; "&H" hexadecimal and "&O"/"&" octal; no digits gives 0.
double text_to_number(std::string_view text);
// The one strict reading of a number that comes from outside (an imported cell, a value
// on the command line): an optional "-" where the field allows a sign, digits, at most one
// "." with digits on at least one side of it, and nothing else: no blanks, no exponent, no
// hexadecimal, no stray letter ("1O.50" is no number, where text_to_number would read 1).
// Nothing when the text is not such a number. What a tracker writes around its numbers
// (a currency, thousands separators, a decimal comma) is taken off before, by name.
std::optional<double> read_strict_number(std::string_view text, bool sign_allowed = false);
// Halves away from zero; "Overflow" outside -32768..32767.
int round_to_int(double value);
// The value as a single (nearest, ties to even) and back, where a value is kept in a single.
double to_single(double value);

// A numeric picture of "#", ",", "." and "$$" ("###.##", "#####,.#", "$$####,.##"), read
// once: a report pictures the numbers of every line with the same few. Anything else is
// "Illegal function call" (pictures are constants of the programs).
struct NumericPicture {
    explicit NumericPicture(std::string_view text);
    int width = 0;      // characters of the picture, and of what it shows in range
    int positions = 0;  // left of the point, "$$" included
    int decimals = 0;
    bool grouping = false;
    bool dollar = false;
    bool point = false;
    // The most characters it can give: its width, or some more for a value too wide for
    // it (up to four digits beyond the picture, or the scientific form behind "%").
    int room() const { return width + 24; }
};

// A value through a numeric picture: rounds on the decimal the value stands for (its
// shortest round-trip text), half away from zero; a value too wide for the picture comes
// out behind "%".
std::string format_picture(std::string_view picture, double value);
// format_picture(picture, text_to_number(text)), read and pictured on the text's own digits
// where the text is a plain decimal of up to 15 significant digits (the typed shape of
// every log field): such a text is the shortest decimal of its value, so no conversion to
// and from binary is needed. A report over a long log pictures some 130,000 fields.
std::string format_picture_of_text(std::string_view picture, std::string_view text);

// A number field read once for both its value and its picture: a report adds up the
// amounts of a line and shows them. Where the text is a plain decimal its digits are kept,
// and the picture is made on them as format_picture_of_text does.
struct FieldNumber {
    double value = 0;  // text_to_number(text)
    bool plain = false;
    bool negative = false;
    signed char count = 0;
    short point = 0;
    char digits[16];  // the first count of them
};
// Read into the number where it stays: the digits are written a byte at a time, and a copy
// of the whole number read right after would wait for them.
void read_field_number(std::string_view text, FieldNumber& number);
inline FieldNumber read_field_number(std::string_view text) {
    FieldNumber number;
    read_field_number(text, number);
    return number;
}

// Pictures written into a line being built, which must have room() characters left; the
// end of what was written. The first is format_picture, the second format_picture_of_text
// of the number's text; the last shows the picture's width in blanks unless the value is
// above 0 (the reports leave a field without an amount blank).
char* put_picture(char* out, const NumericPicture& picture, double value);
char* put_picture(char* out, const NumericPicture& picture, const FieldNumber& number);
char* put_positive_picture(char* out, const NumericPicture& picture, const FieldNumber& number);
