// Turns the bytes a terminal sends into the suite's key codes (one character, or character
// 0 followed by the scan character; see keys:: in console.h). The decoder is fed bytes and
// the milliseconds that pass between them; it reads no clock and no file, so every
// terminal's sequences can be checked as a table.
//
// What it knows without terminfo: the forms xterm, tmux, screen, rxvt and the Linux console
// send for F1-F10, Shift+F1-F10 and the cursor block (normal and application cursor mode).
// The Linux console's default keymap sends F11-F20 (CSI 23~ .. CSI 34~) for Shift+F1-F10,
// so without terminfo those strings read as Shift+F1-F10. xterm and its kin send the same
// CSI 23~ and CSI 24~ for their own F11 and F12; the terminal's terminfo tells the two
// apart (see seed_from_terminfo).
//
// Ordinary bytes: 127 and 8 both arrive as Backspace (8), 10 as Enter (13), Ctrl+C as the
// character 3, byte 0 is dropped. A lone Esc becomes Esc once the timeout passes with no
// further byte. Any other complete escape sequence that is not a known key (Alt+letter,
// Ctrl+arrow, focus reports, ...) is swallowed, never delivered as printable bytes; so is a
// sequence left unfinished when the timeout passes. A UTF-8 character is delivered as its
// code page 437 code (>= 128) when the code page has it, otherwise dropped.
//
// A device control string (Esc P ... Esc \), the form in which a terminal answers a
// question put to it, is no key: its text between the introducer and the terminator is set
// aside as a report (take_report), so an answer never types its letters into a field.
#pragma once

#include <deque>
#include <map>
#include <string>
#include <string_view>

class KeyDecoder {
public:
    // About 50 ms: 25 ms splits sequences that a slow link delivers in pieces, 1 s feels
    // slow on a lone Esc.
    static constexpr int default_escape_timeout_ms = 50;

    explicit KeyDecoder(int escape_timeout_ms = default_escape_timeout_ms);

    // Bytes as they arrive. Time passing before them must be reported with elapse() first.
    void feed(std::string_view bytes);
    // Milliseconds that passed with no byte arriving.
    void elapse(int milliseconds);

    bool has_key() const { return !ready_.empty(); }
    // The oldest decoded key code; the empty text when none is ready.
    std::string take_key();
    // Milliseconds until a half-received sequence times out; -1 when none is pending.
    int ms_until_timeout() const;
    // Drops every decoded key and any half-received sequence (typed-ahead keys discarded).
    // A report already complete stays.
    void clear();

    bool has_report() const { return !reports_.empty(); }
    // The oldest device control string's text ("1$r2 q" of Esc P 1$r2 q Esc \); the empty
    // text when none came.
    std::string take_report();

    // Adds one escape sequence for a key code. The sequence must start with Esc and be
    // complete by the escape-sequence grammar; a sequence already known keeps its meaning.
    // Returns whether it was added.
    bool add_sequence(const std::string& bytes, const std::string& key);
    // Adds the key strings of the terminal's terminfo entry, by capability name ("kf1",
    // "khome", "kcuu1", ...). Shift+F1 is kf11 on terminals whose kf11-kf20 are CSI 23~ ..
    // CSI 34~ (Linux console, rxvt) and kf13 on the others (xterm, cons25). On the others
    // kf11 and kf12 are F11 and F12, even where their strings are the ones the Linux
    // console sends for Shift+F1 and Shift+F2.
    void seed_from_terminfo(const std::map<std::string, std::string>& strings);

    // The key code a complete sequence stands for; the empty text for an unknown one.
    std::string key_for(const std::string& bytes) const;

private:
    enum class Scan { incomplete, complete, broken };
    static Scan scan_escape(std::string_view bytes);
    void put_byte(unsigned char byte);
    void put_plain(unsigned char byte);
    void put_utf8(unsigned char byte);
    void finish_escape();
    void put_string_byte(unsigned char byte);
    bool partial() const { return !pending_.empty() || utf8_needed_ > 0 || skipping_ || in_string_; }
    void deliver(std::string key) { ready_.push_back(std::move(key)); }

    int timeout_ms_;
    std::map<std::string, std::string> sequences_;
    std::string pending_;   // an escape sequence so far (starts with Esc)
    std::string utf8_;      // a UTF-8 character so far
    int utf8_needed_ = 0;   // continuation bytes still to come
    int idle_ms_ = 0;       // time since the last byte of what is pending
    bool skipping_ = false; // inside an over-long sequence, waiting for its end
    bool in_string_ = false; // inside a device control string; pending_ holds its text
    std::deque<std::string> ready_;
    std::deque<std::string> reports_;
};
