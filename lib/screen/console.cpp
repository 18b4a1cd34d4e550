/*
 * Text and control codes change an in-memory grid here, and the terminal sees the result only when
 * present runs; the key reads and pause_loops run it first. Characters go through put_char, which
 * stamps each cell with the current colours and leaves row ends to line_advance. The printer half
 * applies the same fit and wrap rules to a count of characters on the line, and passes bytes to a
 * sink opened on first use and dropped by finish.
 */
#include "screen/console.h"

#include "core/errors.h"

namespace {

// Blink is held in bit 7, so a foreground of 16-31 is split: 20 on background 1 gives 4, plus
// 0x10, plus 0x80, which is 0x94.
unsigned char make_attr(int foreground, int background) {
    unsigned char attr = static_cast<unsigned char>((foreground & 0x0F) | ((background & 0x07) << 4));
    if (foreground >= 16) attr |= 0x80;
    return attr;
}

}  // namespace

// ---- Screen ----

void Console::set_text_mode() {
    // The screen is always in the 80 x 25 text mode, so selecting it again changes nothing.
}

void Console::clear_screen() {
    Cell blank{' ', make_attr(screen.foreground, screen.background)};
    for (auto& row : screen.cells) row.fill(blank);
    screen.row = 1;
    screen.column = 1;
}

void Console::move_cursor(int row, int column) {
    if (row == 0) row = screen.row;
    if (column == 0) column = screen.column;
    // Zeros are replaced before this test, and nothing is stored until both values pass, so a
    // refused move leaves the cursor where it was.
    if (row < 1 || row > screen_rows || column < 1 || column > screen_columns)
        throw TmlError("Illegal function call");
    screen.row = row;
    screen.column = column;
}

void Console::show_cursor(bool visible) { screen.cursor_visible = visible; }

void Console::set_colour(int foreground) {
    if (foreground < 0 || foreground > 31) throw TmlError("Illegal function call");
    screen.foreground = foreground;
}

void Console::set_colour(int foreground, int background) {
    set_colour(foreground);
    if (background < 0 || background > 7) throw TmlError("Illegal function call");
    screen.background = background;
}

void Console::line_advance() {
    screen.column = 1;
    if (screen.row <= 23) {
        ++screen.row;
        return;
    }
    // Rows 24 and 25 scroll the upper 24 rows; row 25 itself never moves.
    for (int r = 0; r < 23; ++r) screen.cells[r] = screen.cells[r + 1];
    // The freed row takes the current colours, not those of the text that scrolled. The cursor
    // ends on row 24 even when it came from row 25.
    screen.cells[23].fill(Cell{' ', make_attr(screen.foreground, screen.background)});
    screen.row = 24;
}

void Console::put_char(unsigned char ch) {
    switch (ch) {
    case 7:
        beep();
        return;
    case 10:
    case 13:
        line_advance();
        return;
    case 12:
        clear_screen();
        return;
    case 28:
        if (screen.column == screen_columns)
            line_advance();
        else
            ++screen.column;
        return;
    case 29:
        if (screen.column > 1) {
            --screen.column;
        } else if (screen.row > 1) {
            --screen.row;
            screen.column = screen_columns;
        }
        return;
    default:
        break;
    }
    screen.cells[screen.row - 1][screen.column - 1] =
        Cell{ch, make_attr(screen.foreground, screen.background)};
    // Filling column 80 moves on at once, so a write there on row 24 or 25 scrolls, and a new_line
    // after a full row leaves a blank one.
    if (screen.column == screen_columns)
        line_advance();
    else
        ++screen.column;
}

void Console::write_text(std::string_view text) {
    // A text that does not fit in the rest of the row starts on the next one.
    if (static_cast<int>(text.size()) > screen_columns + 1 - screen.column && screen.column != 1)
        line_advance();
    // From column 71 ten characters fit and eleven start a new row; a text longer than 80 still
    // wraps in put_char.
    for (char c : text) put_char(static_cast<unsigned char>(c));
}

void Console::write_number(std::string_view pictured) {
    for (char c : pictured) put_char(static_cast<unsigned char>(c));
}

void Console::new_line() { line_advance(); }

void Console::tab_to(int column) {
    // Zero-based and folded into 0-79 for zero and negative columns too: 81 gives 0, and 0 gives
    // 79. Cells passed over are overwritten with blanks.
    int target = ((column - 1) % screen_columns + screen_columns) % screen_columns;
    if (target < screen.column - 1) line_advance();
    while (screen.column - 1 < target) put_char(' ');
}

void Console::write_at(int row, int column, int foreground, std::string_view text) {
    move_cursor(row, column);
    set_colour(foreground);
    write_text(text);
}

// ---- Keyboard ----

void Console::present() { terminal_.present(screen); }

std::string Console::read_key() {
    present();
    return terminal_.next_key(false);
}

char Console::wait_key() {
    return wait_key_code()[0];  // an extended key gives character 0; its scan character is dropped
}

std::string Console::wait_key_code() {
    present();
    // The loop drops empty answers, so wait_key can take the first character without a test.
    std::string key;
    while (key.empty()) key = terminal_.next_key(true);
    return key;
}

void Console::flush_keys() { terminal_.discard_keys(); }

void Console::beep() {
    ++beep_count_;
    terminal_.beep();
}

void Console::pause_loops(int loops) {
    present();
    terminal_.pause_ms(loops * 3 / 4);
}

// ---- Printer ----

void Printer::emit(std::string_view bytes) {
    if (!sink_) {
        if (!opener_) throw TmlError("Device Fault");
        // The opener is kept after finish, so the first byte of the next job opens a fresh sink.
        sink_ = opener_();
    }
    sink_->send(bytes);
}

void Printer::put(unsigned char ch) {
    char c = static_cast<char>(ch);
    emit(std::string_view(&c, 1));
    if (ch < 32) return;
    // The printer ends a line by itself after 80 printable characters.
    if (++count_ == 80) {
        emit("\r\n");
        count_ = 0;
    }
}

void Printer::write_text(std::string_view text) {
    if (static_cast<int>(text.size()) > 80 - count_ && count_ != 0) new_line();
    for (char c : text) put(static_cast<unsigned char>(c));
}

void Printer::write_number(std::string_view pictured) {
    for (char c : pictured) put(static_cast<unsigned char>(c));
}

void Printer::new_line() {
    emit("\r\n");
    count_ = 0;
}

void Printer::tab_to(int column) {
    int target = ((column - 1) % 80 + 80) % 80;
    if (target < count_) new_line();
    while (count_ < target) put(' ');
}

void Printer::finish() {
    if (sink_) sink_->finish();
    sink_.reset();
    count_ = 0;
}

std::string screen_row_text(const Screen& screen, int row) {
    std::string text;
    for (const Cell& cell : screen.cells[row - 1]) text += cell.ch == 0 ? ' ' : static_cast<char>(cell.ch);
    return text;
}
