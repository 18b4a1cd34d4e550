// The real backend on a pseudo-terminal: the bytes it sends are fed to a small terminal
// emulator, whose picture must then equal the screen model cell for cell (character,
// colour, blink, cursor), under the terminfo entries the suite meets. Also: what one changed
// cell costs, keys written into the terminal, a hang-up, the hand-over of the terminal
// state, and a terminal too small for the screen.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <tuple>

#include "screen/console.h"
#include "core/errors.h"
#include "screen/terminal.h"

namespace {

// What a terminal shows: enough of ECMA-48 / xterm for what terminfo makes the backend send.
class Emulator {
public:
    struct Glyph {
        std::string text = " ";
        int fg = -1, bg = -1;  // -1: the terminal's default colour
        bool bold = false, blink = false;
    };
    Glyph cells[25][80];
    int row = 0, column = 0;
    bool cursor_visible = true;
    bool alternate = false;
    int bells = 0;
    int clears = 0;
    std::string questions;  // the device control strings sent, whole

    void feed(const std::string& bytes) {
        for (char c : bytes) put(static_cast<unsigned char>(c));
    }

private:
    Glyph pen_;
    enum { text, escape, csi, charset, control_string } state_ = text;
    bool string_escape_ = false;
    std::string params_;
    std::string utf8_;
    int utf8_left_ = 0;

    void put(unsigned char b) {
        switch (state_) {
        case escape:
            if (b == '[') {
                state_ = csi;
                params_.clear();
            } else if (b == '(' || b == ')') {
                state_ = charset;
            } else if (b == 'P') {
                state_ = control_string;  // a question to the terminal, up to Esc backslash
                string_escape_ = false;
                questions += "\x1bP";
            } else {
                state_ = text;  // ESC = , ESC > , ESC 7 ...
            }
            return;
        case charset:
            state_ = text;
            return;
        case control_string:
            questions += static_cast<char>(b);
            if (string_escape_ && b == '\\') state_ = text;
            string_escape_ = b == 0x1b;
            return;
        case csi:
            if (b >= 0x40 && b <= 0x7E) {
                state_ = text;
                control(static_cast<char>(b));
            } else {
                params_ += static_cast<char>(b);
            }
            return;
        case text:
            break;
        }
        if (utf8_left_ > 0) {
            utf8_ += static_cast<char>(b);
            if (--utf8_left_ == 0) print(utf8_);
            return;
        }
        if (b == 0x1b) {
            state_ = escape;
        } else if (b == '\r') {
            column = 0;
        } else if (b == '\n') {
            row = std::min(row + 1, 24);
        } else if (b == '\a') {
            ++bells;
        } else if (b == '\b') {
            column = std::max(column - 1, 0);
        } else if (b < 0x20 || b == 0x7f) {
            // SI and SO of the Linux entry's sgr0; nothing else is expected
            if (b != 0x0e && b != 0x0f) ADD_FAILURE() << "a raw control byte " << int(b) << " reached the terminal";
        } else if (b >= 0xC0) {
            utf8_.assign(1, static_cast<char>(b));
            utf8_left_ = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : 1;
        } else {
            print(std::string(1, static_cast<char>(b)));
        }
    }

    void print(const std::string& glyph) {
        if (column >= 80) {  // the pending wrap of xterm-like terminals
            column = 0;
            row = std::min(row + 1, 24);
        }
        Glyph& cell = cells[row][column++];
        cell = pen_;
        cell.text = glyph;
    }

    std::vector<int> numbers() const {
        std::vector<int> values;
        std::string current;
        for (char c : params_ + ";") {
            if (c == ';') {
                values.push_back(current.empty() ? 0 : std::atoi(current.c_str()));
                current.clear();
            } else if (c >= '0' && c <= '9') {
                current += c;
            }
        }
        return values;
    }

    void control(char final) {
        bool private_mode = !params_.empty() && params_[0] == '?';
        std::vector<int> n = numbers();
        switch (final) {
        case 'H':
            row = std::clamp((n.size() > 0 && n[0] > 0 ? n[0] : 1) - 1, 0, 24);
            column = std::clamp((n.size() > 1 && n[1] > 0 ? n[1] : 1) - 1, 0, 79);
            return;
        case 'J': {
            // 2: the whole screen; 0: from the cursor on (the whole screen from home).
            bool whole = n[0] == 2 || (n[0] == 0 && row == 0 && column == 0);
            if (whole) ++clears;
            for (int r = 0; r < 25; ++r)
                for (int c = 0; c < 80; ++c)
                    if (whole || r > row || (r == row && c >= column)) {
                        cells[r][c] = Glyph{};
                        cells[r][c].bg = pen_.bg;
                    }
            return;
        }
        case 'm':
            for (std::size_t i = 0; i < n.size(); ++i) {
                int v = n[i];
                if (v == 0) pen_ = Glyph{};
                else if (v == 1) pen_.bold = true;
                else if (v == 5) pen_.blink = true;
                else if (v >= 30 && v <= 37) pen_.fg = v - 30;
                else if (v >= 90 && v <= 97) pen_.fg = v - 90 + 8;
                else if (v >= 40 && v <= 47) pen_.bg = v - 40;
                else if (v >= 100 && v <= 107) pen_.bg = v - 100 + 8;
                else if ((v == 38 || v == 48) && i + 2 < n.size() && n[i + 1] == 5) {
                    (v == 38 ? pen_.fg : pen_.bg) = n[i + 2];
                    i += 2;
                } else if (v == 39) pen_.fg = -1;
                else if (v == 49) pen_.bg = -1;
            }
            return;
        case 'h':
        case 'l':
            if (!private_mode) return;
            for (int v : n) {
                if (v == 25) cursor_visible = final == 'h';
                if (v == 1049) alternate = final == 'h';
            }
            return;
        default:
            return;  // window title saves, cursor styles and the like
        }
    }
};

// A pseudo-terminal whose master side is read all the time, as a terminal would.
class Pty {
public:
    Pty(int rows = 25, int columns = 80) {
        master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        EXPECT_GE(master_, 0);
        grantpt(master_);
        unlockpt(master_);
        slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY | O_CLOEXEC);
        EXPECT_GE(slave_, 0);
        termios t{};
        tcgetattr(slave_, &t);
        t.c_oflag &= ~static_cast<tcflag_t>(OPOST);  // bytes arrive as sent
        t.c_lflag |= ICANON | ECHO | ISIG;
        t.c_iflag |= ICRNL;
        tcsetattr(slave_, TCSANOW, &t);
        resize(rows, columns);
        reader_ = std::thread([this] { read_loop(); });
    }
    ~Pty() {
        stop_ = true;
        reader_.join();
        if (master_ >= 0) close(master_);
        close(slave_);
    }
    int slave() const { return slave_; }
    void resize(int rows, int columns) {
        winsize size{};
        size.ws_row = static_cast<unsigned short>(rows);
        size.ws_col = static_cast<unsigned short>(columns);
        ioctl(master_, TIOCSWINSZ, &size);
    }
    void type(const std::string& bytes) { ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size())); }
    void hang_up() {
        stop_ = true;
        reader_.join();
        close(master_);
        master_ = -1;
        stop_ = false;
        reader_ = std::thread([] {});
    }
    // Everything the backend has sent since the last call, once it has all come through.
    std::string take_output() {
        unsigned long sent = terminal_bytes_sent();
        // A new backend counts from 0 again.
        unsigned long expected = sent >= last_sent_ ? sent - last_sent_ : sent;
        last_sent_ = sent;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        for (;;) {
            {
                std::lock_guard<std::mutex> lock(mutex_);
                if (buffer_.size() >= expected || std::chrono::steady_clock::now() > deadline) {
                    std::string out = std::move(buffer_);
                    buffer_.clear();
                    return out;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

private:
    void read_loop() {
        char bytes[4096];
        while (!stop_) {
            pollfd p{master_, POLLIN, 0};
            if (poll(&p, 1, 5) <= 0) continue;
            ssize_t n = read(master_, bytes, sizeof bytes);
            if (n <= 0) continue;
            std::lock_guard<std::mutex> lock(mutex_);
            buffer_.append(bytes, static_cast<std::size_t>(n));
        }
    }
    int master_ = -1, slave_ = -1;
    std::thread reader_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::string buffer_;
    unsigned long last_sent_ = 0;
};

struct TermCase {
    const char* term;
    bool sixteen_colours;  // 8-15 as ANSI 8-15, else bold
    bool alternate_screen;
    bool cursor_shape;     // terminfo has Ss and Se
};

const TermCase term_cases[] = {
    {"xterm-256color", true, true, true},
    {"tmux-256color", true, true, true},
    {"screen", false, true, false},
    {"linux", false, false, false},
};

// gtest names a failing case by its terminal.
void PrintTo(const TermCase& tc, std::ostream* os) { *os << tc.term; }

// DECSCUSR as xterm's and tmux's Ss and Se send it: 3 the blinking underline, 2 their default.
const std::string underline_cursor = "\x1b[3 q";
const std::string default_cursor = "\x1b[2 q";

bool holds(const std::string& bytes, const std::string& part) { return bytes.find(part) != std::string::npos; }

// The ANSI colour the emulator should see for a DOS colour.
int ansi_of(int dos) {
    static const int ansi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    return ansi[dos & 7] + (dos >= 8 ? 8 : 0);
}

class RenderTest : public ::testing::TestWithParam<TermCase> {
protected:
    void SetUp() override {
        setenv("TERM", GetParam().term, 1);
        setenv("LC_ALL", "C.UTF-8", 1);
        unsetenv("TML_TTY_STATE");
    }
    void TearDown() override { unsetenv("TML_TTY_STATE"); }

    std::unique_ptr<Terminal> open_on(Pty& pty, bool environment = false) {
        TerminalOptions options;
        options.fd = pty.slave();
        options.handle_signals = false;
        options.use_environment_state = environment;
        // An idle poll answers "no key" after a while, so that a test can see it.
        options.idle_wait_ms = 100;
        return open_real_terminal(options);
    }

    // Every cell, the cursor and its visibility as the emulator shows them.
    void expect_shows(const Emulator& shown, const Screen& model, const std::string& when) {
        const TermCase& tc = GetParam();
        int wrong = 0;
        for (int r = 0; r < 25; ++r)
            for (int c = 0; c < 80; ++c) {
                const Cell& cell = model.cells[r][c];
                const Emulator::Glyph& g = shown.cells[r][c];
                int fg = attr_foreground(cell.attr);
                int want_fg = tc.sixteen_colours ? ansi_of(fg) : ansi_of(fg & 7);
                bool want_bold = !tc.sixteen_colours && fg >= 8;
                bool ok = g.text == cell_glyph(cell.ch, true) && g.fg == want_fg &&
                          g.bg == ansi_of(attr_background(cell.attr)) && g.bold == want_bold &&
                          g.blink == attr_blink(cell.attr);
                if (!ok && ++wrong <= 5)
                    ADD_FAILURE() << when << ": cell " << r + 1 << "," << c + 1 << " holds "
                                  << int(cell.ch) << " attr " << int(cell.attr) << "; shown \""
                                  << g.text << "\" fg " << g.fg << " bg " << g.bg << " bold "
                                  << g.bold << " blink " << g.blink;
            }
        EXPECT_EQ(wrong, 0) << when;
        EXPECT_EQ(shown.cursor_visible, model.cursor_visible) << when;
        if (model.cursor_visible) {
            EXPECT_EQ(shown.row, model.row - 1) << when;
            EXPECT_EQ(shown.column, model.column - 1) << when;
        }
    }
};

TEST_P(RenderTest, RandomChangesAlwaysLeaveThePictureOfTheModel) {
    Pty pty;
    auto terminal = open_on(pty);
    Emulator shown;
    Screen model;
    std::mt19937 random(20241);
    for (int round = 0; round < 150; ++round) {
        // Runs of cells, single cells and whole rows, as forms and bars are drawn.
        int changes = static_cast<int>(random() % 12);
        for (int i = 0; i < changes; ++i) {
            int r = static_cast<int>(random() % 25), c = static_cast<int>(random() % 80);
            int length = random() % 4 == 0 ? static_cast<int>(random() % 80) : 1;
            unsigned char ch = static_cast<unsigned char>(random() % 256);
            unsigned char attr = static_cast<unsigned char>(random() % 256);
            for (int k = 0; k < length && c + k < 80; ++k)
                model.cells[r][c + k] = Cell{random() % 3 == 0 ? static_cast<unsigned char>(random()) : ch, attr};
        }
        model.row = 1 + static_cast<int>(random() % 25);
        model.column = 1 + static_cast<int>(random() % 80);
        model.cursor_visible = random() % 2 == 0;
        terminal->present(model);
        shown.feed(pty.take_output());
        expect_shows(shown, model, "round " + std::to_string(round));
        if (HasFailure()) break;
    }
    EXPECT_EQ(shown.alternate, GetParam().alternate_screen);
    close_real_terminal(false);
    shown.feed(pty.take_output());
    EXPECT_FALSE(shown.alternate);
    EXPECT_TRUE(shown.cursor_visible);
}

TEST_P(RenderTest, ScatteredChangesAlongRowsOfOneColour) {
    // Cells changed a few columns apart in mostly one colour: the short unchanged runs
    // between them may be rewritten instead of moving the cursor, and must come out
    // unchanged, in their own colours.
    Pty pty;
    auto terminal = open_on(pty);
    Emulator shown;
    Screen model;
    std::mt19937 random(77);
    for (int round = 0; round < 60; ++round) {
        int r = static_cast<int>(random() % 25);
        unsigned char attr = static_cast<unsigned char>(random() % 256);
        unsigned char other = static_cast<unsigned char>(attr ^ (1 + random() % 15));
        for (int c = 0; c < 80; ++c)
            model.cells[r][c] = Cell{static_cast<unsigned char>('a' + random() % 26), c % 7 == 3 ? other : attr};
        terminal->present(model);
        shown.feed(pty.take_output());
        for (int c = static_cast<int>(random() % 4); c < 80; c += 1 + static_cast<int>(random() % 5))
            model.cells[r][c].ch = static_cast<unsigned char>(random() % 256);
        model.row = r + 1;
        model.column = 1 + static_cast<int>(random() % 80);
        terminal->present(model);
        shown.feed(pty.take_output());
        expect_shows(shown, model, "round " + std::to_string(round));
        if (HasFailure()) break;
    }
    close_real_terminal(false);
}

TEST_P(RenderTest, OneChangedCellCostsFewBytesAndNoChangeNone) {
    Pty pty;
    auto terminal = open_on(pty);
    Console console(*terminal);
    console.show_cursor(false);
    for (int r = 1; r <= 25; ++r)
        for (int c = 1; c <= 79; ++c) console.write_at(r, c, 1 + (r + c) % 15, "\xB1");
    console.present();
    pty.take_output();

    console.present();
    EXPECT_EQ(pty.take_output(), "") << "nothing changed";

    console.write_at(12, 40, 13, "X");
    console.present();
    std::string one = pty.take_output();
    EXPECT_LT(one.size(), 40u) << "one cell";
    EXPECT_NE(one.find('X'), std::string::npos);

    console.show_cursor(true);
    console.write_at(20, 10, 15, "Y");
    console.present();
    EXPECT_LT(pty.take_output().size(), 60u) << "one cell and the cursor shown";
    close_real_terminal(false);
}

TEST_P(RenderTest, KeysWrittenIntoTheTerminalArriveDecoded) {
    Pty pty;
    auto terminal = open_on(pty);
    struct Row {
        std::string bytes;
        std::string code;
    } rows[] = {
        {"\x1bOP", keys::f1},       {"\x1b[1;2R", keys::shift_f3}, {"\x1b[[E", keys::f5},
        {"\x1b[34~", keys::shift_f10}, {"\x1b[H", keys::home},    {"\x1bOF", keys::end},
        {"\x1b[6~", keys::page_down}, {"\x7f", keys::backspace},  {"\r", keys::enter},
        {"\x03", "\x03"},           {"q", "q"},
    };
    for (const Row& row : rows) {
        pty.type(row.bytes);
        std::string key;
        for (int i = 0; i < 200 && key.empty(); ++i) key = terminal->next_key(false);
        EXPECT_EQ(key, row.code);
    }
    // xterm's F11 and the Linux console's Shift+F1 are the same bytes; the terminal's
    // terminfo tells which key was pressed.
    bool dec_shifted = std::string(GetParam().term) == "linux";
    for (const auto& [bytes, shifted, plain] : {std::tuple{"\x1b[23~", keys::shift_f1, keys::f11},
                                               std::tuple{"\x1b[24~", keys::shift_f2, keys::f12}}) {
        pty.type(bytes);
        std::string key;
        for (int i = 0; i < 200 && key.empty(); ++i) key = terminal->next_key(false);
        EXPECT_EQ(key, dec_shifted ? shifted : plain) << GetParam().term;
    }
    // A lone Esc arrives once its timeout (50 ms) has passed, never before: the first byte
    // of a sequence must not be taken for the key.
    auto typed = std::chrono::steady_clock::now();
    pty.type("\x1b");
    std::string key;
    int polls = 0;
    while (key.empty() && polls < 200) {
        key = terminal->next_key(false);
        ++polls;
    }
    EXPECT_EQ(key, keys::esc);
    EXPECT_GE(std::chrono::steady_clock::now() - typed, std::chrono::milliseconds(50));
    // Typed ahead, then discarded.
    pty.type("abc\x1bOP");
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    terminal->discard_keys();
    EXPECT_EQ(terminal->next_key(false), "");
    pty.type("z");
    EXPECT_EQ(terminal->next_key(true), "z");
    close_real_terminal(false);
}

// As the programs open it: a poll with nothing typed sleeps until a key comes and hands it
// over, instead of answering "no key" every so often; a lone Esc still comes after its
// timeout, the only time the poll sets itself (its first byte ends one empty poll).
TEST_P(RenderTest, AnIdlePollSleepsUntilAKeyComes) {
    Pty pty;
    TerminalOptions options;
    options.fd = pty.slave();
    options.handle_signals = false;
    options.use_environment_state = false;
    auto terminal = open_real_terminal(options);
    for (const char* typed : {"x", "\x1b"}) {
        std::thread typist([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            pty.type(typed);
        });
        std::string key;
        int empty_answers = 0;
        while ((key = terminal->next_key(false)).empty() && empty_answers < 5) ++empty_answers;
        typist.join();
        EXPECT_EQ(key, typed);
        EXPECT_LE(empty_answers, typed[0] == '\x1b' ? 1 : 0);
    }
    close_real_terminal(false);
}

TEST_P(RenderTest, PausesKeepTypedKeysAndBeepsRingTheBell) {
    Pty pty;
    auto terminal = open_on(pty);
    Emulator shown;
    pty.type("\x1b[1;2Sx");
    auto began = std::chrono::steady_clock::now();
    terminal->pause_ms(120);
    EXPECT_GE(std::chrono::steady_clock::now() - began, std::chrono::milliseconds(120));
    EXPECT_EQ(terminal->next_key(false), keys::shift_f4);
    EXPECT_EQ(terminal->next_key(false), "x");
    terminal->beep();
    terminal->beep();
    shown.feed(pty.take_output());
    EXPECT_EQ(shown.bells, 2);
    close_real_terminal(false);
}

TEST_P(RenderTest, AHangUpEndsTheProgramWithTheDeviceError) {
    Pty pty;
    auto terminal = open_on(pty);
    Screen model;
    terminal->present(model);
    pty.take_output();
    pty.hang_up();
    try {
        for (int i = 0; i < 100; ++i) terminal->next_key(false);
        ADD_FAILURE() << "no error after the hang-up";
    } catch (const TmlError& e) {
        EXPECT_STREQ(e.what(), "Device I/O Error");
    }
    // The fatal-error path still presents the error line and closes: quietly.
    model.cells[0][0].ch = 'E';
    EXPECT_NO_THROW(terminal->present(model));
    EXPECT_NO_THROW(close_real_terminal(false));
}

TEST_P(RenderTest, HandOverKeepsThePictureAndPassesTheFoundState) {
    Pty pty;
    termios found{};
    tcgetattr(pty.slave(), &found);
    Emulator shown;

    auto first = open_on(pty, true);
    Screen model;
    model.cells[3][5] = Cell{'A', 0x0E};
    first->present(model);
    shown.feed(pty.take_output());
    EXPECT_EQ(shown.clears, 1) << "the first program clears what the shell left";
    close_real_terminal(true);
    shown.feed(pty.take_output());
    ASSERT_NE(std::getenv("TML_TTY_STATE"), nullptr);
    termios during{};
    tcgetattr(pty.slave(), &during);
    EXPECT_EQ(during.c_lflag & (ICANON | ECHO), 0u) << "still raw between the programs";
    EXPECT_EQ(shown.alternate, GetParam().alternate_screen) << "the second screen is not left";
    EXPECT_EQ(shown.cells[3][5].text, "A") << "the picture stays";

    // The next program, as exec would start it in the same process.
    auto second = open_on(pty, true);
    EXPECT_EQ(std::getenv("TML_TTY_STATE"), nullptr) << "no child of the program inherits it";
    model.cells[3][6] = Cell{'B', 0x0E};
    second->present(model);
    shown.feed(pty.take_output());
    EXPECT_EQ(shown.clears, 1) << "the next program takes over without clearing";
    expect_shows(shown, model, "after the hand-over");
    close_real_terminal(false);
    shown.feed(pty.take_output());
    termios after{};
    tcgetattr(pty.slave(), &after);
    EXPECT_EQ(after.c_lflag, found.c_lflag) << "the state the first program found is back";
    EXPECT_EQ(after.c_iflag, found.c_iflag);
    EXPECT_FALSE(shown.alternate);
}

TEST_P(RenderTest, AStateFromAnotherTerminalOrGarbledIsIgnored) {
    Pty pty;
    termios found{};
    tcgetattr(pty.slave(), &found);
    const char* states[] = {"garbage", "1:1:1:00", ""};
    for (const char* state : states) {
        setenv("TML_TTY_STATE", state, 1);
        auto terminal = open_on(pty, true);
        close_real_terminal(false);
        termios after{};
        tcgetattr(pty.slave(), &after);
        EXPECT_EQ(after.c_lflag, found.c_lflag) << state;
    }
    // A well-formed state of a different terminal device.
    Pty other;
    {
        auto terminal = open_on(other, true);
        close_real_terminal(true);
    }
    std::string foreign = std::getenv("TML_TTY_STATE");
    termios other_raw{};
    tcgetattr(other.slave(), &other_raw);
    tcsetattr(pty.slave(), TCSANOW, &found);
    setenv("TML_TTY_STATE", foreign.c_str(), 1);
    auto terminal = open_on(pty, true);
    close_real_terminal(false);
    termios after{};
    tcgetattr(pty.slave(), &after);
    EXPECT_EQ(after.c_lflag, found.c_lflag);
    tcsetattr(other.slave(), TCSANOW, &found);
}

TEST_P(RenderTest, ATooSmallTerminalSaysSoAndHoldsKeysUntilResized) {
    Pty pty(20, 70);
    TerminalOptions options;
    options.fd = pty.slave();
    options.handle_signals = true;  // the resize comes as SIGWINCH
    options.use_environment_state = false;
    options.idle_wait_ms = 100;
    auto terminal = open_real_terminal(options);
    Emulator shown;
    Screen model;
    model.cells[0][0] = Cell{'M', 0x07};
    terminal->present(model);
    shown.feed(pty.take_output());
    std::string top;
    for (int c = 0; c < 41; ++c) top += shown.cells[0][c].text;
    EXPECT_EQ(top, "Please make the terminal at least 80 x 25");
    pty.type("k");
    for (int i = 0; i < 5; ++i) EXPECT_EQ(terminal->next_key(false), "") << "no key while too small";

    pty.resize(25, 80);
    raise(SIGWINCH);
    EXPECT_EQ(terminal->next_key(true), "k");
    shown.feed(pty.take_output());
    expect_shows(shown, model, "after the resize");
    close_real_terminal(false);
}

TEST_P(RenderTest, AShownCursorIsAnUnderlineAndEveryWayOutPutsTheShapeBack) {
    const bool shape = GetParam().cursor_shape;
    Pty pty;
    Screen model;
    model.cursor_visible = false;
    auto first = open_on(pty, true);
    first->present(model);
    EXPECT_FALSE(holds(pty.take_output(), underline_cursor)) << "a hidden cursor keeps its shape";
    model.cursor_visible = true;
    model.row = 5;
    first->present(model);
    std::string shown = pty.take_output();
    EXPECT_EQ(holds(shown, underline_cursor), shape) << shown;
    model.column = 9;
    first->present(model);
    EXPECT_FALSE(holds(pty.take_output(), underline_cursor)) << "sent once, not with every move";

    // A hand-over leaves the picture and the shape; the next program sets it again itself.
    close_real_terminal(true);
    std::string handed = pty.take_output();
    EXPECT_FALSE(holds(handed, default_cursor)) << handed;
    auto second = open_on(pty, true);
    second->present(model);
    EXPECT_EQ(holds(pty.take_output(), underline_cursor), shape);

    // The end (and a fatal error, which ends the same way) puts the terminal's own back.
    close_real_terminal(false);
    std::string leaving = pty.take_output();
    EXPECT_EQ(holds(leaving, default_cursor), shape) << leaving;
    if (!shape) {
        EXPECT_FALSE(holds(leaving, " q")) << "a terminal without Ss is sent no shape";
    }
}

// A signal that ends the program: the handler's bytes put the shape back too. The program
// runs in a child process on a pseudo-terminal of its own, read here until it is gone.
TEST(CursorShapeTest, ASignalThatEndsTheProgramPutsTheTerminalsShapeBack) {
    setenv("TERM", "xterm-256color", 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    unsetenv("TML_TTY_STATE");
    int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(master, 0);
    grantpt(master);
    unlockpt(master);
    int slave = open(ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(slave, 0);
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    ioctl(master, TIOCSWINSZ, &size);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        TerminalOptions options;
        options.fd = slave;
        options.use_environment_state = false;
        auto terminal = open_real_terminal(options);
        Screen model;
        model.cursor_visible = true;
        terminal->present(model);
        raise(SIGTERM);
        _exit(3);
    }
    close(slave);
    std::string out;
    char bytes[4096];
    for (int idle = 0; idle < 50;) {
        pollfd p{master, POLLIN, 0};
        if (poll(&p, 1, 100) <= 0) {
            ++idle;
            continue;
        }
        ssize_t n = read(master, bytes, sizeof bytes);
        if (n <= 0) break;  // the child's side is closed: everything has come through
        out.append(bytes, static_cast<std::size_t>(n));
    }
    close(master);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    std::size_t set = out.find(underline_cursor);
    ASSERT_NE(set, std::string::npos);
    EXPECT_NE(out.find(default_cursor, set), std::string::npos) << "after the underline";
}

// The terminal's own shape, as xterm tells it when asked (DECRQSS for DECSCUSR): an xterm
// set to a steady underline answers 4, and every way out puts 4 back, not Se's block.
class ShapeAnswerTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("TERM", "xterm-256color", 1);
        setenv("LC_ALL", "C.UTF-8", 1);
        unsetenv("TML_TTY_STATE");
        unsetenv("ESCDELAY");
    }
    void TearDown() override {
        unsetenv("TML_TTY_STATE");
        unsetenv("ESCDELAY");
    }
    std::unique_ptr<Terminal> open_on(Pty& pty) {
        TerminalOptions options;
        options.fd = pty.slave();
        options.handle_signals = false;
        options.idle_wait_ms = 20;
        return open_real_terminal(options);
    }
    static Screen picture() {
        Screen model;
        model.cells[0][0] = Cell{'M', 0x1F};
        model.cursor_visible = true;
        model.row = 5;
        model.column = 9;
        return model;
    }
};

const std::string shape_question = "\x1bP$q q\x1b\\";
const std::string underline_answer = "\x1bP1$r4 q\x1b\\";
const std::string steady_underline = "\x1b[4 q";

TEST_F(ShapeAnswerTest, AnUnderlineAnswerIsTheShapePutBack) {
    Pty pty;
    Emulator shown;
    auto terminal = open_on(pty);
    Screen model = picture();
    terminal->present(model);
    shown.feed(pty.take_output());
    EXPECT_EQ(shown.questions, shape_question) << "asked once, at the start";
    EXPECT_EQ(shown.cells[0][0].text, "M") << "the picture does not wait for the answer";
    pty.type(underline_answer);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(terminal->next_key(false), "") << "the answer types nothing";
    close_real_terminal(false);
    std::string leaving = pty.take_output();
    EXPECT_TRUE(holds(leaving, steady_underline)) << leaving;
    EXPECT_FALSE(holds(leaving, default_cursor)) << "not Se's block";
}

// The first program asks; the answer may come to it or to the one it hands over to, and
// the last one to end puts the shape back. Nobody asks a second time: the suite's own
// underline would be the answer.
TEST_F(ShapeAnswerTest, TheAnswerTravelsAcrossHandOvers) {
    for (bool answered_before_hand_over : {true, false}) {
        SCOPED_TRACE(answered_before_hand_over ? "answered to the first" : "answered to the second");
        Pty pty;
        Emulator shown;
        auto first = open_on(pty);
        first->present(picture());
        shown.feed(pty.take_output());
        if (answered_before_hand_over) {
            pty.type(underline_answer);
            for (int i = 0; i < 5; ++i) EXPECT_EQ(first->next_key(false), "");
        }
        close_real_terminal(true);
        shown.feed(pty.take_output());
        auto second = open_on(pty);
        second->present(picture());
        if (!answered_before_hand_over) pty.type(underline_answer);
        pty.type("k");
        EXPECT_EQ(second->next_key(true), "k");
        shown.feed(pty.take_output());
        EXPECT_EQ(shown.questions, shape_question);
        close_real_terminal(false);
        std::string leaving = pty.take_output();
        EXPECT_TRUE(holds(leaving, steady_underline)) << leaving;
        EXPECT_FALSE(holds(leaving, default_cursor));
    }
}

// A terminal that gives no answer: the picture comes at once, and the end puts Se back
// after waiting no longer than the Esc time for the answer.
TEST_F(ShapeAnswerTest, ASilentTerminalGetsSeWithinTheEscTime) {
    setenv("ESCDELAY", "400", 1);
    Pty pty;
    Emulator shown;
    auto began = std::chrono::steady_clock::now();
    auto terminal = open_on(pty);
    terminal->present(picture());
    auto drawn = std::chrono::steady_clock::now();
    shown.feed(pty.take_output());
    EXPECT_EQ(shown.cells[0][0].text, "M");
    EXPECT_LT(drawn - began, std::chrono::milliseconds(200)) << "the start waited for an answer";
    close_real_terminal(false);
    auto ended = std::chrono::steady_clock::now();
    std::string leaving = pty.take_output();
    EXPECT_TRUE(holds(leaving, default_cursor)) << leaving;
    EXPECT_FALSE(holds(leaving, steady_underline));
    EXPECT_LT(ended - began, std::chrono::milliseconds(400 + 600)) << "waited past the Esc time";
}

// A stop from outside (kill -TSTP) and fg: the stop puts the answered shape back, the
// continue sets the suite's underline again, and the end puts the answered shape back once
// more. Se's block never goes out.
TEST(CursorShapeTest, AStopAndContinuePutTheAnsweredShapeBackAndTakeItAgain) {
    setenv("TERM", "xterm-256color", 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    unsetenv("TML_TTY_STATE");
    int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(master, 0);
    grantpt(master);
    unlockpt(master);
    int slave = open(ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(slave, 0);
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    ioctl(master, TIOCSWINSZ, &size);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        TerminalOptions options;
        options.fd = slave;
        options.use_environment_state = false;
        auto terminal = open_real_terminal(options);
        Screen model;
        model.cursor_visible = true;
        terminal->present(model);
        if (terminal->next_key(true) != "k") _exit(4);
        raise(SIGTSTP);
        // Continued: the key typed after fg, then the end.
        if (terminal->next_key(true) != "x") _exit(5);
        model.row = 3;
        terminal->present(model);
        close_real_terminal(false);
        _exit(0);
    }
    close(slave);
    std::string out;
    enum { asking, answered, continued } stage = asking;
    char bytes[4096];
    for (int idle = 0; idle < 50;) {
        pollfd p{master, POLLIN, 0};
        if (poll(&p, 1, 100) <= 0) {
            ++idle;
            continue;
        }
        ssize_t n = read(master, bytes, sizeof bytes);
        if (n <= 0) break;
        out.append(bytes, static_cast<std::size_t>(n));
        if (stage == asking && holds(out, shape_question)) {
            std::string reply = underline_answer + "k";
            ASSERT_EQ(write(master, reply.data(), reply.size()), static_cast<ssize_t>(reply.size()));
            stage = answered;
        } else if (stage == answered && holds(out, steady_underline)) {
            // fg, once the program has stopped (its handler writes before it stops).
            int stop_status = 0;
            if (waitpid(child, &stop_status, WUNTRACED) != child || !WIFSTOPPED(stop_status)) {
                ADD_FAILURE() << "the program did not stop: " << stop_status;
                break;
            }
            kill(child, SIGCONT);
            EXPECT_EQ(write(master, "x", 1), 1);
            stage = continued;
        }
    }
    close(master);
    int status = 0;
    // Its side of the terminal closes as it ends; a stopped or stuck one is not waited for.
    pid_t ended = 0;
    for (int i = 0; i < 500 && (ended = waitpid(child, &status, WNOHANG)) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (ended != child) {
        // Stuck (stopped or waiting): the test fails, and no process is left behind.
        kill(child, SIGKILL);
        ASSERT_EQ(waitpid(child, &status, 0), child);
        FAIL() << "the program did not end; stage " << stage << ", sent: " << ::testing::PrintToString(out);
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    std::size_t first_set = out.find(underline_cursor);
    ASSERT_NE(first_set, std::string::npos);
    std::size_t stopped = out.find(steady_underline, first_set);
    ASSERT_NE(stopped, std::string::npos) << "the stop put the answered shape back";
    std::size_t set_again = out.find(underline_cursor, stopped);
    ASSERT_NE(set_again, std::string::npos) << "the continue set the underline again";
    EXPECT_NE(out.find(steady_underline, set_again), std::string::npos) << "and the end put it back";
    EXPECT_EQ(out.find(default_cursor), std::string::npos) << "never Se's block";
}

// urxvt sends the same bytes for F11 and F12 as for Shift+F1 and Shift+F2 (its terminfo
// says kf11 = CSI 23~, kf13 = CSI 25~): there they are Shift+F1 and Shift+F2, which must
// keep working, as the README and tml(1) say.
TEST(RxvtKeys, F11AndF12BytesAreShiftF1AndShiftF2UnderUrxvt) {
    setenv("TERM", "rxvt-unicode", 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    unsetenv("TML_TTY_STATE");
    Pty pty;
    TerminalOptions options;
    options.fd = pty.slave();
    options.handle_signals = false;
    options.use_environment_state = false;
    auto terminal = open_real_terminal(options);
    pty.type("\x1b[23~");
    EXPECT_EQ(terminal->next_key(true), keys::shift_f1);
    pty.type("\x1b[24~");
    EXPECT_EQ(terminal->next_key(true), keys::shift_f2);
    close_real_terminal(false);
}

// A signal that ends the program after the answer came puts the answered shape back.
TEST(CursorShapeTest, ASignalAfterTheAnswerPutsTheAnsweredShapeBack) {
    setenv("TERM", "xterm-256color", 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    unsetenv("TML_TTY_STATE");
    int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(master, 0);
    grantpt(master);
    unlockpt(master);
    int slave = open(ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(slave, 0);
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    ioctl(master, TIOCSWINSZ, &size);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        TerminalOptions options;
        options.fd = slave;
        options.use_environment_state = false;
        auto terminal = open_real_terminal(options);
        Screen model;
        model.cursor_visible = true;
        terminal->present(model);
        // The answer comes before the key, so it has been read when the key arrives.
        if (terminal->next_key(true) != "k") _exit(4);
        raise(SIGTERM);
        _exit(3);
    }
    close(slave);
    std::string out;
    bool answered = false;
    char bytes[4096];
    for (int idle = 0; idle < 50;) {
        pollfd p{master, POLLIN, 0};
        if (poll(&p, 1, 100) <= 0) {
            ++idle;
            continue;
        }
        ssize_t n = read(master, bytes, sizeof bytes);
        if (n <= 0) break;
        out.append(bytes, static_cast<std::size_t>(n));
        if (!answered && holds(out, shape_question)) {
            std::string reply = underline_answer + "k";
            ASSERT_EQ(write(master, reply.data(), reply.size()), static_cast<ssize_t>(reply.size()));
            answered = true;
        }
    }
    close(master);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    std::size_t set = out.find(underline_cursor);
    ASSERT_NE(set, std::string::npos);
    EXPECT_NE(out.find(steady_underline, set), std::string::npos) << "after the suite's underline";
    EXPECT_EQ(out.find(default_cursor, set), std::string::npos) << "not Se's block";
}

INSTANTIATE_TEST_SUITE_P(Terminals, RenderTest, ::testing::ValuesIn(term_cases),
                         [](const auto& info) {
                             std::string name = info.param.term;
                             for (char& c : name)
                                 if (c == '-') c = '_';
                             return name;
                         });

TEST(CodePageTest, EveryCodeShowsAsOnePrintableGlyph) {
    for (int code = 0; code < 256; ++code) {
        for (bool utf8 : {true, false}) {
            std::string glyph = cell_glyph(static_cast<unsigned char>(code), utf8);
            ASSERT_FALSE(glyph.empty()) << code;
            for (unsigned char b : glyph) EXPECT_TRUE(b >= 0x20 && b != 0x7f) << code << " utf8 " << utf8;
            if (!utf8) {
                EXPECT_EQ(glyph.size(), 1u) << code;
            }
        }
    }
}

TEST(CodePageTest, TheSuitesDrawingCharactersAndTheirStandIns) {
    struct Row {
        unsigned char code;
        const char* utf8;
        char ascii;
    } rows[] = {
        {0, " ", ' '},      {'A', "A", 'A'},    {177, "▒", '#'},   {205, "═", '='},
        {220, "▄", '_'},    {223, "▀", '-'},    {176, "░", ':'},   {219, "█", '#'},
        {179, "│", '|'},    {196, "─", '-'},    {218, "┌", '+'},   {186, "║", '|'},
        {130, "é", 'e'},    {156, "£", 'L'},    {225, "ß", 'B'},   {248, "°", 'o'},
        {1, "☺", 'o'},      {7, "•", '*'},      {27, "←", '<'},    {127, "⌂", '^'},
        {255, "\u00a0", ' '},  {16, "►", '>'},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(cell_glyph(row.code, true), row.utf8) << int(row.code);
        EXPECT_EQ(cp437_to_ascii(row.code), row.ascii) << int(row.code);
    }
    for (int code = 128; code < 256; ++code)
        EXPECT_EQ(cp437_from_unicode(cp437_to_unicode(static_cast<unsigned char>(code))), code);
}

}  // namespace
