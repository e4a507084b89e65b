#pragma once
// TBitmap: a picture of 32-bit pixels, 0x00BBGGRR each (TColor), rows top to bottom. The pixels live in
// a shared buffer: Assign from another bitmap shares it, and the first write on either side gives the
// writer a private copy. The bitmap owns its canvas; one bitmap is used by one thread at a time.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/graphics/Canvas.h"
#include "platform/graphics/Graphic.h"

namespace graphics {

class TBitmap : public TGraphic {
public:
  // The largest picture the layer makes, in pixels (1 GiB of image); a larger one raises
  // EOutOfResources and leaves the bitmap as it was.
  static constexpr std::int64_t MaxPixels = std::int64_t{1} << 28;

  TBitmap();
  ~TBitmap() override;

  std::unique_ptr<TGraphic> Create() const override { return std::make_unique<TBitmap>(); }
  // From another bitmap: takes its size and shares its pixels. Any other graphic raises
  // EInvalidGraphicOperation.
  void Assign(const TGraphic& source) override;

  int Width() const override { return width_; }
  int Height() const override { return height_; }
  // A negative size counts as 0. The resized picture starts in the canvas brush colour with the old
  // picture copied into its top-left corner.
  void SetWidth(int width);
  void SetHeight(int height);

  // The pixel at (x, y) as 0x00BBGGRR; the caller keeps x and y inside the picture.
  TColor Pixel(int x, int y) const { return (*pixels_)[static_cast<size_t>(y) * width_ + x]; }
  // Row y, Width() pixels; valid until the bitmap is changed. The caller keeps y inside the picture.
  const std::uint32_t* ScanLine(int y) const { return pixels_->data() + static_cast<size_t>(y) * width_; }

  // The drawing surface; it lives as long as the bitmap and keeps its settings.
  TCanvas& Canvas() { return *canvas_; }
  const TCanvas& Canvas() const { return *canvas_; }

  // Gives a bitmap whose pixels are shared with a copy a private copy; size and pixels stay.
  void FreeImage();

private:
  friend class TCanvas;

  // The pixels for writing, copied first when another bitmap shares them.
  std::uint32_t* MutablePixels();
  void Resize(int width, int height);

  int width_ = 0;
  int height_ = 0;
  std::shared_ptr<std::vector<std::uint32_t>> pixels_;
  std::unique_ptr<TCanvas> canvas_;
};

}  // namespace graphics
