// The console: an 80 x 25 cell screen model with the suite's exact write, wrap, scroll and
// tab rules, the two ways of reading keys, the beep, and the printer channel (given its
// device by the program). No terminal code lives here; a Terminal backend shows the model
// and delivers key codes.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "core/text_output.h"

constexpr int screen_rows = 25;
constexpr int screen_columns = 80;

// One cell: a code page 437 byte and a DOS attribute (bits 0-3 foreground, 4-6 background,
// 7 blink).
struct Cell {
    unsigned char ch = ' ';
    unsigned char attr = 0x07;
};

inline int attr_foreground(unsigned char attr) { return attr & 0x0F; }
inline int attr_background(unsigned char attr) { return (attr >> 4) & 0x07; }
inline bool attr_blink(unsigned char attr) { return (attr & 0x80) != 0; }

struct Screen {
    std::array<std::array<Cell, screen_columns>, screen_rows> cells{};  // [row-1][column-1]
    int row = 1;               // cursor, 1-based
    int column = 1;
    bool cursor_visible = true;
    int foreground = 7;        // 0-15, or 16-31 for blinking
    int background = 0;        // 0-7
};

// A key code: one character, or character 0 followed by the scan character.
namespace keys {
inline std::string extended(char scan) { return std::string(1, '\0') + scan; }
inline const std::string f1 = extended(';'), f2 = extended('<'), f3 = extended('='),
                         f4 = extended('>'), f5 = extended('?'), f6 = extended('@'),
                         f7 = extended('A'), f8 = extended('B'), f9 = extended('C'),
                         f10 = extended('D');
inline const std::string shift_f1 = extended('T'), shift_f2 = extended('U'),
                         shift_f3 = extended('V'), shift_f4 = extended('W'),
                         shift_f5 = extended('X'), shift_f6 = extended('Y'),
                         shift_f7 = extended('Z'), shift_f8 = extended('['),
                         shift_f9 = extended('\\'), shift_f10 = extended(']');
// F11 and F12 exist on the keyboard but choose nothing in any program of the suite.
inline const std::string f11 = extended('\x85'), f12 = extended('\x86');
inline const std::string home = extended('G'), end = extended('O'), up = extended('H'),
                         down = extended('P'), page_up = extended('I'),
                         page_down = extended('Q'), left = extended('K'),
                         right = extended('M'), insert = extended('R'),
                         del = extended('S');
inline const std::string enter = "\r", esc = "\x1b", backspace = "\b", tab = "\t";
}  // namespace keys

// What shows the model and delivers keys: the real terminal (terminal.cpp) or a script.
class Terminal {
public:
    virtual ~Terminal() = default;
    // Bring the terminal up to date with the model (only changed cells need to go out).
    virtual void present(const Screen& screen) = 0;
    // The next key code. With wait=false the empty text may come back instead: the real
    // terminal sleeps until a key arrives, a lone Esc becomes due or something else ends
    // the wait (a resize, a continue after a stop), so a polling loop costs nothing while
    // no key is typed; the scripted terminal answers at once.
    virtual std::string next_key(bool wait) = 0;
    virtual void discard_keys() = 0;
    virtual void beep() = 0;
    // A timed display's pause; keys typed meanwhile stay queued.
    virtual void pause_ms(int milliseconds) = 0;
};

// The printer channel: CR LF line ends, fit check against 80 columns, and an automatic
// CR LF after 80 printable characters on a line. The device is opened at the first byte of
// a print job through the opener the program gives it (the printer of TML.CFG); with
// neither a sink nor an opener there is no printer to print on ("Device Fault").
class Printer : public TextOutput {
public:
    using Opener = std::function<std::unique_ptr<PrinterSink>()>;
    void set_sink(std::unique_ptr<PrinterSink> sink) { sink_ = std::move(sink); }
    void set_opener(Opener opener) { opener_ = std::move(opener); }
    void write_text(std::string_view text) override;
    void write_number(std::string_view pictured) override;
    void new_line() override;
    void tab_to(int column) override;
    // Sends what is buffered and closes the sink (the end of a print job).
    void finish();
    int column() const { return count_ + 1; }

private:
    void put(unsigned char ch);
    void emit(std::string_view bytes);
    std::unique_ptr<PrinterSink> sink_;
    Opener opener_;
    int count_ = 0;  // printable characters on the current line
};

class Console : public TextOutput {
public:
    explicit Console(Terminal& terminal) : terminal_(terminal) {}

    Screen screen;
    Printer printer;

    // Screen
    void set_text_mode();
    void clear_screen();
    // 0 for either argument keeps its current value.
    void move_cursor(int row, int column);
    void show_cursor(bool visible);
    void set_colour(int foreground);
    void set_colour(int foreground, int background);
    void write_text(std::string_view text) override;
    void write_number(std::string_view pictured) override;
    void new_line() override;
    void tab_to(int column) override;
    int cursor_row() const { return screen.row; }
    int cursor_column() const { return screen.column; }
    // Writes a text at a position in a colour: the programs' most common drawing step.
    void write_at(int row, int column, int foreground, std::string_view text);

    // Keyboard
    std::string read_key();
    char wait_key();
    // Waits like wait_key, but gives the whole key code (a function key's scan character too).
    std::string wait_key_code();
    void flush_keys();
    void beep();
    // A counting-loop pause of the timed displays: loops 3000 is about 2 s, 4000 about 3 s.
    void pause_loops(int loops);
    // Pushes the model to the terminal (done before every key read and pause).
    void present();

    int beeps() const { return beep_count_; }

private:
    void put_char(unsigned char ch);
    void line_advance();
    Terminal& terminal_;
    int beep_count_ = 0;
};

// A row of the screen as 80 characters (character 0 as blank), for tests and captures;
// a cell's colours are read with attr_foreground / attr_background / attr_blink.
std::string screen_row_text(const Screen& screen, int row);
