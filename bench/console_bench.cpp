// The console's costs: drawing a full 80 x 25 screen the way the programs draw (a cursor
// placement, a colour and one character per cell), into the model alone and through the
// real backend on a pseudo-terminal; what one changed cell costs once a full screen is up;
// the present() a polling loop makes before every empty key read; and decoding keys.
#include <benchmark/benchmark.h>

#include <string>

#include "bench_support.h"
#include "screen/console.h"
#include "screen/key_decoder.h"
#include "screen/terminal.h"

namespace {

class NullTerminal : public Terminal {
public:
    void present(const Screen&) override {}
    std::string next_key(bool) override { return {}; }
    void discard_keys() override {}
    void beep() override {}
    void pause_ms(int) override {}
};

// Every cell, each written on its own; rows 24 and 25 stop short of column 80, which would
// scroll.
void draw_full_screen(Console& console, char ch) {
    const char text[2] = {ch, '\0'};
    for (int row = 1; row <= screen_rows; ++row) {
        int last = row >= 24 ? screen_columns - 1 : screen_columns;
        for (int column = 1; column <= last; ++column)
            console.write_at(row, column, 1 + (row + column) % 15, text);
    }
}

void BM_FullScreenIntoTheModel(benchmark::State& state) {
    NullTerminal terminal;
    Console console(terminal);
    char ch = 'a';
    for (auto _ : state) {
        draw_full_screen(console, ch);
        ch = ch == 'z' ? 'a' : static_cast<char>(ch + 1);
        benchmark::DoNotOptimize(console.screen.cells[12][40]);
    }
    state.counters["cells/s"] = benchmark::Counter(1998.0 * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FullScreenIntoTheModel);

void BM_FullScreenOnTheTerminal(benchmark::State& state) {
    PtyTerminal pty;
    Console console(pty.terminal());
    console.show_cursor(false);
    char ch = 'a';
    unsigned long bytes_before = terminal_bytes_sent();
    for (auto _ : state) {
        draw_full_screen(console, ch);  // every cell differs from the last screen
        console.present();
        ch = ch == 'z' ? 'a' : static_cast<char>(ch + 1);
    }
    state.counters["bytes/screen"] =
        static_cast<double>(terminal_bytes_sent() - bytes_before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_FullScreenOnTheTerminal)->Unit(benchmark::kMicrosecond);

void BM_OneCellOnTheTerminal(benchmark::State& state) {
    PtyTerminal pty;
    Console console(pty.terminal());
    console.show_cursor(state.range(0) != 0);
    draw_full_screen(console, '\xB1');
    console.present();
    unsigned long bytes_before = terminal_bytes_sent();
    long n = 0;
    for (auto _ : state) {
        // One character somewhere else each time (every cell of rows 1-23 in turn, 37 apart),
        // in a colour of its own, as a message or a typed key lands; with the cursor shown
        // it then goes back to where a field waits.
        long position = (n * 37) % 1840, pass = n / 1840;
        int row = 1 + static_cast<int>(position / 80), column = 1 + static_cast<int>(position % 80);
        console.write_at(row, column, n % 2 ? 15 : 13, pass % 2 ? "7" : "3");
        if (console.screen.cursor_visible) console.move_cursor(18, 30);
        console.present();
        ++n;
    }
    state.counters["bytes/cell"] =
        static_cast<double>(terminal_bytes_sent() - bytes_before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_OneCellOnTheTerminal)->Arg(0)->Arg(1)->ArgName("cursor_shown");

void BM_PresentWithNothingChanged(benchmark::State& state) {
    PtyTerminal pty;
    Console console(pty.terminal());
    draw_full_screen(console, '\xB1');
    console.present();
    unsigned long bytes_before = terminal_bytes_sent();
    for (auto _ : state) console.present();
    state.counters["bytes"] = static_cast<double>(terminal_bytes_sent() - bytes_before);
}
BENCHMARK(BM_PresentWithNothingChanged);

void BM_DecodeTypedKeys(benchmark::State& state) {
    // A mix of what typing a fill-up sends: digits, function keys, cursor keys, Enter.
    std::string bytes;
    for (int i = 0; i < 100; ++i) bytes += "12-31-99\r\x1bOP\x1b[1;2R\x1b[A\x1b[6~\x7f";
    std::size_t keys = 0;
    for (auto _ : state) {
        KeyDecoder decoder;
        decoder.feed(bytes);
        while (decoder.has_key()) {
            benchmark::DoNotOptimize(decoder.take_key());
            ++keys;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes.size() * state.iterations()));
    state.counters["keys/s"] = benchmark::Counter(static_cast<double>(keys), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DecodeTypedKeys);

}  // namespace

BENCHMARK_MAIN();
