// The real terminal: shows the screen model on the controlling terminal and decodes the
// keys it sends. This header keeps curses out of everything else.
//
// How a program run uses it (run_program in program.cpp):
//   1. open_real_terminal() at the start. It puts the terminal into raw mode (no echo, no
//      line editing, Ctrl+C an ordinary key), switches to the alternate screen where the
//      terminal has one, and installs handlers that put the terminal back before the process
//      dies of SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGSEGV, SIGABRT, SIGBUS, SIGFPE or SIGILL.
//      It throws std::runtime_error when there is no terminal to run on.
//   2. The program runs against the returned Terminal through a Console.
//   3a. End (normal end, end_program, fatal error): console.present() if the last picture
//       matters, then close_real_terminal(false). The terminal is back exactly as the first
//       program of the suite found it (its termios, cursor shown in the terminal's own
//       shape, normal screen), so text printed afterwards (the fatal error line) appears on
//       the shell's screen.
//   3b. Hand-over: console.present(), close_real_terminal(true), then execv. The picture
//       stays, the terminal stays in raw mode, and the state the first program found is put
//       into the environment (TML_TTY_STATE) for the next program, which takes over without
//       clearing. If execv fails, call close_real_terminal(false) before printing anything:
//       it restores the terminal after a close_real_terminal(true) as well.
//   The Terminal object must outlive neither call's use: after closing, present() does
//   nothing and next_key() returns no key.
//
// A hung-up terminal (the connection dropped) ends the program with TmlError("Device I/O
// Error") from next_key(), present() or pause_ms(); present() and close_real_terminal() do
// nothing on a hung-up terminal, so the normal fatal-error path runs through quietly.
//
// Characters: every cell goes out through the code page 437 table (cp437.h); no byte of a cell
// reaches the terminal as it stands, so a control byte in a stored name cannot drive it.
// Under a UTF-8 locale (LC_ALL / LC_CTYPE / LANG) the cells show their Unicode forms
// (177 ▒, 205 ═, 220 ▄, 223 ▀, ...); otherwise plain ASCII stand-ins: shades # (176 :),
// double line =, single lines - and |, corners and crossings +, 219 #, 220 _, 223 -,
// 221/222 |, accented letters as their base letter, other symbols as the nearest ASCII.
// Character 0 shows as a blank.
//
// Colours: the DOS colour numbers map to the terminal's ANSI colours (DOS 1 blue is ANSI 4,
// DOS 4 red is ANSI 1, DOS 6 brown is ANSI 3 yellow); 8-15 are ANSI 8-15 where the terminal
// has 16 colours or more, otherwise the base colour in bold. Colours are always set
// explicitly, never left at the terminal's defaults. Foregrounds 16-31 blink.
//
// Keys: see key_decoder.h. A lone Esc is Esc after 50 ms without a following byte; the
// ESCDELAY environment variable (milliseconds, 10-1000), which curses programs honour,
// changes that.
//
// Cursor: a visible cursor is an underline where terminfo can set its shape (Ss and Se:
// xterm, tmux, most emulators); every way out (end, fatal error, the signal handlers, a
// stop) puts the terminal's own shape back. On those terminals the first program asks the
// terminal which shape it shows (DECRQSS, Esc P $ q SP q Esc \) without waiting for the
// answer; an answer (xterm gives one) is the shape put back, across hand-overs too. A
// terminal that does not answer gets Se; a program ending within the Esc time of the
// question waits that long for the answer at most. Elsewhere the shape is left alone.
//
// Size: a terminal smaller than 80 x 25 shows "Please make the terminal at least 80 x 25"
// and hands out no key until it is made large enough (keys typed meanwhile stay queued); a
// larger one shows the screen at its top-left corner. A resize repaints from the model.
#pragma once

#include <memory>
#include <string>

#include "screen/console.h"
#include "core/cp437.h"

std::unique_ptr<Terminal> open_real_terminal();
void close_real_terminal(bool keep_screen);

// The same backend on a given terminal device, for tests and benchmarks that run it on a
// pseudo-terminal. TERM is read from the environment as usual.
struct TerminalOptions {
    int fd = -1;                      // -1: standard input and output, or /dev/tty
    bool handle_signals = true;       // install the restoring signal handlers
    bool use_environment_state = true;  // take over the state a previous program passed on
    // How long next_key(false) may sleep while nothing can happen (no Esc waiting for the
    // rest of its sequence): -1, until a key, a resize, a continue after a stop or a
    // hang-up wakes it. A test that wants the empty answer of an idle poll sets a time.
    int idle_wait_ms = -1;
};
std::unique_ptr<Terminal> open_real_terminal(const TerminalOptions& options);

// Bytes the open real terminal has written so far (its own output only).
unsigned long terminal_bytes_sent();
