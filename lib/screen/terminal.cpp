// The real terminal backend. It keeps a copy of what the terminal shows and, when the
// program is about to read a key or pause, sends only the cells that differ from the model.
// Output goes through curses' terminfo layer (the capability strings of TERM), not through
// curses' own screen: that keeps every byte under this file's control, so a hand-over can
// leave the picture standing (curses would switch screens or clear on the way out) and the
// signal handlers can put the terminal back with bytes prepared in advance.
// Keys are read from the descriptor directly and decoded by KeyDecoder.
#include "screen/terminal.h"

#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string_view>

#include "core/errors.h"
#include "core/cp437.h"
#include "screen/key_decoder.h"

// ---- terminfo (defined at the end of the file, where curses is included) ----

namespace {

// The terminfo entry of TERM for the descriptor, or nullptr.
void* terminfo_load(int fd);
void terminfo_unload(void* entry);
// The capability's string with any padding ("$<5>") removed; empty when absent.
std::string terminfo_string(const char* name);
int terminfo_number(const char* name);
bool terminfo_flag(const char* name);
std::string terminfo_format(const std::string& capability, int a, int b = 0);

}  // namespace

// ---- Signals ----
//
// What the handlers need is prepared before they are installed: the bytes that leave the
// alternate screen and show the cursor in the terminal's own shape, and the termios to
// restore. A handler only calls
// write, tcsetattr, kill and raise.

namespace {

constexpr int fatal_signals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGSEGV,
                                 SIGABRT, SIGBUS, SIGFPE, SIGILL};

struct SignalRestore {
    int fd = -1;
    termios final_state{};  // what the terminal returns to when the suite ends
    termios raw_state{};    // re-applied when the process continues after a stop
    // Two sets of leaving bytes: the terminal's answer about its cursor shape may come while
    // the program runs; the new set is written aside and then chosen, never half written.
    char leave_bytes[2][256] = {};
    std::size_t leave_length[2] = {};
    int wake_fd = -1;       // write end of the pipe that wakes the key loop
};

SignalRestore signal_restore;
volatile sig_atomic_t leave_set = 0;
volatile sig_atomic_t restore_armed = 0;
volatile sig_atomic_t resize_seen = 0;
volatile sig_atomic_t continue_seen = 0;

void write_quietly(int fd, const char* bytes, std::size_t length) {
    while (length > 0) {
        ssize_t n = ::write(fd, bytes, length);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        bytes += n;
        length -= static_cast<std::size_t>(n);
    }
}

void restore_for_signal() {
    int saved_errno = errno;
    int set = leave_set;
    write_quietly(signal_restore.fd, signal_restore.leave_bytes[set], signal_restore.leave_length[set]);
    tcsetattr(signal_restore.fd, TCSANOW, &signal_restore.final_state);
    errno = saved_errno;
}

void wake_key_loop() {
    int saved_errno = errno;
    char byte = 1;
    if (signal_restore.wake_fd >= 0) (void)!::write(signal_restore.wake_fd, &byte, 1);
    errno = saved_errno;
}

void on_fatal_signal(int sig) {
    if (restore_armed) restore_for_signal();
    // The handler was installed for one delivery only: the signal now does what it would
    // have done (end the process, with a core dump for the crash signals).
    signal(sig, SIG_DFL);
    raise(sig);
}

void on_stop_signal(int) {
    if (restore_armed) restore_for_signal();
    kill(getpid(), SIGSTOP);
    // Continued: on_continue_signal has run and put the terminal back into raw mode.
}

void on_continue_signal(int) {
    if (!restore_armed) return;
    int saved_errno = errno;
    tcsetattr(signal_restore.fd, TCSANOW, &signal_restore.raw_state);
    errno = saved_errno;
    continue_seen = 1;
    wake_key_loop();
}

void on_resize_signal(int) {
    resize_seen = 1;
    wake_key_loop();
}

// ---- The cursor shape the terminal had ----
//
// terminfo's Se is a fixed shape (xterm's is the steady block), not the one the user chose.
// A terminal that can set the shape is asked once, by the first program, for the one it
// shows (DECRQSS for DECSCUSR); its answer, when one comes, is what every way out puts
// back. The answer is not waited for at start-up: it arrives among the keys, and a
// program that ends before it came waits for it at most the Esc time after the question.

constexpr std::string_view shape_question = "\x1bP$q q\x1b\\";

struct ShapeAnswer {
    enum class Kind { none, waiting, known } kind = Kind::none;
    std::string shape;    // DECSCUSR's number, when known
    long asked_at_ms = 0;  // when waiting: the monotonic time of the question
};

// The DECSCUSR that puts back the shape of an answer such as "1$r4 q"; empty for an answer
// without one (a terminal that does not know the setting says "0$r").
std::string shape_from_report(std::string_view report) {
    std::size_t at = report.find("$r");
    if (at == std::string_view::npos || at > 1) return {};
    std::string_view shape = report.substr(at + 2);
    if (shape.size() < 3 || shape.substr(shape.size() - 2) != " q") return {};
    shape.remove_suffix(2);
    if (shape.size() > 1 || shape[0] < '0' || shape[0] > '6') return {};
    return std::string(shape);
}

std::string shape_token(const ShapeAnswer& answer) {
    switch (answer.kind) {
    case ShapeAnswer::Kind::known: return answer.shape;
    case ShapeAnswer::Kind::waiting: return "?" + std::to_string(answer.asked_at_ms);
    case ShapeAnswer::Kind::none: break;
    }
    return "-";
}

bool shape_from_token(std::string_view token, ShapeAnswer& answer) {
    if (token == "-") {
        answer = ShapeAnswer{};
        return true;
    }
    if (token.size() == 1 && token[0] >= '0' && token[0] <= '6') {
        answer = ShapeAnswer{ShapeAnswer::Kind::known, std::string(token), 0};
        return true;
    }
    if (token.size() < 2 || token.size() > 20 || token[0] != '?') return false;
    long at = 0;
    for (char c : token.substr(1)) {
        if (c < '0' || c > '9') return false;
        at = at * 10 + (c - '0');
    }
    answer = ShapeAnswer{ShapeAnswer::Kind::waiting, {}, at};
    return true;
}

// ---- The state passed to the next program across a hand-over ----
//
// "2:<terminal device number>:<alternate screen 0/1>:<cursor shape>:<termios as hex>",
// the shape "-" (put back with Se), a DECSCUSR number, or "?" and the time the terminal was
// asked. The device number makes sure a state is only ever restored on the terminal it
// was taken from.

constexpr const char* state_variable = "TML_TTY_STATE";

std::string encode_state(dev_t device, bool alternate, const ShapeAnswer& shape, const termios& state) {
    static const char hex[] = "0123456789abcdef";
    std::string text = "2:" + std::to_string(static_cast<unsigned long long>(device)) + ":" +
                       (alternate ? "1" : "0") + ":" + shape_token(shape) + ":";
    const auto* bytes = reinterpret_cast<const unsigned char*>(&state);
    for (std::size_t i = 0; i < sizeof state; ++i) {
        text += hex[bytes[i] >> 4];
        text += hex[bytes[i] & 15];
    }
    return text;
}

bool decode_state(const char* text, dev_t device, bool& alternate, ShapeAnswer& shape, termios& state) {
    if (text == nullptr) return false;
    std::string_view view(text);
    std::string expected_head = "2:" + std::to_string(static_cast<unsigned long long>(device)) + ":";
    if (view.substr(0, expected_head.size()) != expected_head) return false;
    view.remove_prefix(expected_head.size());
    if (view.size() < 2 || (view[0] != '0' && view[0] != '1') || view[1] != ':') return false;
    bool alternate_found = view[0] == '1';
    view.remove_prefix(2);
    std::size_t shape_end = view.find(':');
    ShapeAnswer shape_found;
    if (shape_end == std::string_view::npos || !shape_from_token(view.substr(0, shape_end), shape_found))
        return false;
    view.remove_prefix(shape_end + 1);
    if (view.size() != 2 * sizeof(termios)) return false;
    auto nibble = [](char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    termios decoded{};
    auto* bytes = reinterpret_cast<unsigned char*>(&decoded);
    for (std::size_t i = 0; i < sizeof decoded; ++i) {
        int high = nibble(view[2 * i]), low = nibble(view[2 * i + 1]);
        if (high < 0 || low < 0) return false;
        bytes[i] = static_cast<unsigned char>(high * 16 + low);
    }
    state = decoded;
    alternate = alternate_found;
    shape = shape_found;
    return true;
}

// ---- The backend ----

bool locale_is_utf8() {
    locale_t locale = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
    if (locale == static_cast<locale_t>(0)) return false;
    bool utf8 = std::strcmp(nl_langinfo_l(CODESET, locale), "UTF-8") == 0;
    freelocale(locale);
    return utf8;
}

int escape_timeout_from_environment() {
    const char* text = std::getenv("ESCDELAY");
    if (text == nullptr || *text == '\0') return KeyDecoder::default_escape_timeout_ms;
    char* end = nullptr;
    long value = std::strtol(text, &end, 10);
    if (*end != '\0' || value < 10 || value > 1000) return KeyDecoder::default_escape_timeout_ms;
    return static_cast<int>(value);
}

long monotonic_ms() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000L + now.tv_nsec / 1000000L;
}


// What a cell's attribute asks of the terminal.
struct Pen {
    int foreground = 7;  // DOS colour 0-15
    int background = 0;  // DOS colour 0-7
    bool bold = false;
    bool blink = false;
    bool operator==(const Pen&) const = default;
};

const char* const size_message = "Please make the terminal at least 80 x 25";

class RealTerminal : public Terminal {
public:
    explicit RealTerminal(const TerminalOptions& options);
    ~RealTerminal() override;
    RealTerminal(const RealTerminal&) = delete;
    RealTerminal& operator=(const RealTerminal&) = delete;

    void present(const Screen& screen) override;
    std::string next_key(bool wait) override;
    void discard_keys() override;
    void beep() override;
    void pause_ms(int milliseconds) override;

    void close(bool keep_screen);
    bool is_open() const { return state_ == State::open; }
    // Lets go of a handed-over terminal without touching it.
    void release();
    unsigned long bytes_sent() const { return bytes_sent_; }

private:
    enum class State { open, handed_over, closed };

    void load_capabilities();
    void install_signal_handlers();
    void remove_signal_handlers();
    void query_size();
    bool too_small() const { return rows_ < screen_rows || columns_ < screen_columns; }
    void take_signals();
    void render();
    void show_size_message();
    void put_pen(const Pen& pen);
    void put_move(int row, int column);
    Pen pen_for(unsigned char attr) const;
    void send();
    // Waits up to timeout_ms for bytes (read into the decoder) or a signal; false when the
    // time passed with neither.
    bool receive(int timeout_ms);
    void drain_wake_pipe();
    void advance_clock();
    void take_reports();
    void shape_learned(std::string shape);
    void arm_leave_bytes();
    void wait_for_shape_answer();
    [[noreturn]] void hang_up();
    std::string leave_sequence() const;

    State state_ = State::open;
    bool handle_signals_;
    int idle_wait_ms_;  // see TerminalOptions
    // Something went out since the last poll for a key: the program is still at work.
    bool picture_changed_ = false;
    int fd_ = -1;
    bool own_fd_ = false;
    int wake_read_ = -1, wake_write_ = -1;
    dev_t device_ = 0;
    termios original_{};  // the terminal as the first program of the suite found it
    termios raw_{};
    bool alternate_ = false;  // on the alternate screen, entered by the first program
    bool hung_up_ = false;
    void* terminfo_ = nullptr;

    // Capabilities
    bool utf8_ = false;
    std::string cup_, sgr0_, bold_, blink_, civis_, cnorm_, clear_, smcup_, rmcup_, bell_;
    // The underline cursor and the terminal's own shape back (Ss 3 and Se), where the
    // terminal can set the shape; both empty where it cannot.
    std::string underline_cursor_, default_cursor_;
    // What the terminal said about its own shape, and the bytes that put it back.
    ShapeAnswer shape_answer_;
    std::string restore_cursor_;
    int escape_timeout_ms_ = KeyDecoder::default_escape_timeout_ms;
    std::array<std::string, 16> foreground_;
    std::array<std::string, 8> background_;
    int colours_ = 0;
    bool last_cell_scrolls_ = false;  // auto margins without the xenl glitch
    std::array<std::string, 256> glyphs_;
    std::array<std::array<std::string, screen_columns>, screen_rows> moves_;

    // What the terminal shows
    int rows_ = screen_rows, columns_ = screen_columns;
    Screen desired_;
    bool have_desired_ = false;
    Screen shown_;
    bool shown_known_ = false;  // shown_ holds the terminal's cells
    bool clear_first_ = true;   // the next render starts with a clear
    bool size_message_shown_ = false;
    int cursor_row_ = -1, cursor_column_ = -1;  // 0-based; -1: unknown
    int cursor_visible_ = -1;                   // -1: unknown
    bool underline_set_ = false;                // the underline shape has been sent
    Pen pen_{};
    bool pen_known_ = false;
    std::string out_;
    unsigned long bytes_sent_ = 0;

    // Keys
    KeyDecoder decoder_;
    long clock_ms_ = 0;

    struct sigaction saved_actions_[std::size(fatal_signals) + 3] = {};
};

RealTerminal* active_terminal = nullptr;

RealTerminal::RealTerminal(const TerminalOptions& options)
    : handle_signals_(options.handle_signals), idle_wait_ms_(options.idle_wait_ms),
      escape_timeout_ms_(escape_timeout_from_environment()), decoder_(escape_timeout_ms_) {
    if (options.fd >= 0) {
        fd_ = options.fd;
    } else if (isatty(0) && isatty(1)) {
        fd_ = 0;
    } else {
        fd_ = ::open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY);
        if (fd_ < 0) throw std::runtime_error("Tarnwick Motor Ledger runs on a terminal, and there is none here.");
        own_fd_ = true;
    }
    termios found{};
    struct stat info{};
    if (!isatty(fd_) || tcgetattr(fd_, &found) != 0 || fstat(fd_, &info) != 0) {
        if (own_fd_) ::close(fd_);
        throw std::runtime_error("Tarnwick Motor Ledger runs on a terminal, and there is none here.");
    }
    device_ = info.st_rdev;
    original_ = found;
    bool handed_over = false;
    if (options.use_environment_state) {
        handed_over = decode_state(std::getenv(state_variable), device_, alternate_, shape_answer_, original_);
        unsetenv(state_variable);
    }
    terminfo_ = terminfo_load(fd_);
    if (terminfo_ == nullptr || terminfo_string("cup").empty()) {
        terminfo_unload(terminfo_);
        const char* term = std::getenv("TERM");
        // A previous program of the suite left the terminal raw; give it back before going.
        // Without terminfo the second screen is left by the common xterm sequence.
        if (handed_over) {
            if (alternate_) write_quietly(fd_, "\x1b[?1049l", 8);
            tcsetattr(fd_, TCSADRAIN, &original_);
        }
        if (own_fd_) ::close(fd_);
        throw std::runtime_error(std::string("Unknown or unusable terminal type \"") +
                                 (term ? term : "") +
                                 "\": set TERM to the terminal's name (for example xterm-256color).");
    }
    load_capabilities();

    raw_ = original_;
    raw_.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    raw_.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    raw_.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
    raw_.c_cflag |= CS8;
    raw_.c_cc[VMIN] = 1;
    raw_.c_cc[VTIME] = 0;
    // TCSANOW keeps keys typed while the previous program handed over.
    tcsetattr(fd_, TCSANOW, &raw_);

    int pipe_fds[2];
    if (pipe2(pipe_fds, O_CLOEXEC | O_NONBLOCK) == 0) {
        wake_read_ = pipe_fds[0];
        wake_write_ = pipe_fds[1];
    }
    if (!handed_over && !smcup_.empty()) {
        write_quietly(fd_, smcup_.data(), smcup_.size());
        bytes_sent_ += smcup_.size();
        alternate_ = true;
    }
    restore_cursor_ = default_cursor_;
    if (underline_cursor_.empty()) {
        shape_answer_ = ShapeAnswer{};
    } else if (!handed_over) {
        // Asked before the suite sets its own shape: the terminal answers in order.
        write_quietly(fd_, shape_question.data(), shape_question.size());
        bytes_sent_ += shape_question.size();
        shape_answer_ = ShapeAnswer{ShapeAnswer::Kind::waiting, {}, monotonic_ms()};
    } else if (shape_answer_.kind == ShapeAnswer::Kind::known) {
        restore_cursor_ = "\x1b[" + shape_answer_.shape + " q";
    }
    // The first program clears what the shell left; a program that was handed over paints
    // over the previous picture without clearing, so the screen never flashes.
    clear_first_ = !handed_over;
    query_size();
    if (handle_signals_) install_signal_handlers();
    clock_ms_ = monotonic_ms();
    active_terminal = this;
}

RealTerminal::~RealTerminal() {
    // A terminal that was handed over is left as it stands, as exec would leave it.
    if (state_ == State::open) close(false);
    if (state_ == State::handed_over) release();
    if (active_terminal == this) active_terminal = nullptr;
}

void RealTerminal::load_capabilities() {
    utf8_ = locale_is_utf8();
    for (int code = 0; code < 256; ++code)
        glyphs_[code] = cell_glyph(static_cast<unsigned char>(code), utf8_);
    cup_ = terminfo_string("cup");
    sgr0_ = terminfo_string("sgr0");
    bold_ = terminfo_string("bold");
    blink_ = terminfo_string("blink");
    civis_ = terminfo_string("civis");
    cnorm_ = terminfo_string("cnorm");
    clear_ = terminfo_string("clear");
    smcup_ = terminfo_string("smcup");
    rmcup_ = terminfo_string("rmcup");
    bell_ = terminfo_string("bel");
    if (bell_.empty()) bell_ = terminfo_string("flash");
    if (smcup_.empty() || rmcup_.empty()) smcup_.clear(), rmcup_.clear();
    // The suite's cursor is the PC's blinking underline. A terminal's own block, shown over
    // a shaded entry cell, looks like just another shaded cell.
    std::string set_shape = terminfo_string("Ss"), reset_shape = terminfo_string("Se");
    if (!set_shape.empty() && !reset_shape.empty()) {
        underline_cursor_ = terminfo_format(set_shape, 3);
        default_cursor_ = reset_shape;
    }
    last_cell_scrolls_ = terminfo_flag("am") && !terminfo_flag("xenl");

    // DOS numbers swap the red and blue bits against ANSI: DOS 1 blue is ANSI 4, DOS 4 red
    // is ANSI 1, DOS 6 brown is ANSI 3.
    static constexpr int ansi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    colours_ = terminfo_number("colors");
    std::string setaf = terminfo_string("setaf"), setab = terminfo_string("setab");
    // setf/setb, where a terminal only has those, count colours in the DOS order already.
    std::string setf = terminfo_string("setf"), setb = terminfo_string("setb");
    bool bright = colours_ >= 16;
    for (int dos = 0; dos < 16; ++dos) {
        int base = dos & 7, extra = bright && dos >= 8 ? 8 : 0;
        if (!setaf.empty())
            foreground_[dos] = terminfo_format(setaf, ansi[base] + extra);
        else if (!setf.empty())
            foreground_[dos] = terminfo_format(setf, base + extra);
    }
    for (int dos = 0; dos < 8; ++dos) {
        if (!setab.empty())
            background_[dos] = terminfo_format(setab, ansi[dos]);
        else if (!setb.empty())
            background_[dos] = terminfo_format(setb, dos);
    }
    for (int r = 0; r < screen_rows; ++r)
        for (int c = 0; c < screen_columns; ++c) moves_[r][c] = terminfo_format(cup_, r, c);

    std::map<std::string, std::string> key_strings;
    const char* names[] = {"khome", "kend", "kpp", "knp", "kich1", "kdch1", "kcuu1",
                           "kcud1", "kcub1", "kcuf1", "kent"};
    for (const char* name : names) key_strings[name] = terminfo_string(name);
    for (int n = 1; n <= 22; ++n) {
        std::string name = "kf" + std::to_string(n);
        key_strings[name] = terminfo_string(name.c_str());
    }
    decoder_.seed_from_terminfo(key_strings);
}

Pen RealTerminal::pen_for(unsigned char attr) const {
    Pen pen;
    pen.foreground = attr_foreground(attr);
    pen.background = attr_background(attr);
    pen.blink = attr_blink(attr) && !blink_.empty();
    // Without 16 colours the bright half of the palette is the base colour in bold.
    pen.bold = colours_ < 16 && pen.foreground >= 8 && !bold_.empty();
    return pen;
}

void RealTerminal::put_pen(const Pen& pen) {
    if (pen_known_ && pen == pen_) return;
    bool reset = !pen_known_ || (pen_.bold && !pen.bold) || (pen_.blink && !pen.blink);
    if (reset) {
        out_ += sgr0_;
        pen_ = Pen{};
        pen_.foreground = pen_.background = -1;
    }
    if (pen.bold && !pen_.bold) out_ += bold_;
    if (pen.blink && !pen_.blink) out_ += blink_;
    if (pen.foreground != pen_.foreground) out_ += foreground_[pen.foreground];
    if (pen.background != pen_.background) out_ += background_[pen.background];
    pen_ = pen;
    pen_known_ = true;
}

void RealTerminal::put_move(int row, int column) {
    if (cursor_row_ == row && cursor_column_ == column) return;
    out_ += moves_[row][column];
    cursor_row_ = row;
    cursor_column_ = column;
}

void RealTerminal::query_size() {
    winsize size{};
    if (ioctl(fd_, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
        rows_ = size.ws_row;
        columns_ = size.ws_col;
    } else {
        rows_ = screen_rows;
        columns_ = screen_columns;
    }
}

void RealTerminal::take_signals() {
    bool repaint = false;
    if (resize_seen) {
        resize_seen = 0;
        query_size();
        repaint = true;
    }
    if (continue_seen) {
        continue_seen = 0;
        // The terminal may have been used by the shell meanwhile.
        if (alternate_) out_ += smcup_;
        repaint = true;
    }
    if (!repaint) return;
    // A resize may have reflowed or cut the picture: start again from the model.
    clear_first_ = true;
    shown_known_ = false;
    size_message_shown_ = false;
    pen_known_ = false;
    cursor_row_ = cursor_column_ = -1;
    cursor_visible_ = -1;
    underline_set_ = false;  // the way out before the stop put the terminal's shape back
    if (have_desired_)
        render();
    else
        send();
}

void RealTerminal::present(const Screen& screen) {
    if (state_ != State::open || hung_up_) return;
    desired_ = screen;
    have_desired_ = true;
    take_signals();
    render();
}

void RealTerminal::show_size_message() {
    if (size_message_shown_) return;
    put_pen(Pen{});
    out_ += clear_;
    cursor_row_ = cursor_column_ = -1;
    std::string text(size_message);
    if (static_cast<int>(text.size()) > columns_) text.resize(static_cast<std::size_t>(columns_));
    out_ += moves_[0][0];
    out_ += text;
    if (!civis_.empty()) out_ += civis_;
    cursor_visible_ = 0;
    cursor_row_ = cursor_column_ = -1;
    size_message_shown_ = true;
    shown_known_ = false;
    clear_first_ = true;
    send();
}

void RealTerminal::render() {
    if (too_small()) {
        show_size_message();
        return;
    }
    if (clear_first_) {
        // An explicit black background first, so that terminals that erase in the current
        // colour leave the area beyond 80 x 25 black too.
        put_pen(Pen{});
        out_ += clear_;
        cursor_row_ = cursor_column_ = -1;
        clear_first_ = false;
        shown_known_ = false;
    }
    const Screen& want = desired_;
    if (shown_known_ && out_.empty() && cursor_visible_ == (want.cursor_visible ? 1 : 0) &&
        (!want.cursor_visible || (cursor_row_ == want.row - 1 && cursor_column_ == want.column - 1)) &&
        std::memcmp(&want.cells, &shown_.cells, sizeof want.cells) == 0)
        return;  // a polling loop's present: nothing to do
    int changed = 0;
    for (int r = 0; r < screen_rows; ++r)
        for (int c = 0; c < screen_columns; ++c) {
            const Cell& a = want.cells[r][c];
            const Cell& b = shown_.cells[r][c];
            if (!shown_known_ || a.ch != b.ch || a.attr != b.attr) ++changed;
        }
    bool cursor_changed = cursor_visible_ != (want.cursor_visible ? 1 : 0) ||
                          (want.cursor_visible &&
                           (cursor_row_ != want.row - 1 || cursor_column_ != want.column - 1));
    if (changed == 0 && !cursor_changed && out_.empty()) return;

    // A visible cursor would flicker across a large update.
    if (changed > 8 && cursor_visible_ != 0 && !civis_.empty()) {
        out_ += civis_;
        cursor_visible_ = 0;
    }
    for (int r = 0; r < screen_rows && changed > 0; ++r) {
        for (int c = 0; c < screen_columns; ++c) {
            const Cell& cell = want.cells[r][c];
            Cell& old = shown_.cells[r][c];
            if (shown_known_ && cell.ch == old.ch && cell.attr == old.attr) continue;
            if (last_cell_scrolls_ && r == rows_ - 1 && c == columns_ - 1) {
                old = cell;  // writing it would scroll the terminal
                continue;
            }
            Pen pen = pen_for(cell.attr);
            if (cursor_row_ == r && cursor_column_ >= 0 && cursor_column_ < c && pen_known_ &&
                pen == pen_ && shown_known_) {
                // A short run of unchanged cells in the same colours costs fewer bytes
                // rewritten than a cursor move.
                std::string gap;
                bool same_pen = true;
                for (int g = cursor_column_; g < c && same_pen; ++g) {
                    same_pen = pen_for(shown_.cells[r][g].attr) == pen;
                    gap += glyphs_[shown_.cells[r][g].ch];
                }
                if (same_pen && gap.size() < moves_[r][c].size()) {
                    out_ += gap;
                    cursor_column_ = c;
                }
            }
            put_move(r, c);
            put_pen(pen);
            out_ += glyphs_[cell.ch];
            old = cell;
            // At the terminal's last column the cursor waits to wrap; its place is unknown.
            if (c + 1 >= columns_)
                cursor_row_ = cursor_column_ = -1;
            else
                ++cursor_column_;
        }
    }
    shown_known_ = true;
    if (want.cursor_visible) {
        put_move(want.row - 1, want.column - 1);
        if (cursor_visible_ != 1) {
            out_ += cnorm_;
            cursor_visible_ = 1;
        }
        if (!underline_set_) {
            out_ += underline_cursor_;
            underline_set_ = true;
        }
    } else if (cursor_visible_ != 0) {
        out_ += civis_;
        cursor_visible_ = 0;
    }
    send();
}

void RealTerminal::send() {
    if (!out_.empty()) picture_changed_ = true;
    std::size_t done = 0;
    while (done < out_.size()) {
        ssize_t n = ::write(fd_, out_.data() + done, out_.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            bytes_sent_ += static_cast<unsigned long>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) {
            pollfd p{fd_, POLLOUT, 0};
            poll(&p, 1, 100);
            continue;
        }
        out_.clear();
        hang_up();
    }
    out_.clear();
}

void RealTerminal::hang_up() {
    hung_up_ = true;
    throw TmlError("Device I/O Error");
}

void RealTerminal::advance_clock() {
    long now = monotonic_ms();
    decoder_.elapse(static_cast<int>(now - clock_ms_));
    clock_ms_ = now;
}

void RealTerminal::drain_wake_pipe() {
    char drain[64];
    while (::read(wake_read_, drain, sizeof drain) > 0) {
    }
}

bool RealTerminal::receive(int timeout_ms) {
    pollfd fds[2] = {{fd_, POLLIN, 0}, {wake_read_, POLLIN, 0}};
    int n = poll(fds, wake_read_ >= 0 ? 2 : 1, timeout_ms);
    advance_clock();
    if (n < 0) return true;  // a signal: the caller looks at the flags
    if (n == 0) return false;
    if (fds[1].revents & POLLIN) drain_wake_pipe();
    if (fds[0].revents & POLLIN) {
        char bytes[4096];
        ssize_t got = ::read(fd_, bytes, sizeof bytes);
        if (got > 0) {
            decoder_.feed(std::string_view(bytes, static_cast<std::size_t>(got)));
            take_reports();
            return true;
        }
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) return true;
        hang_up();  // end of file or EIO: the terminal is gone
    }
    if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) hang_up();
    return true;
}

std::string RealTerminal::next_key(bool wait) {
    if (state_ != State::open || hung_up_) {
        if (wait) throw TmlError("Device I/O Error");
        return {};
    }
    bool polled = false;
    // A poll right after a changed picture answers at once: the program may have more to
    // do before it waits (a screen to bring back after an operation, unless a key was
    // typed ahead). A poll that finds the picture as it was comes from a loop with nothing
    // else to do: it sleeps until something can happen. A key, a resize or a continue
    // wakes it at once and a lone Esc's time is the only timeout, so the sleep delays no
    // key.
    const int idle_wait = picture_changed_ ? 0 : idle_wait_ms_;
    picture_changed_ = false;
    for (;;) {
        take_signals();
        receive(0);
        if (!too_small() && decoder_.has_key()) return decoder_.take_key();
        if (!wait && polled) return {};
        int timeout = wait ? -1 : idle_wait;
        int pending = decoder_.ms_until_timeout();
        if (pending >= 0 && (timeout < 0 || pending < timeout)) timeout = pending;
        bool woken = receive(timeout);
        polled = true;
        // The whole wait passed with nothing arriving: no key, without another look.
        if (!wait && !woken && pending < 0) return {};
    }
}

void RealTerminal::discard_keys() {
    if (state_ != State::open || hung_up_) return;
    receive(0);
    decoder_.clear();
    tcflush(fd_, TCIFLUSH);
}

void RealTerminal::beep() {
    if (state_ != State::open || hung_up_ || bell_.empty()) return;
    out_ += bell_;
    send();
}

void RealTerminal::pause_ms(int milliseconds) {
    if (state_ != State::open || hung_up_) return;
    long deadline = monotonic_ms() + milliseconds;
    for (;;) {
        take_signals();
        long left = deadline - monotonic_ms();
        if (left <= 0) return;
        // Keys typed now stay in the terminal's queue; only a hang-up is looked for.
        pollfd fds[2] = {{fd_, 0, 0}, {wake_read_, POLLIN, 0}};
        int n = poll(fds, wake_read_ >= 0 ? 2 : 1, static_cast<int>(left));
        if (n > 0 && (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL))) hang_up();
        if (n > 0 && (fds[1].revents & POLLIN)) drain_wake_pipe();
    }
}

void RealTerminal::take_reports() {
    while (decoder_.has_report()) {
        std::string report = decoder_.take_report();
        if (shape_answer_.kind != ShapeAnswer::Kind::waiting || report.find("$r") == std::string::npos)
            continue;
        shape_learned(shape_from_report(report));
    }
}

// The answer came: an empty shape is a terminal that could not tell, which keeps Se.
void RealTerminal::shape_learned(std::string shape) {
    if (shape.empty()) {
        shape_answer_ = ShapeAnswer{};
        restore_cursor_ = default_cursor_;
    } else {
        restore_cursor_ = "\x1b[" + shape + " q";
        shape_answer_ = ShapeAnswer{ShapeAnswer::Kind::known, std::move(shape), 0};
    }
    if (restore_armed) arm_leave_bytes();
}

void RealTerminal::wait_for_shape_answer() {
    // A silent terminal costs at most the Esc time after the question, and only to a
    // program that ends that soon after it.
    try {
        while (shape_answer_.kind == ShapeAnswer::Kind::waiting && !hung_up_) {
            long left = shape_answer_.asked_at_ms + escape_timeout_ms_ - monotonic_ms();
            if (left <= 0 || left > escape_timeout_ms_) break;
            receive(static_cast<int>(left));
        }
    } catch (const TmlError&) {
        // The terminal hung up meanwhile: nothing is sent to it any more.
    }
}

std::string RealTerminal::leave_sequence() const {
    std::string bytes = sgr0_ + cnorm_ + restore_cursor_;
    if (alternate_) {
        bytes += rmcup_;
    } else {
        // The picture stays on a terminal without a second screen; the shell goes on
        // below it.
        int row = rows_ > screen_rows ? screen_rows : rows_ - 1;
        bytes += terminfo_format(cup_, row < 0 ? 0 : row, 0);
        if (rows_ <= screen_rows) bytes += "\r\n";
    }
    return bytes;
}

void RealTerminal::install_signal_handlers() {
    signal_restore.fd = fd_;
    signal_restore.final_state = original_;
    signal_restore.raw_state = raw_;
    arm_leave_bytes();
    signal_restore.wake_fd = wake_write_;
    restore_armed = 1;

    std::size_t slot = 0;
    auto install = [&](int sig, void (*handler)(int), int flags) {
        struct sigaction& saved = saved_actions_[slot++];
        sigaction(sig, nullptr, &saved);
        // A signal the caller ignores (nohup, a shell's trap '' HUP) stays ignored; a hang-up
        // then ends the program through the read that fails.
        if (saved.sa_handler == SIG_IGN) return;
        struct sigaction action{};
        sigemptyset(&action.sa_mask);
        action.sa_handler = handler;
        action.sa_flags = flags;
        sigaction(sig, &action, nullptr);
    };
    for (int sig : fatal_signals) install(sig, on_fatal_signal, SA_RESETHAND);
    install(SIGTSTP, on_stop_signal, SA_RESTART);
    install(SIGCONT, on_continue_signal, SA_RESTART);
    install(SIGWINCH, on_resize_signal, SA_RESTART);
}

void RealTerminal::arm_leave_bytes() {
    int next = leave_set ? 0 : 1;
    std::string leave = leave_sequence();
    signal_restore.leave_length[next] = std::min(leave.size(), sizeof signal_restore.leave_bytes[next]);
    std::memcpy(signal_restore.leave_bytes[next], leave.data(), signal_restore.leave_length[next]);
    leave_set = next;
}

void RealTerminal::remove_signal_handlers() {
    restore_armed = 0;
    std::size_t slot = 0;
    for (int sig : fatal_signals) sigaction(sig, &saved_actions_[slot++], nullptr);
    sigaction(SIGTSTP, &saved_actions_[slot++], nullptr);
    sigaction(SIGCONT, &saved_actions_[slot++], nullptr);
    sigaction(SIGWINCH, &saved_actions_[slot++], nullptr);
    signal_restore.wake_fd = -1;
}

void RealTerminal::close(bool keep_screen) {
    if (state_ == State::closed) return;
    if (keep_screen) {
        if (state_ == State::handed_over) return;
        // The terminal stays raw and the picture stays up; the signal handlers stay armed
        // until exec replaces them. The next program restores what the first one found.
        setenv(state_variable, encode_state(device_, alternate_, shape_answer_, original_).c_str(), 1);
        state_ = State::handed_over;
        return;
    }
    if (!hung_up_) wait_for_shape_answer();
    if (!hung_up_) {
        out_ = leave_sequence();
        write_quietly(fd_, out_.data(), out_.size());
        bytes_sent_ += out_.size();
        out_.clear();
    }
    tcsetattr(fd_, TCSADRAIN, &original_);
    unsetenv(state_variable);
    release();
}

void RealTerminal::release() {
    if (state_ == State::closed) return;
    if (handle_signals_) remove_signal_handlers();
    if (wake_read_ >= 0) ::close(wake_read_);
    if (wake_write_ >= 0) ::close(wake_write_);
    wake_read_ = wake_write_ = -1;
    terminfo_unload(terminfo_);
    terminfo_ = nullptr;
    if (own_fd_) ::close(fd_);
    own_fd_ = false;
    state_ = State::closed;
}

}  // namespace

std::unique_ptr<Terminal> open_real_terminal() { return open_real_terminal(TerminalOptions{}); }

std::unique_ptr<Terminal> open_real_terminal(const TerminalOptions& options) {
    // Only one backend drives the terminal. One left open is closed first; one that was
    // handed over (a test that plays both programs in one process) is let go untouched.
    if (active_terminal != nullptr) {
        if (active_terminal->is_open()) active_terminal->close(false);
        active_terminal->release();
        active_terminal = nullptr;
    }
    return std::make_unique<RealTerminal>(options);
}

void close_real_terminal(bool keep_screen) {
    if (active_terminal != nullptr) active_terminal->close(keep_screen);
}

unsigned long terminal_bytes_sent() {
    return active_terminal != nullptr ? active_terminal->bytes_sent() : 0;
}

// ---- terminfo ----
//
// Curses comes last: its headers define hundreds of capability macros (columns, lines,
// bell, clear_screen, ...) that would clash with ordinary names above.

#include <curses.h>
#include <term.h>

namespace {

void* terminfo_load(int fd) {
    int error = 0;
    if (setupterm(nullptr, fd, &error) != OK) return nullptr;
    return cur_term;
}

void terminfo_unload(void* entry) {
    if (entry != nullptr) del_curterm(static_cast<TERMINAL*>(entry));
}

std::string without_padding(const char* text) {
    std::string out;
    for (const char* p = text; *p != '\0'; ++p) {
        if (p[0] == '$' && p[1] == '<') {
            const char* end = std::strchr(p, '>');
            if (end != nullptr) {
                p = end;
                continue;
            }
        }
        out += *p;
    }
    return out;
}

std::string terminfo_string(const char* name) {
    const char* value = tigetstr(name);
    if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return {};
    return without_padding(value);
}

int terminfo_number(const char* name) { return tigetnum(name); }

bool terminfo_flag(const char* name) { return tigetflag(name) > 0; }

std::string terminfo_format(const std::string& capability, int a, int b) {
    if (capability.empty()) return {};
    const char* text = tiparm(capability.c_str(), a, b);
    return text ? without_padding(text) : std::string();
}

}  // namespace
