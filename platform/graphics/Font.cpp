#include "platform/graphics/Font.h"

#include <algorithm>
#include <cstdlib>

namespace graphics {

// Point sizes are meant for a 96 dpi screen, as on the desktop the names come from.
constexpr double ScreenDpi = 96.0;
constexpr double PointsPerInch = 72.0;

void TFont::Assign(const TFont& source) { *this = source; }

double TFont::PixelSize() const {
  const int size = size_ == 0 ? DefaultSize : size_;
  const double pixels = size < 0 ? std::abs(static_cast<double>(size)) : size * ScreenDpi / PointsPerInch;
  return std::min(pixels, MaxPixelSize);
}

}  // namespace graphics
