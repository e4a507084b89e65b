#include "platform/graphics/Bitmap.h"

namespace graphics {

void TBitmap::Assign(const TGraphic& source) {
  if (auto* bitmap = dynamic_cast<const TBitmap*>(&source)) {
    width_ = bitmap->width_;
    height_ = bitmap->height_;
    pixels_ = bitmap->pixels_;
  }
}

void TBitmap::SetWidth(int width) { Resize(width, height_); }
void TBitmap::SetHeight(int height) { Resize(width_, height); }

void TBitmap::Resize(int width, int height) {
  if (width < 0) width = 0;
  if (height < 0) height = 0;
  std::vector<std::uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height), 0x00FFFFFFu);
  for (int y = 0; y < height && y < height_; ++y)
    for (int x = 0; x < width && x < width_; ++x)
      pixels[static_cast<size_t>(y) * width + x] = pixels_[static_cast<size_t>(y) * width_ + x];
  width_ = width;
  height_ = height;
  pixels_ = std::move(pixels);
}

}  // namespace graphics
