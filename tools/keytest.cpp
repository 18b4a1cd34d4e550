// tml-keytest OUT [HAND-OVERS]: shows the key code of every key it receives, on the screen
// and as a line "KEY 00 3B" appended to the file OUT at once, so that the end-to-end tests
// can type keys in tmux and compare codes. It ends after F10 three times in a row (a
// printable quit key would be typed by any sequence that fails to decode). With HAND-OVERS
// greater than 0 it hands the terminal over to a fresh copy of itself instead of ending,
// as the suite's programs do, counting down.
//
// The first screen also shows the code page characters the suite draws with, a blinking
// text and cells holding control bytes, so that the tests can check what reaches the
// terminal.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>

#include "screen/console.h"
#include "screen/terminal.h"

namespace {

struct KeytestState {
    int out_fd = -1;
    int hand_overs = 0;
    std::deque<std::string> recent;
    int count = 0;
    int f10_in_a_row = 0;
};

void record(KeytestState& state, const std::string& line) {
    std::string text = line + "\n";
    if (write(state.out_fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
        std::perror("tml-keytest: writing the key file");
    }
}

std::string key_line(const std::string& key) {
    std::string line = "KEY";
    char hex[4];
    for (unsigned char c : key) {
        std::snprintf(hex, sizeof hex, " %02X", c);
        line += hex;
    }
    return line;
}

void draw_frame(Console& console, const KeytestState& state) {
    console.show_cursor(false);
    console.set_colour(7, 0);
    console.clear_screen();
    for (int column = 1; column <= 79; ++column) console.write_at(1, column, 1, "\xDF");
    console.write_at(2, 3, 14, "TML KEYTEST");
    console.write_at(2, 20, 3, "hand-overs left " + std::to_string(state.hand_overs));
    console.write_at(3, 3, 6, std::string(10, '\xB1'));
    console.write_at(3, 15, 15, std::string(10, '\xCD'));
    console.write_at(3, 27, 1, std::string(10, '\xDC'));
    console.write_at(3, 39, 12 + 16, "BLINK");
    console.write_at(3, 46, 7, "CTRL[");
    // Bytes that must never reach the terminal as they stand.
    const unsigned char controls[] = {0, 7, 8, 10, 13, 27, 155};
    int column = 51;
    for (unsigned char c : controls) console.screen.cells[2][column++ - 1] = Cell{c, 0x0A};
    console.write_at(3, column, 7, "]");
    console.write_at(4, 3, 7, "F10 three times ends.");
    for (int column = 1; column <= 79; ++column) console.write_at(19 + 6, column, 1, "\xDC");
}

void draw_keys(Console& console, const KeytestState& state) {
    console.write_at(5, 3, 11, "KEYS " + std::to_string(state.count) + "   ");
    int row = 6;
    for (const std::string& line : state.recent) {
        std::string padded = line;
        padded.resize(40, ' ');
        console.write_at(row++, 3, 15, padded);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: tml-keytest OUT [HAND-OVERS]\n");
        return 2;
    }
    KeytestState state;
    state.hand_overs = argc > 2 ? std::atoi(argv[2]) : 0;
    state.out_fd = open(argv[1], O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (state.out_fd < 0) {
        std::perror(argv[1]);
        return 2;
    }
    std::unique_ptr<Terminal> terminal;
    try {
        terminal = open_real_terminal();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    Console console(*terminal);
    draw_frame(console, state);
    draw_keys(console, state);
    console.present();
    record(state, "READY " + std::to_string(state.hand_overs) + " pid=" + std::to_string(getpid()));
    try {
        for (;;) {
            std::string key = console.read_key();
            if (key.empty()) continue;
            std::string line = key_line(key);
            record(state, line);
            ++state.count;
            state.recent.push_back(line);
            if (state.recent.size() > 18) state.recent.pop_front();
            draw_keys(console, state);
            state.f10_in_a_row = key == keys::f10 ? state.f10_in_a_row + 1 : 0;
            if (state.f10_in_a_row == 3) break;
        }
    } catch (const std::exception& e) {
        // A hung-up terminal: nothing to show it on.
        record(state, std::string("FAILED ") + e.what());
        close_real_terminal(false);
        return 1;
    }
    console.present();
    if (state.hand_overs > 0) {
        record(state, "HANDOVER");
        close_real_terminal(true);
        std::string next = std::to_string(state.hand_overs - 1);
        char* const next_argv[] = {argv[0], argv[1], next.data(), nullptr};
        execv("/proc/self/exe", next_argv);
        close_real_terminal(false);
        std::perror("tml-keytest: exec");
        return 1;
    }
    record(state, "END");
    close_real_terminal(false);
    return 0;
}
