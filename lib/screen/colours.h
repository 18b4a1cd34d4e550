// The suite's colours by what they mark on a screen. They are foregrounds of the code
// page's sixteen (always on black); a program whose own screen gives a colour a meaning of
// its own (the overdue red of the due list, the MPG chart's bars) names it beside that
// screen.
#pragma once

namespace colour {
constexpr int black = 0;      // the background, and the foreground of a row blanked out
constexpr int bar = 1;        // the half-block bars of rows 1 and 19 (blue)
constexpr int normal = 2;     // page rows, labels, and the colour a screen rests in (green)
constexpr int caption = 3;    // the vehicle's name in the title bar, status and note lines (cyan)
constexpr int prompt = 6;     // prompts, questions and the shade of an empty cell (brown)
constexpr int heading = 7;    // column headings and record numbers; the colour a program leaves in
constexpr int help = 11;      // help lines and the figures shown with them (light cyan)
constexpr int title = 12;     // a command's title on row 1 (light red)
constexpr int message = 13;   // the message line (light magenta)
constexpr int highlight = 15; // typed values, the chosen record, the code lists (bright white)
}  // namespace colour
