#pragma once
// Helpers for the graphics tests: reading a bitmap's pixels back as plain data.

#include <cstdint>
#include <vector>

#include "platform/graphics/Bitmap.h"

namespace graphics::testing {

inline std::vector<std::uint32_t> PixelsOf(const TBitmap& bitmap) {
  std::vector<std::uint32_t> pixels;
  for (int y = 0; y < bitmap.Height(); ++y)
    pixels.insert(pixels.end(), bitmap.ScanLine(y), bitmap.ScanLine(y) + bitmap.Width());
  return pixels;
}

// A bitmap of the given size whose every pixel has its own colour.
inline void PaintPattern(TBitmap& bitmap, int width, int height) {
  bitmap.SetWidth(width);
  bitmap.SetHeight(height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      bitmap.Canvas().Brush().SetColor(static_cast<TColor>(0x10000 * y + 0x100 * x + 7));
      bitmap.Canvas().FillRect(x, y, x + 1, y + 1);
    }
}

}  // namespace graphics::testing
