/*
 * Compresses a two-colour bitmap and rebuilds it. Of scans the rows once, storing one bit a pixel
 * and only rows that differ from the row above. Paint fills each span of set bits across its whole
 * run of rows as one rectangle, and Jpeg paints a new bitmap and encodes it.
 */
#include "platform/web/controls/CompactPicture.h"

#include <algorithm>
#include <optional>

#include "platform/graphics/Jpeg.h"

namespace web {

std::shared_ptr<const TCompactPicture> TCompactPicture::Of(const graphics::TBitmap& bitmap) {
  const int width = bitmap.Width(), height = bitmap.Height();
  // A side that JPEG cannot hold is refused where the picture is assigned, as a file would be.
  constexpr int kJpegSideMax = 65500;
  if (width <= 0 || height <= 0 || width > kJpegSideMax || height > kJpegSideMax) return nullptr;
  std::shared_ptr<TCompactPicture> picture(new TCompactPicture(width, height));
  // A pixel is kept as its colour's bit; the canvas paints colours without their top byte, so a
  // colour that has one could not be painted back.
  const graphics::TColor first = bitmap.ScanLine(0)[0];
  std::optional<graphics::TColor> second;
  std::vector<std::uint8_t> row(picture->rowBytes());
  for (int y = 0; y < height; ++y) {
    const std::uint32_t* pixels = bitmap.ScanLine(y);
    std::fill(row.begin(), row.end(), 0);
    for (int x = 0; x < width; ++x) {
      if (pixels[x] == first) continue;
      if (!second) second = pixels[x];
      else if (pixels[x] != *second) return nullptr;
      row[static_cast<std::size_t>(x) / 8] |= static_cast<std::uint8_t>(1u << (x % 8));
    }
    // Compared with the last stored row: rows A A B B store two rows and firstRows_ {0, 2}, and 4
    // is appended afterwards as the end.
    const bool sameAsAbove = y > 0 && std::equal(row.begin(), row.end(), picture->bits_.end() - static_cast<std::ptrdiff_t>(row.size()));
    if (sameAsAbove) continue;
    picture->firstRows_.push_back(static_cast<std::uint32_t>(y));
    picture->bits_.insert(picture->bits_.end(), row.begin(), row.end());
  }
  picture->firstRows_.push_back(static_cast<std::uint32_t>(height));
  picture->colors_[0] = first;
  // A single-colour bitmap has no bit set, and both colours are equal.
  picture->colors_[1] = second.value_or(first);
  if ((picture->colors_[0] | picture->colors_[1]) & 0xFF000000u) return nullptr;
  picture->firstRows_.shrink_to_fit();
  picture->bits_.shrink_to_fit();
  return picture;
}

void TCompactPicture::Paint(graphics::TBitmap& bitmap) const {
  auto& brush = bitmap.Canvas().Brush();
  brush.SetStyle(graphics::bsSolid);
  brush.SetColor(colors_[0]);
  bitmap.SetWidth(0);
  bitmap.SetHeight(0);
  bitmap.SetWidth(width_);
  bitmap.SetHeight(height_);
  brush.SetColor(colors_[1]);
  for (std::size_t run = 0; run + 1 < firstRows_.size(); ++run) {
    // bottom is the next run's first row, so one rectangle covers the run. Bits 0110 over rows 2
    // to 4 (firstRows_ 2, 5) give FillRect(1, 2, 3, 5).
    const int top = static_cast<int>(firstRows_[run]), bottom = static_cast<int>(firstRows_[run + 1]);
    for (int x = 0; x < width_;) {
      if (!Bit(run, x)) {
        ++x;
        continue;
      }
      const int left = x;
      while (x < width_ && Bit(run, x)) ++x;
      bitmap.Canvas().FillRect(left, top, x, bottom);
    }
  }
}

std::string TCompactPicture::Jpeg() const {
  graphics::TBitmap bitmap;
  Paint(bitmap);
  return graphics::SaveJpeg(bitmap);
}

}  // namespace web
