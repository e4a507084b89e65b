/*
 * Implements TBitmap's shared pixel buffer: Assign shares another bitmap's buffer, MutablePixels
 * copies it before any write while others hold it, and Resize always builds a fresh buffer.
 */
#include "platform/graphics/Bitmap.h"

#include <algorithm>
#include <typeinfo>

namespace graphics {

TBitmap::TBitmap()
    : pixels_(std::make_shared<std::vector<std::uint32_t>>()), canvas_(std::make_unique<TCanvas>(*this)) {}

TBitmap::~TBitmap() = default;

void TBitmap::Assign(const TGraphic& source) {
  auto* bitmap = dynamic_cast<const TBitmap*>(&source);
  if (!bitmap)
    throw EInvalidGraphicOperation(std::string("Cannot assign a ") + typeid(source).name() + " to a TBitmap");
  if (bitmap == this) return;
  width_ = bitmap->width_;
  height_ = bitmap->height_;
  // Only the buffer pointer is shared here; no pixels are copied until a write goes through
  // MutablePixels.
  pixels_ = bitmap->pixels_;
}

void TBitmap::SetWidth(int width) { Resize(width, height_); }
void TBitmap::SetHeight(int height) { Resize(width_, height); }

// Called only to split off a shared buffer; the returned pointer is not used.
void TBitmap::FreeImage() { MutablePixels(); }

std::uint32_t* TBitmap::MutablePixels() {
  // use_count may only overstate the sharing when another thread drops its copy at this moment;
  // that costs a needless copy, never a shared write.
  if (pixels_.use_count() > 1) pixels_ = std::make_shared<std::vector<std::uint32_t>>(*pixels_);
  return pixels_->data();
}

void TBitmap::Resize(int width, int height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  // An unchanged size returns before any allocation, so a shared buffer stays shared.
  if (width == width_ && height == height_) return;
  // The product is taken in 64 bits so a large int product cannot wrap; 20000 x 20000 =
  // 400,000,000 exceeds 2^28 = 268,435,456 and throws with the bitmap unchanged.
  if (static_cast<std::int64_t>(width) * height > MaxPixels)
    throw EOutOfResources("Bitmap of " + std::to_string(width) + " x " + std::to_string(height) +
                          " pixels is too large");
  auto pixels = std::make_shared<std::vector<std::uint32_t>>(
      static_cast<size_t>(width) * static_cast<size_t>(height), canvas_->Brush().Color() & 0x00FFFFFFu);
  // Only the overlap is copied: resizing 4x3 to 6x2 keeps a 4x2 corner. ScanLine still reads the
  // old buffer because width_ has not changed yet.
  const int keepWidth = std::min(width, width_);
  const int keepHeight = std::min(height, height_);
  for (int y = 0; y < keepHeight; ++y) {
    const auto* from = ScanLine(y);
    std::copy(from, from + keepWidth, pixels->data() + static_cast<size_t>(y) * width);
  }
  // The fields change only after allocation and copying succeed, so a throw above leaves the old
  // picture intact.
  width_ = width;
  height_ = height;
  pixels_ = std::move(pixels);
}

}  // namespace graphics
