/*
 * Translates both ways between key codes and Key values through one table, searched from the
 * front. The table holds the extended keys first and the plain keys after them, and classify_key
 * picks the part to search by whether the code starts with character 0. key_code goes by the
 * position of its match to choose between the two forms.
 */
#include "screen/keys.h"

#include <array>
#include <utility>

namespace {

// The scan character of every extended key the suite knows.
constexpr std::array<std::pair<Key, char>, 38> scans = {{
    {Key::f1, ';'},        {Key::f2, '<'},        {Key::f3, '='},        {Key::f4, '>'},
    {Key::f5, '?'},        {Key::f6, '@'},        {Key::f7, 'A'},        {Key::f8, 'B'},
    {Key::f9, 'C'},        {Key::f10, 'D'},       {Key::f11, '\x85'},    {Key::f12, '\x86'},
    {Key::shift_f1, 'T'},  {Key::shift_f2, 'U'},  {Key::shift_f3, 'V'},  {Key::shift_f4, 'W'},
    {Key::shift_f5, 'X'},  {Key::shift_f6, 'Y'},  {Key::shift_f7, 'Z'},  {Key::shift_f8, '['},
    {Key::shift_f9, '\\'}, {Key::shift_f10, ']'}, {Key::shift_f11, '\x87'}, {Key::shift_f12, '\x88'},
    {Key::home, 'G'},      {Key::end, 'O'},       {Key::up, 'H'},        {Key::down, 'P'},
    {Key::page_up, 'I'},   {Key::page_down, 'Q'}, {Key::left, 'K'},      {Key::right, 'M'},
    {Key::insert, 'R'},    {Key::del, 'S'},
    // The plain keys, by their character.
    {Key::enter, '\r'},    {Key::esc, '\x1b'},    {Key::backspace, '\b'}, {Key::tab, '\t'},
}};
// The split keeps two meanings of a character apart: 'G' after character 0 is Home, while 'G'
// alone must stay a letter. An extended key added to the table must stand before the plain ones
// and raise this count.
constexpr std::size_t extended_count = 34;

}  // namespace

Key classify_key(std::string_view code) {
    if (code.empty()) return Key::none;
    if (code.size() >= 2 && code[0] == '\0') {
        for (std::size_t i = 0; i < extended_count; ++i)
            if (scans[i].second == code[1]) return scans[i].first;
        return Key::other_extended;
    }
    for (std::size_t i = extended_count; i < scans.size(); ++i)
        if (scans[i].second == code[0]) return scans[i].first;
    return Key::character;
}

std::string key_code(Key key) {
    for (std::size_t i = 0; i < scans.size(); ++i) {
        if (scans[i].first != key) continue;
        // Built by count, since a literal "\0" would convert to an empty text.
        if (i < extended_count) return std::string(1, '\0') + scans[i].second;
        return std::string(1, scans[i].second);
    }
    return {};
}

bool is_paging_key(Key key) {
    return key == Key::page_up || key == Key::page_down || key == Key::home || key == Key::end;
}

bool is_extended_key(Key key) {
    switch (key) {
    case Key::none:
    case Key::character:
    case Key::enter:
    case Key::esc:
    case Key::backspace:
    case Key::tab: return false;
    default: return true;
    }
}
