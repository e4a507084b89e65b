#pragma once
// The layer's text renderer: lays out one line in a TFont with Pango and draws it with Cairo onto a
// picture of 0x00BBGGRR pixels. Internal to the graphics layer. Every call takes one process-wide
// lock, since Pango is not known to be thread-safe.

#include <cstdint>
#include <string_view>

#include "platform/graphics/Font.h"

namespace graphics::text {

struct Cell {
  int width = 0;
  int height = 0;
};

// The cell of the laid-out line: the advance of its glyphs across and the font's line height down.
Cell Measure(const TFont& font, std::u16string_view text);

// Draws the glyphs in the font's colour with the top-left corner of their cell at (x, y): all of
// their ink, also where it reaches past the cell, clipped to the picture (width x height, rows of
// width pixels). The cell's background is left as it is.
void Draw(std::uint32_t* pixels, int width, int height, int x, int y, const TFont& font,
          std::u16string_view text);

}  // namespace graphics::text
