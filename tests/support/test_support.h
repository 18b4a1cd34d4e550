// Shared helpers of the program tests: run a program against a scripted keyboard on a
// temporary home, then look at the screen and at the bytes of the files.
#pragma once

#include <deque>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/text_output.h"
#include "files/home.h"
#include "screen/console.h"
#include "program/program.h"
#include "screen/scripted_terminal.h"

struct ProgramRun {
    enum Outcome { script_ended, handed_over, ended, failed } outcome = script_ended;
    std::string target;  // the program handed over to
    std::string error;   // the error message of a failed run
};

// Runs the program until the script is used up, it hands over, ends or fails (in which
// case the error line is on the console's screen, as the user would see it).
ProgramRun run_scripted(ProgramFunction program, Console& console);

// The user types in bursts: a flush drops what is still queued (typed ahead), and the next
// burst is what is typed after it. The screen at every flush is kept.
struct TypingTerminal : ScriptedTerminal {
    std::deque<std::vector<std::string>> later;
    const Console* console = nullptr;
    std::vector<Screen> at_flush;
    TypingTerminal(const std::vector<std::string>& first, std::deque<std::vector<std::string>> bursts)
        : ScriptedTerminal(first), later(std::move(bursts)) {
        flush_drops_keys = true;
    }
    void discard_keys() override {
        if (console) at_flush.push_back(console->screen);
        ScriptedTerminal::discard_keys();
        if (!later.empty()) {
            add_keys(later.front());
            later.pop_front();
        }
    }
};

// A scripted keyboard that also notes, at every flush of typed-ahead keys, how many keys
// the program had read by then and, when given the console, what the screen showed.
struct FlushWatchingTerminal : ScriptedTerminal {
    const Console* console = nullptr;
    int keys_read = 0;
    std::vector<int> flushed_after;  // keys read before each flush
    std::vector<Screen> flush_screens;
    std::string next_key(bool wait) override {
        std::string key = ScriptedTerminal::next_key(wait);
        if (!key.empty()) ++keys_read;
        return key;
    }
    void discard_keys() override {
        flushed_after.push_back(keys_read);
        if (console) flush_screens.push_back(console->screen);
        ScriptedTerminal::discard_keys();
    }
};

// Key scripts: one key a string, as the scripted terminal hands them out.
using Keys = std::vector<std::string>;

// Each character of a text as a key of its own.
inline Keys typed(const std::string& text) {
    Keys out;
    for (char c : text) out.push_back(std::string(1, c));
    return out;
}

// One script after the other.
inline Keys operator+(Keys a, const Keys& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// ---- Bytes of fixed-width records ----

// A text cut or blank-padded to a field's width.
inline std::string fixed(const std::string& text, size_t width) {
    std::string out = text.substr(0, width);
    out.resize(width, ' ');
    return out;
}

// A text into a record's field at its offset, cut or blank-padded to the field's width.
inline void put(std::string& record, size_t offset, const std::string& text, size_t width) {
    record.replace(offset, width, fixed(text, width));
}

// A record-number field: the 2-byte integer (any value, also one that disagrees with the
// record's place) and two blanks.
inline std::string number_bytes(int n) {
    std::string bytes(4, ' ');
    bytes[0] = static_cast<char>(n & 0xFF);
    bytes[1] = static_cast<char>((n >> 8) & 0xFF);
    return bytes;
}

// Record n (from 1) of a file of 128-byte records.
inline std::string record_of(const std::string& bytes, long n) { return bytes.substr((n - 1) * 128, 128); }

// A temporary directory made the current directory for the test's lifetime: the suite's
// home with TDRIVE.CTL (drive C), TML.CFG (C = ., printer = PRINTER.TXT) and, unless told
// otherwise, TML.CTL in its first state. Its Home, built from the same settings without
// reading the file, is in use while it lives, as a program's is.
class TempHome {
public:
    explicit TempHome(bool with_control_file = true);
    ~TempHome();
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

    const SuiteConfig& config() const { return in_use_->config(); }
    // Another configuration for the rest of the test (TML.CFG on the disk stays as it is).
    void configure(SuiteConfig config) { in_use_->reconfigure(std::move(config)); }
    // TML.CFG rewritten with the text and read back into use, as a program started in the
    // home now would read it (the home must be the current directory).
    void write_config(const std::string& text);

private:
    std::string path_;
    std::string previous_dir_;
    std::unique_ptr<Home> in_use_;
};

std::string read_bytes(const std::string& path);
void write_bytes(const std::string& path, const std::string& bytes);
bool file_exists(const std::string& path);
// What a pipe or file gives until its end; the descriptor is closed.
std::string read_to_end(int fd);
// The names of the files in a directory.
std::set<std::string> files_in(const std::string& dir);
// Opening a record file by its DOS name (128-byte records) and closing it: "opened", or the
// suite's message of the refusal.
std::string error_of_open(const std::string& name);

// Rows first..last of the screen, their trailing blanks dropped, against a raw multi-line
// literal (one line a row; a first line break right after R"( and blanks at the ends of
// lines do not count). A mismatch fails the test with both pictures, row by row:
//     expect_rows(con, 21, 22, R"(
//      F1  = ADD
//      F2  = CHANGE)");
void expect_rows(const Console& console, int first, int last, std::string_view expected);
// The rows from first_row on, as many as the picture has lines: a literal picture of the
// screen as the user sees it (the line break right after R"( and the one before )" do not
// count, nor blanks at the ends of lines):
//     expect_screen(con, 1, R"(
//     ** FUEL-LOG **
//     ...
//     )");
void expect_screen(const Console& console, int first_row, std::string_view picture);
void expect_screen(const Screen& screen, int first_row, std::string_view picture);

// Screen rows as the user sees them (80 characters each).
std::string row_text(const Console& console, int row);
// Columns first..last (1-based, inclusive) of a row.
std::string cells_text(const Console& console, int row, int first, int last);
int fg_at(const Console& console, int row, int column);

// A screen row with a text put at a column (1-based): of blanks, or of the row given, so
// that calls nest: at(50, "F10", at(12, "F3")).
inline std::string at(int column, const std::string& text, std::string row = std::string(80, ' ')) {
    row.replace(static_cast<size_t>(column - 1), text.size(), text);
    return row;
}

// Keeps the screen of every timed pause: the screen reports read no key, so their pages
// are seen only while they pause.
struct PausingTerminal : ScriptedTerminal {
    using ScriptedTerminal::ScriptedTerminal;
    std::vector<Screen> pauses;
    void pause_ms(int milliseconds) override {
        ScriptedTerminal::pause_ms(milliseconds);
        pauses.push_back(last_presented);
    }
};

// The lines a TextOutput receives, as a printout or a report file would hold them.
struct LineCollector : TextOutput {
    std::vector<std::string> lines{std::string()};
    void write_text(std::string_view text) override { lines.back() += text; }
    void write_number(std::string_view pictured) override { lines.back() += pictured; }
    void new_line() override { lines.emplace_back(); }
    void tab_to(int column) override {
        if (static_cast<int>(lines.back().size()) >= column) new_line();
        lines.back().resize(static_cast<size_t>(column - 1), ' ');
    }
    // The finished lines (the one being written, empty after the last line end, dropped).
    std::vector<std::string> done() const { return {lines.begin(), lines.end() - 1}; }
};
