/*
 * Converts between code page 437 bytes and UTF-8, one character for each byte. utf8_to_cp437
 * decodes with next_char and looks the character up with code_of; where either fails it writes "?"
 * and goes on, leaving the flag to tell the caller.
 */
#include "exchange/text_code.h"

#include "core/cp437.h"

namespace {

constexpr char32_t null_symbol = 0x2400;

// The next character of a UTF-8 text; 0xFFFFFFFF for a byte that does not begin one.
char32_t next_char(std::string_view text, size_t& i) {
    unsigned char b = static_cast<unsigned char>(text[i++]);
    if (b < 0x80) return b;
    // Bytes 0x80 to 0xC1 cannot begin a character and give -1. Those from 0xF8 up match the 0xE0
    // case, hence the extra test on the next line.
    int more = b >= 0xF0 && b < 0xF8 ? 3 : b >= 0xE0 ? 2 : b >= 0xC2 && b < 0xE0 ? 1 : -1;
    if (more < 0 || b >= 0xF8) return 0xFFFFFFFF;
    char32_t c = b & (0x3F >> more);
    for (int k = 0; k < more; ++k) {
        if (i >= text.size()) return 0xFFFFFFFF;
        unsigned char n = static_cast<unsigned char>(text[i]);
        // The byte that breaks the sequence is not consumed, so the next call reads it as a
        // possible start.
        if ((n & 0xC0) != 0x80) return 0xFFFFFFFF;
        c = (c << 6) | (n & 0x3F);
        ++i;
    }
    return c;
}

unsigned char code_of(char32_t c, bool& ok) {
    ok = true;
    if (c == null_symbol) return 0;
    if (c >= 0x20 && c < 0x7F) return static_cast<unsigned char>(c);
    // Control characters that arrive as themselves (a tab in a note) are kept as the code.
    if (c < 0x20) return static_cast<unsigned char>(c);
    // The graphic characters of 1-31 and 127 are looked up here, since only results from 128 up
    // are accepted from cp437_from_unicode.
    for (int code = 1; code < 32; ++code)
        if (cp437_to_unicode(static_cast<unsigned char>(code)) == c) return static_cast<unsigned char>(code);
    if (cp437_to_unicode(127) == c) return 127;
    unsigned char high = cp437_from_unicode(c);
    if (high >= 128) return high;
    ok = false;
    return '?';
}

}  // namespace

std::string cp437_to_utf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    append_cp437_as_utf8(out, bytes);
    return out;
}

void append_cp437_as_utf8(std::string& out, std::string_view bytes) {
    for (char b : bytes) {
        unsigned char code = static_cast<unsigned char>(b);
        if (code == 0)
            append_utf8(out, null_symbol);
        else if (code >= 0x20 && code < 0x7F)
            out += b;
        else
            append_utf8(out, cp437_to_unicode(code));
    }
}

std::string utf8_to_cp437(std::string_view text, bool* unmapped) {
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        char32_t c = next_char(text, i);
        bool ok = c != 0xFFFFFFFF;
        unsigned char code = ok ? code_of(c, ok) : '?';
        // The flag is set but never cleared, so the caller must start it at false.
        if (!ok && unmapped) *unmapped = true;
        out += static_cast<char>(code);
    }
    return out;
}

size_t utf8_length(std::string_view text) {
    size_t n = 0;
    for (char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}
