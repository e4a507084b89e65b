/*
 * Draws onto the bitmap's pixels by two paths. FillRect clips the rectangle to the bitmap and
 * fills each row with the brush colour. TextOut first paints the measured text cell through
 * FillRect when the brush is solid, then hands the glyphs to the text renderer. Both paths work in
 * the canvas's own font and brush.
 */
#include "platform/graphics/Canvas.h"

#include <algorithm>
#include <climits>

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/TextRenderer.h"

namespace graphics {

namespace {

// Saturates a 64-bit sum to the int range, so x = INT_MAX - 5 with a cell 20 wide gives INT_MAX
// rather than a wrapped negative edge; FillRect then clips it to the width.
int ClampToInt(std::int64_t value) { return static_cast<int>(std::clamp<std::int64_t>(value, INT_MIN, INT_MAX)); }

}  // namespace

void TCanvas::FillRect(int left, int top, int right, int bottom) {
  if (brush_.Style() == bsClear) return;
  const int width = bitmap_.Width();
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, width);
  bottom = std::min(bottom, bitmap_.Height());
  if (left >= right || top >= bottom) return;
  // Written straight into the pixels: rectangle edges must be exact, never blended.
  std::uint32_t* pixels = bitmap_.MutablePixels();
  // Clears the unused top byte, which a TColor keeps 0.
  const std::uint32_t color = brush_.Color() & 0x00FFFFFFu;
  for (int y = top; y < bottom; ++y) {
    std::uint32_t* row = pixels + static_cast<size_t>(y) * width;
    std::fill(row + left, row + right, color);
  }
}

void TCanvas::TextOut(int x, int y, std::u16string_view text) {
  if (brush_.Style() == bsSolid) {
    const text::Cell cell = text::Measure(font_, text);
    FillRect(x, y, ClampToInt(std::int64_t{x} + cell.width), ClampToInt(std::int64_t{y} + cell.height));
  }
  // No pixels to draw on, so the renderer is not called.
  if (bitmap_.Empty()) return;
  text::Draw(bitmap_.MutablePixels(), bitmap_.Width(), bitmap_.Height(), x, y, font_, text);
}

int TCanvas::TextWidth(std::u16string_view text) const { return text::Measure(font_, text).width; }

int TCanvas::TextHeight(std::u16string_view text) const { return text::Measure(font_, text).height; }

}  // namespace graphics
