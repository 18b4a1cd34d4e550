/*
 * Turns code page 437 bytes into something a terminal can show. Two pairs of tables, one Unicode
 * and one ASCII, cover codes 0-31 and 128-255, while 127 is a case of its own and the rest pass
 * through. cell_glyph picks the pair by its utf8 flag, and outside_text sends each byte that is
 * not printable ASCII or a line end through it.
 */
#include "core/cp437.h"

#include <cstring>

#include <locale.h>

#include <langinfo.h>

#include <string_view>

namespace {

// Codes 1-31 and 127 have glyphs of their own in the code page.
constexpr std::u32string_view cp437_low =
    U"\u0020☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼";
constexpr std::u32string_view cp437_high =
    U"ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»"
    U"░▒▓│┤╡╢╖╕╣║╗╝╜╛┐└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀"
    U"αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00A0";
// The lookups index without a bounds check, so each table needs exactly one entry per code, in
// code order.
static_assert(cp437_low.size() == 32 && cp437_high.size() == 128);

// ASCII stand-ins where the locale cannot show the code page's own characters.
constexpr std::string_view ascii_low = " oo******oo*****><|!PS_|^v><L-^v";
constexpr std::string_view ascii_high =
    "CueaaaaceeeiiiAA"
    "EaAooouuyOUcLYPf"
    "aiounNao?--24!<>"
    ":##|++++++|+++++"
    "++++-++++++++=++"
    "+++++++++++#_||-"
    "aBGpSsutFOOd8fen"
    "=+><()/~o..vn2# ";
static_assert(ascii_low.size() == 32 && ascii_high.size() == 128);

}  // namespace

void append_utf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        // Three bytes carry 4, 6 and 6 bits: the shade U+2592 (code 177) becomes E2 96 92.
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

char32_t cp437_to_unicode(unsigned char code) {
    if (code < 32) return cp437_low[code];
    if (code == 127) return U'⌂';
    if (code < 128) return code;
    return cp437_high[code - 128];
}

unsigned char cp437_from_unicode(char32_t code_point) {
    auto at = cp437_high.find(code_point);
    // 0 can mean "none" because a match gives at least 128. ASCII characters are not in this table
    // and give 0 too.
    return at == std::u32string_view::npos ? 0 : static_cast<unsigned char>(128 + at);
}

char cp437_to_ascii(unsigned char code) {
    if (code < 32) return ascii_low[code];
    if (code == 127) return '^';
    if (code < 128) return static_cast<char>(code);
    return ascii_high[code - 128];
}

std::string cell_glyph(unsigned char code, bool utf8) {
    std::string out;
    if (utf8)
        append_utf8(out, cp437_to_unicode(code));
    else
        out += cp437_to_ascii(code);
    return out;
}


std::string outside_text(std::string_view text, bool utf8) {
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        unsigned char c = static_cast<unsigned char>(ch);
        // An escape byte (27) leaves here as a left arrow or '<', and a tab is replaced as well.
        if ((c >= 32 && c < 127) || c == '\n')
            out += ch;
        else
            out += cell_glyph(c, utf8);
    }
    return out;
}

bool outside_locale_is_utf8() {
    // The empty name takes the locale from the environment; the program's own locale stays as it
    // is.
    locale_t locale = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
    if (locale == static_cast<locale_t>(0)) return false;
    // The name belongs to the locale object, so it is compared before freelocale.
    bool utf8 = std::strcmp(nl_langinfo_l(CODESET, locale), "UTF-8") == 0;
    freelocale(locale);
    return utf8;
}
