#include "screen/key_decoder.h"

#include <algorithm>
#include <initializer_list>
#include <utility>

#include "screen/console.h"
#include "core/cp437.h"

namespace {

constexpr unsigned char esc = 0x1B;
// Longer than any key sequence; a run of parameter bytes beyond it is noise.
constexpr std::size_t longest_sequence = 32;
// Longer than any answer a terminal gives to the suite's questions; the rest is not kept.
constexpr std::size_t longest_report = 64;

bool is_parameter(unsigned char b) { return b >= 0x30 && b <= 0x3F; }
bool is_intermediate(unsigned char b) { return b >= 0x20 && b <= 0x2F; }
bool is_final(unsigned char b) { return b >= 0x40 && b <= 0x7E; }

}  // namespace

KeyDecoder::KeyDecoder(int escape_timeout_ms) : timeout_ms_(escape_timeout_ms) {
    auto add_all = [this](std::initializer_list<const char*> forms, const std::string& key) {
        for (const char* form : forms) add_sequence(form, key);
    };
    // Function keys. SS3 P-S: xterm, tmux, screen. CSI 11-15~: rxvt and old xterm.
    // CSI [ A-E: the Linux console.
    add_all({"\x1bOP", "\x1b[11~", "\x1b[[A"}, keys::f1);
    add_all({"\x1bOQ", "\x1b[12~", "\x1b[[B"}, keys::f2);
    add_all({"\x1bOR", "\x1b[13~", "\x1b[[C"}, keys::f3);
    add_all({"\x1bOS", "\x1b[14~", "\x1b[[D"}, keys::f4);
    add_all({"\x1b[15~", "\x1b[[E"}, keys::f5);
    add_all({"\x1b[17~"}, keys::f6);
    add_all({"\x1b[18~"}, keys::f7);
    add_all({"\x1b[19~"}, keys::f8);
    add_all({"\x1b[20~"}, keys::f9);
    add_all({"\x1b[21~"}, keys::f10);
    // Shift+F1-F10. CSI 1;2 P-S and CSI n;2~: xterm and tmux (whatever TERM the program
    // has, so also under TERM=screen, whose terminfo lacks them). SS3 2 P-S: older xterm
    // and konsole. CSI 23-34~: the F11-F20 strings that the Linux console's default keymap
    // (and rxvt) send for Shift+F1-F10.
    add_all({"\x1b[1;2P", "\x1bO2P", "\x1b[23~"}, keys::shift_f1);
    add_all({"\x1b[1;2Q", "\x1bO2Q", "\x1b[24~"}, keys::shift_f2);
    add_all({"\x1b[1;2R", "\x1bO2R", "\x1b[25~"}, keys::shift_f3);
    add_all({"\x1b[1;2S", "\x1bO2S", "\x1b[26~"}, keys::shift_f4);
    add_all({"\x1b[15;2~", "\x1b[28~"}, keys::shift_f5);
    add_all({"\x1b[17;2~", "\x1b[29~"}, keys::shift_f6);
    add_all({"\x1b[18;2~", "\x1b[31~"}, keys::shift_f7);
    add_all({"\x1b[19;2~", "\x1b[32~"}, keys::shift_f8);
    add_all({"\x1b[20;2~", "\x1b[33~"}, keys::shift_f9);
    add_all({"\x1b[21;2~", "\x1b[34~"}, keys::shift_f10);
    // The cursor block. CSI 1~/4~: tmux, screen, the Linux console; CSI 7~/8~: rxvt;
    // CSI H/F and SS3 H/F: xterm in normal and application cursor mode.
    add_all({"\x1b[1~", "\x1b[7~", "\x1b[H", "\x1bOH"}, keys::home);
    add_all({"\x1b[4~", "\x1b[8~", "\x1b[F", "\x1bOF"}, keys::end);
    add_all({"\x1b[5~"}, keys::page_up);
    add_all({"\x1b[6~"}, keys::page_down);
    add_all({"\x1b[2~"}, keys::insert);
    add_all({"\x1b[3~"}, keys::del);
    add_all({"\x1b[A", "\x1bOA"}, keys::up);
    add_all({"\x1b[B", "\x1bOB"}, keys::down);
    add_all({"\x1b[C", "\x1bOC"}, keys::right);
    add_all({"\x1b[D", "\x1bOD"}, keys::left);
    // A terminal left in keypad application mode by an earlier program sends SS3 forms for
    // the numeric keypad; they still type digits and Enter.
    const std::string keypad = "pqrstuvwxy";
    for (std::size_t i = 0; i < keypad.size(); ++i)
        add_sequence(std::string("\x1bO") + keypad[i], std::string(1, static_cast<char>('0' + i)));
    add_sequence("\x1bOM", keys::enter);
    add_sequence("\x1bOn", ".");
    add_sequence("\x1bOk", "+");
    add_sequence("\x1bOm", "-");
    add_sequence("\x1bOj", "*");
    add_sequence("\x1bOo", "/");
    add_sequence("\x1bOl", ",");
}

KeyDecoder::Scan KeyDecoder::scan_escape(std::string_view bytes) {
    // Pre: bytes[0] is Esc and bytes[1] is '[' or 'O'.
    if (bytes.size() <= 2) return Scan::incomplete;
    auto at = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    if (at(1) == '[' && at(2) == '[') {
        // The Linux console's F1-F5: CSI [ and one more letter.
        if (bytes.size() == 3) return Scan::incomplete;
        return bytes.size() == 4 && is_final(at(3)) ? Scan::complete : Scan::broken;
    }
    bool intermediates = false;
    for (std::size_t i = 2; i < bytes.size(); ++i) {
        unsigned char b = at(i);
        bool last = i + 1 == bytes.size();
        // rxvt ends its Shift forms with "$" (Shift+F11 is CSI 23$); a terminal sends no
        // other sequence with "$" unless asked for a report, which the suite never does.
        if (b == '$' && at(1) == '[' && !intermediates) return last ? Scan::complete : Scan::broken;
        if (is_parameter(b) && !intermediates) continue;
        if (is_intermediate(b) && at(1) == '[') {
            intermediates = true;
            continue;
        }
        if (is_final(b) && last) return Scan::complete;
        return Scan::broken;
    }
    return Scan::incomplete;
}

bool KeyDecoder::add_sequence(const std::string& bytes, const std::string& key) {
    if (bytes.size() < 3 || static_cast<unsigned char>(bytes[0]) != esc) return false;
    if (bytes[1] != '[' && bytes[1] != 'O') return false;
    for (std::size_t n = 3; n < bytes.size(); ++n)
        if (scan_escape(std::string_view(bytes).substr(0, n)) != Scan::incomplete) return false;
    if (scan_escape(bytes) != Scan::complete) return false;
    return sequences_.emplace(bytes, key).second;
}

void KeyDecoder::seed_from_terminfo(const std::map<std::string, std::string>& strings) {
    auto value = [&](const std::string& name) {
        auto it = strings.find(name);
        return it == strings.end() ? std::string() : it->second;
    };
    const std::string* function_keys[] = {&keys::f1, &keys::f2, &keys::f3, &keys::f4, &keys::f5,
                                          &keys::f6, &keys::f7, &keys::f8, &keys::f9, &keys::f10};
    const std::string* shifted_keys[] = {&keys::shift_f1, &keys::shift_f2, &keys::shift_f3,
                                         &keys::shift_f4, &keys::shift_f5, &keys::shift_f6,
                                         &keys::shift_f7, &keys::shift_f8, &keys::shift_f9,
                                         &keys::shift_f10};
    // Terminals whose kf11-kf20 are the DEC strings CSI 23~ .. CSI 34~ (the Linux
    // console, rxvt, vt220) send F11 for Shift+F1; the others follow the PC rule of twelve
    // function keys with Shift adding 12 (xterm: kf13 = CSI 1;2 P, cons25: kf13 = CSI Y).
    int shift_offset = value("kf13") == "\x1b[25~" ? 10 : 12;
    if (shift_offset == 12) {
        // xterm's F11 and F12 are CSI 23~ and CSI 24~, which the table above reads as the
        // Linux console's Shift+F1 and Shift+F2: here terminfo says which keys they are.
        for (const auto& [name, key] : {std::pair{"kf11", &keys::f11}, std::pair{"kf12", &keys::f12}}) {
            std::string bytes = value(name);
            auto known = sequences_.find(bytes);
            if (known == sequences_.end())
                add_sequence(bytes, *key);
            else if (known->second == keys::shift_f1 || known->second == keys::shift_f2)
                known->second = *key;
        }
    }
    for (int n = 1; n <= 10; ++n) {
        add_sequence(value("kf" + std::to_string(n)), *function_keys[n - 1]);
        add_sequence(value("kf" + std::to_string(n + shift_offset)), *shifted_keys[n - 1]);
    }
    const std::pair<const char*, const std::string*> cursor_block[] = {
        {"khome", &keys::home},  {"kend", &keys::end},     {"kpp", &keys::page_up},
        {"knp", &keys::page_down}, {"kich1", &keys::insert}, {"kdch1", &keys::del},
        {"kcuu1", &keys::up},    {"kcud1", &keys::down},   {"kcub1", &keys::left},
        {"kcuf1", &keys::right}, {"kent", &keys::enter}};
    for (const auto& [name, key] : cursor_block) add_sequence(value(name), *key);
}

std::string KeyDecoder::key_for(const std::string& bytes) const {
    auto it = sequences_.find(bytes);
    return it == sequences_.end() ? std::string() : it->second;
}

void KeyDecoder::feed(std::string_view bytes) {
    for (char c : bytes) {
        put_byte(static_cast<unsigned char>(c));
        idle_ms_ = 0;
    }
}

void KeyDecoder::put_string_byte(unsigned char byte) {
    bool after_esc = !pending_.empty() && static_cast<unsigned char>(pending_.back()) == esc;
    if (after_esc) {
        pending_.pop_back();
        in_string_ = false;
        if (byte == '\\') {
            reports_.push_back(std::move(pending_));
            pending_.clear();
            return;
        }
        // Esc and anything but the terminator: the string was cut off, and the Esc begins
        // what comes next.
        pending_.assign(1, static_cast<char>(esc));
        put_byte(byte);
        return;
    }
    if (byte == esc || pending_.size() < longest_report) pending_ += static_cast<char>(byte);
}

void KeyDecoder::put_byte(unsigned char byte) {
    if (in_string_) {
        put_string_byte(byte);
        return;
    }
    if (skipping_) {
        // The rest of an over-long sequence, up to its final byte.
        if (is_parameter(byte) || is_intermediate(byte)) return;
        skipping_ = false;
        if (is_final(byte)) return;
    }
    if (utf8_needed_ > 0) {
        if ((byte & 0xC0) == 0x80) {
            utf8_ += static_cast<char>(byte);
            if (--utf8_needed_ == 0) {
                char32_t cp = 0;
                auto lead = static_cast<unsigned char>(utf8_[0]);
                cp = utf8_.size() == 2 ? (lead & 0x1F) : utf8_.size() == 3 ? (lead & 0x0F) : (lead & 0x07);
                for (std::size_t i = 1; i < utf8_.size(); ++i)
                    cp = (cp << 6) | (static_cast<unsigned char>(utf8_[i]) & 0x3F);
                utf8_.clear();
                unsigned char code = cp437_from_unicode(cp);
                if (code >= 128) deliver(std::string(1, static_cast<char>(code)));
            }
            return;
        }
        // A broken character: drop what came of it and read this byte afresh.
        utf8_.clear();
        utf8_needed_ = 0;
    }
    if (!pending_.empty()) {
        if (pending_.size() == 1) {
            if (byte == '[' || byte == 'O') {
                pending_ += static_cast<char>(byte);
                return;
            }
            if (byte == 'P') {  // a device control string: a terminal's answer
                pending_.clear();
                in_string_ = true;
                return;
            }
            if (byte == esc) {  // Esc pressed twice
                deliver(keys::esc);
                return;
            }
            pending_.clear();
            if (byte >= 0x20 && byte <= 0x7F) return;  // Alt+key: not a key of the suite
            deliver(keys::esc);  // Esc, then a control byte or a UTF-8 character
        } else {
            pending_ += static_cast<char>(byte);
            if (pending_.size() > longest_sequence) {
                pending_.clear();
                skipping_ = true;
                return;
            }
            switch (scan_escape(pending_)) {
            case Scan::incomplete:
                return;
            case Scan::complete:
                finish_escape();
                return;
            case Scan::broken:
                // Whatever came so far is dropped; the byte that broke it starts afresh
                // (an Esc begins a new sequence, Enter is still Enter).
                pending_.clear();
                break;
            }
        }
    }
    if (byte == esc) {
        pending_.assign(1, static_cast<char>(esc));
    } else if (byte >= 0x80) {
        put_utf8(byte);
    } else {
        put_plain(byte);
    }
}

void KeyDecoder::finish_escape() {
    std::string key = key_for(pending_);
    pending_.clear();
    if (!key.empty()) deliver(key);
}

void KeyDecoder::put_plain(unsigned char byte) {
    switch (byte) {
    case 0:
        return;  // Ctrl+Space: a key code of one character 0 would read as an extended key
    case 127:
        deliver(keys::backspace);
        return;
    case 10:
        deliver(keys::enter);
        return;
    default:
        deliver(std::string(1, static_cast<char>(byte)));
    }
}

void KeyDecoder::put_utf8(unsigned char byte) {
    if (byte >= 0xC2 && byte <= 0xDF) {
        utf8_needed_ = 1;
    } else if (byte >= 0xE0 && byte <= 0xEF) {
        utf8_needed_ = 2;
    } else if (byte >= 0xF0 && byte <= 0xF4) {
        utf8_needed_ = 3;
    } else {
        return;  // a stray continuation byte or an invalid lead byte
    }
    utf8_.assign(1, static_cast<char>(byte));
}

void KeyDecoder::elapse(int milliseconds) {
    if (!partial()) {
        idle_ms_ = 0;
        return;
    }
    idle_ms_ += std::max(milliseconds, 0);
    if (idle_ms_ < timeout_ms_) return;
    if (pending_.size() == 1 && !in_string_) deliver(keys::esc);
    // An unfinished sequence or character is dropped, never shown as its bytes.
    pending_.clear();
    utf8_.clear();
    utf8_needed_ = 0;
    skipping_ = false;
    in_string_ = false;
    idle_ms_ = 0;
}

std::string KeyDecoder::take_report() {
    if (reports_.empty()) return {};
    std::string report = std::move(reports_.front());
    reports_.pop_front();
    return report;
}

std::string KeyDecoder::take_key() {
    if (ready_.empty()) return {};
    std::string key = std::move(ready_.front());
    ready_.pop_front();
    return key;
}

int KeyDecoder::ms_until_timeout() const {
    if (!partial()) return -1;
    return std::max(timeout_ms_ - idle_ms_, 0);
}

void KeyDecoder::clear() {
    skipping_ = false;
    in_string_ = false;
    ready_.clear();
    pending_.clear();
    utf8_.clear();
    utf8_needed_ = 0;
    idle_ms_ = 0;
}
