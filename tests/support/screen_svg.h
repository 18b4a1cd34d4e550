// A screen of the console model drawn as an SVG picture, cell by cell in the 16 colours of
// the PC palette: what the README shows of the programs is drawn from their own screens.
#pragma once

#include <string>

#include "screen/console.h"

// The SVG of the 80 x 25 cells: backgrounds, glyphs in their colours, the block and shade
// characters as filled parts of their cells, the cursor as an underline where it shows.
std::string screen_svg(const Screen& screen, const std::string& title);
