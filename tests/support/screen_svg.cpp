/*
 * Builds the picture as SVG text in layers whose order matters, since later elements cover earlier
 * ones: a black base, coloured backgrounds, characters, then the cursor. Neighbouring cells of one
 * colour are merged into runs. Block and shade characters become rectangles; other visible ones
 * become text with an x for its own cell, so the grid does not depend on the font's widths.
 */
#include "screen_svg.h"

#include <cstdio>
#include <string_view>

#include "core/cp437.h"

namespace {

constexpr int cell_width = 9, cell_height = 18;
constexpr int baseline = 14;  // from the top of a cell

// The PC's text colours (brown, not dark yellow, at 6).
const char* const palette[16] = {"#000000", "#0000aa", "#00aa00", "#00aaaa", "#aa0000", "#aa00aa",
                                 "#aa5500", "#aaaaaa", "#555555", "#5555ff", "#55ff55", "#55ffff",
                                 "#ff5555", "#ff55ff", "#ffff55", "#ffffff"};

// Works byte by byte: the four characters replaced are plain ASCII, so the bytes of a multi-byte
// UTF-8 character pass through unchanged.
std::string escaped(std::string_view text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

// extra lands inside the tag straight after the fill, so it must bring its own leading blank.
// snprintf cuts what exceeds the buffer, which would lose the end of the tag.
std::string rect(int x, int y, int w, int h, const char* colour, const char* extra = "") {
    char buf[160];
    std::snprintf(buf, sizeof buf, "<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\" fill=\"%s\"%s/>\n", x, y, w, h,
                  colour, extra);
    return buf;
}

// The characters a font would draw short of the cell's edges: drawn as the parts of the
// cell they fill, so that bars and shading join up as on the screen.
bool draw_as_block(unsigned char ch, int x, int y, const char* fg, std::string& out) {
    switch (ch) {
    case 219: out += rect(x, y, cell_width, cell_height, fg); return true;                       // full block
    case 220: out += rect(x, y + cell_height / 2, cell_width, cell_height / 2, fg); return true;  // lower half
    case 223: out += rect(x, y, cell_width, cell_height / 2, fg); return true;                   // upper half
    // Nine pixels do not halve: the left half covers pixels 0 to 4 and the right half 4 to 8, so
    // both include the middle one.
    case 221: out += rect(x, y, (cell_width + 1) / 2, cell_height, fg); return true;             // left half
    case 222: out += rect(x + cell_width / 2, y, cell_width - cell_width / 2, cell_height, fg); return true;
    case 176: out += rect(x, y, cell_width, cell_height, fg, " fill-opacity=\"0.25\""); return true;  // shades
    case 177: out += rect(x, y, cell_width, cell_height, fg, " fill-opacity=\"0.5\""); return true;
    case 178: out += rect(x, y, cell_width, cell_height, fg, " fill-opacity=\"0.75\""); return true;
    case 205:  // double horizontal line
        // The strokes lie 6 to 7 and 10 to 11 pixels below the cell's top.
        out += rect(x, y + cell_height / 2 - 3, cell_width, 2, fg);
        out += rect(x, y + cell_height / 2 + 1, cell_width, 2, fg);
        return true;
    default: return false;
    }
}

}  // namespace

std::string screen_svg(const Screen& screen, const std::string& title) {
    const int width = screen_columns * cell_width, height = screen_rows * cell_height;
    std::string out;
    char buf[256];
    std::snprintf(buf, sizeof buf,
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                  "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%d\" height=\"%d\" viewBox=\"0 0 %d %d\">\n",
                  width, height, width, height);
    out += buf;
    out += "<title>" + escaped(title) + "</title>\n";
    out += rect(0, 0, width, height, palette[0]);
    // Backgrounds, a run of one colour at a time.
    for (int r = 0; r < screen_rows; ++r) {
        for (int c = 0; c < screen_columns;) {
            // Cells 10 to 14 in one colour give end = 15, so x = 90 and a width of 45. Runs of
            // colour 0 are skipped because the base already shows them.
            const int bg = attr_background(screen.cells[r][c].attr);
            int end = c;
            while (end < screen_columns && attr_background(screen.cells[r][end].attr) == bg) ++end;
            if (bg != 0) out += rect(c * cell_width, r * cell_height, (end - c) * cell_width, cell_height, palette[bg]);
            c = end;
        }
    }
    out += "<g font-family=\"DejaVu Sans Mono, Liberation Mono, monospace\" font-size=\"15\">\n";
    for (int r = 0; r < screen_rows; ++r) {
        for (int c = 0; c < screen_columns;) {
            const Cell& cell = screen.cells[r][c];
            const char* fg = palette[attr_foreground(cell.attr)];
            const int x = c * cell_width, y = r * cell_height;
            if (cell.ch == ' ' || cell.ch == 0 || cell.ch == 255) {
                ++c;
                continue;
            }
            if (draw_as_block(cell.ch, x, y, fg, out)) {
                ++c;
                continue;
            }
            // A run of glyphs in one colour, each at its own cell.
            std::string xs, text;
            // The cell at c has passed these same tests above, so the run takes at least one glyph
            // and c moves on.
            int end = c;
            while (end < screen_columns) {
                const Cell& next = screen.cells[r][end];
                if (next.ch == ' ' || next.ch == 0 || next.ch == 255 || attr_foreground(next.attr) != attr_foreground(cell.attr))
                    break;
                std::string dummy;
                // Drawn into a throwaway string just to learn whether this is a block character;
                // the outer loop then draws it in its place.
                if (draw_as_block(next.ch, 0, 0, fg, dummy)) break;
                // Cells 3, 4 and 5 give "27 36 45", one x for each cell of the run.
                xs += (xs.empty() ? "" : " ") + std::to_string(end * cell_width);
                text += escaped(cell_glyph(next.ch, true));
                ++end;
            }
            out += "<text x=\"" + xs + "\" y=\"" + std::to_string(y + baseline) + "\" fill=\"" + fg + "\">" + text +
                   "</text>\n";
            c = end;
        }
    }
    out += "</g>\n";
    // row and column count from 1 but cells from 0; the range test keeps the lookup inside the
    // array.
    if (screen.cursor_visible && screen.row >= 1 && screen.row <= screen_rows && screen.column >= 1 &&
        screen.column <= screen_columns) {
        const Cell& under = screen.cells[screen.row - 1][screen.column - 1];
        // For row 1 this is y = 15, just under the baseline at 14 and still inside the cell.
        out += rect((screen.column - 1) * cell_width, screen.row * cell_height - 3, cell_width, 2,
                    palette[attr_foreground(under.attr)]);
    }
    out += "</svg>\n";
    return out;
}
