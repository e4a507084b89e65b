#include "platform/graphics/Font.h"

#include <cstdlib>

namespace graphics {

// Point sizes are meant for a 96 dpi screen, as on the desktop the names come from.
constexpr double ScreenDpi = 96.0;
constexpr double PointsPerInch = 72.0;

void TFont::Assign(const TFont& source) { *this = source; }

double TFont::PixelSize() const {
  const int size = size_ == 0 ? DefaultSize : size_;
  if (size < 0) return std::abs(static_cast<double>(size));
  return size * ScreenDpi / PointsPerInch;
}

}  // namespace graphics
