#pragma once
// Writing a bitmap as a baseline JPEG file (libjpeg), kept in memory.

#include <string>

#include "platform/graphics/Bitmap.h"

namespace graphics {

// Quality 90 keeps the edges of a 3-pixel QR module sharp enough for a decoder.
constexpr int JpegDefaultQuality = 90;

// The JPEG file's bytes; an empty bitmap gives an empty string. Quality is 1 to 100 (ERangeError
// otherwise); a bitmap libjpeg cannot write (a side over 65500 pixels) raises
// EInvalidGraphicOperation.
std::string SaveJpeg(const TBitmap& bitmap, int quality = JpegDefaultQuality);

}  // namespace graphics
