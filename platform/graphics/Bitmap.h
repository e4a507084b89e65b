#pragma once
// TBitmap: a picture of 32-bit pixels. (Minimal base; the canvas, sharing and copying come with the
// rest of the graphics layer.)

#include <cstdint>
#include <vector>

#include "platform/graphics/Graphic.h"

namespace graphics {

class TBitmap : public TGraphic {
public:
  TBitmap() = default;

  std::unique_ptr<TGraphic> Create() const override { return std::make_unique<TBitmap>(); }
  void Assign(const TGraphic& source) override;

  int Width() const override { return width_; }
  int Height() const override { return height_; }
  void SetWidth(int width);
  void SetHeight(int height);

  // The pixel at (x, y) as 0x00BBGGRR; the caller keeps x and y inside the picture.
  TColor Pixel(int x, int y) const { return pixels_[static_cast<size_t>(y) * width_ + x]; }

private:
  void Resize(int width, int height);

  int width_ = 0;
  int height_ = 0;
  std::vector<std::uint32_t> pixels_;
};

}  // namespace graphics
