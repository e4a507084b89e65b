#pragma once
// TCompactPicture: a bitmap of at most two colours (a QR code symbol, say) kept at one bit a pixel,
// each run of equal rows once: a few KiB where the bitmap takes hundreds. It gives the bitmap back
// pixel for pixel. Immutable once made; any thread may read it.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Bitmap.h"

namespace web {

class TCompactPicture {
public:
  // The bitmap's compact form, or nullptr when it is empty or holds more than two colours.
  static std::shared_ptr<const TCompactPicture> Of(const graphics::TBitmap& bitmap);

  // The bitmap again, every pixel as it was.
  void Paint(graphics::TBitmap& bitmap) const;
  // The bitmap's JPEG file, byte for byte graphics::SaveJpeg's.
  std::string Jpeg() const;

private:
  TCompactPicture(int width, int height) : width_(width), height_(height) {}
  bool Bit(std::size_t row, int x) const {
    return (bits_[row * rowBytes() + static_cast<std::size_t>(x) / 8] >> (x % 8)) & 1;
  }
  std::size_t rowBytes() const { return (static_cast<std::size_t>(width_) + 7) / 8; }

  int width_, height_;
  graphics::TColor colors_[2] = {0, 0};   // bit 0, bit 1
  std::vector<std::uint32_t> firstRows_;  // the first row of each run of equal rows, then height_
  std::vector<std::uint8_t> bits_;        // one row of bits for each run
};

}  // namespace web
