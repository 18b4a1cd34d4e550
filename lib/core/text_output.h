// What forms and reports are written to, and where printed bytes go. Lives below both the
// files and the screen, so that a report file and the screen take the same text without
// either knowing the other.
#pragma once

#include <string_view>

// Anything a form or a report is written to: the screen, the printer, a report file.
class TextOutput {
public:
    virtual ~TextOutput() = default;
    // Text with the fit check where the output has one (screen and printer).
    virtual void write_text(std::string_view text) = 0;
    // A picture-formatted number: no fit check.
    virtual void write_number(std::string_view pictured) = 0;
    virtual void new_line() = 0;
    // Blanks up to the column (1-based), after a line end if the column lies to the left.
    virtual void tab_to(int column) = 0;
    void write_line(std::string_view text = {}) {
        write_text(text);
        new_line();
    }
};

// Where printed bytes go: a file appended to, or a command fed on its stdin. Failures
// throw TmlError("Device Fault") (or "Out of Paper" / "Device Timeout").
class PrinterSink {
public:
    virtual ~PrinterSink() = default;
    virtual void send(std::string_view bytes) = 0;
    virtual void finish() {}
};
