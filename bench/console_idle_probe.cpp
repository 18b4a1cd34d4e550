// console_idle_probe SECONDS OUT: runs on the real terminal like a menu. It draws a full
// screen, changes one cell, then polls read_key as a menu does until a key comes or
// SECONDS have passed (looked at after each answer), and writes to OUT the bytes the full
// screen and the one cell cost, and the polling's CPU time, answers and wake-ups (the
// times the process went to sleep and was woken: its voluntary context switches). Used by
// bench/console_idle_cpu_bench.sh inside tmux, which types the key that ends the wait.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "screen/console.h"
#include "screen/terminal.h"

namespace {

long voluntary_switches() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_nvcsw;
}

double cpu_seconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: console_idle_probe SECONDS OUT\n");
        return 2;
    }
    double seconds = std::atof(argv[1]);
    std::unique_ptr<Terminal> terminal = open_real_terminal();
    Console console(*terminal);
    console.show_cursor(false);
    unsigned long start = terminal_bytes_sent();
    for (int row = 1; row <= 25; ++row) {
        int last = row >= 24 ? 79 : 80;
        for (int column = 1; column <= last; ++column)
            console.write_at(row, column, row == 1 ? 1 : 6, row == 1 ? "\xDF" : "\xB1");
    }
    console.write_at(2, 3, 14, "CONSOLE IDLE PROBE");
    console.present();
    unsigned long full_screen = terminal_bytes_sent() - start;
    unsigned long before_cell = terminal_bytes_sent();
    console.write_at(12, 40, 15, "X");
    console.present();
    unsigned long one_cell = terminal_bytes_sent() - before_cell;

    long polls = 0;
    long switches_before = voluntary_switches();
    double cpu_before = cpu_seconds();
    auto began = std::chrono::steady_clock::now();
    auto until = began + std::chrono::duration<double>(seconds);
    bool key = false;
    while (std::chrono::steady_clock::now() < until) {
        ++polls;
        if (!console.read_key().empty()) {
            key = true;
            break;
        }
    }
    double cpu = cpu_seconds() - cpu_before;
    long wakeups = voluntary_switches() - switches_before;
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    close_real_terminal(false);

    FILE* out = std::fopen(argv[2], "w");
    if (out == nullptr) return 1;
    std::fprintf(out, "full_screen_bytes=%lu\none_cell_bytes=%lu\nidle_seconds=%.3f\n"
                      "idle_cpu_seconds=%.4f\npolls=%ld\nwakeups=%ld\nended_by_key=%d\n",
                 full_screen, one_cell, wall, cpu, polls, wakeups, key ? 1 : 0);
    std::fclose(out);
    return 0;
}
