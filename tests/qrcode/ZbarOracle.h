#pragma once
// The independent oracle of the QR tests: pictures decoded by libzbar. Byte data is asked for raw
// (zbar's binary option), so that it is compared byte for byte with what was encoded.

#include <functional>
#include <string>
#include <vector>

#include "platform/graphics/Bitmap.h"

namespace qrtest {

// The data of every QR symbol zbar finds in an 8-bit grayscale picture (0 dark, 255 light).
std::vector<std::string> DecodeGray(const std::vector<unsigned char>& gray, int width, int height, bool binary = true);

// A dim x dim module matrix drawn with a 4-module light quiet zone at `scale` pixels per module.
std::vector<unsigned char> RasterizeMatrix(const std::function<bool(int, int)>& dark, int dim, int scale, int& side);

std::vector<std::string> DecodeMatrix(const std::function<bool(int, int)>& dark, int dim, int scale = 2,
                                      bool binary = true);

// A bitmap of 0x00BBGGRR pixels, taken to gray.
std::vector<std::string> DecodeBitmap(const graphics::TBitmap& bitmap, bool binary = true);

// A JPEG file's bytes, decoded with libjpeg to gray first.
std::vector<std::string> DecodeJpeg(const std::string& jpeg, bool binary = true);

}  // namespace qrtest
