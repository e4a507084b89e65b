/*
 * Turns pictures into an 8-bit grayscale buffer and hands it to a zbar image scanner that reads QR
 * codes only, returning the data of each symbol found. RasterizeMatrix and DecodeMatrix draw a
 * module predicate into such a buffer with a light border. DecodeBitmap converts packed colour
 * pixels to luminance, and DecodeJpeg goes through the test JPEG decoder. All of them end in
 * DecodeGray, whose scanner and image live for one call and are freed by their unique_ptr
 * deleters.
 */
#include "tests/qrcode/ZbarOracle.h"

#include <zbar.h>

#include <memory>

#include "tests/support/JpegDecoder.h"

namespace qrtest {

std::vector<std::string> DecodeGray(const std::vector<unsigned char>& gray, int width, int height, bool binary) {
  std::unique_ptr<zbar::zbar_image_scanner_t, decltype(&zbar::zbar_image_scanner_destroy)> scanner(
      zbar::zbar_image_scanner_create(), zbar::zbar_image_scanner_destroy);
  // Every symbology is switched off first and QR alone is switched back on, so other barcode kinds
  // in a picture are never reported.
  zbar::zbar_image_scanner_set_config(scanner.get(), zbar::ZBAR_NONE, zbar::ZBAR_CFG_ENABLE, 0);
  zbar::zbar_image_scanner_set_config(scanner.get(), zbar::ZBAR_QRCODE, zbar::ZBAR_CFG_ENABLE, 1);
  // With the binary option, zbar hands back byte-mode data unconverted, which is what allows a
  // byte-for-byte comparison.
  if (binary) zbar::zbar_image_scanner_set_config(scanner.get(), zbar::ZBAR_QRCODE, zbar::ZBAR_CFG_BINARY, 1);

  std::unique_ptr<zbar::zbar_image_t, decltype(&zbar::zbar_image_destroy)> image(zbar::zbar_image_create(),
                                                                               zbar::zbar_image_destroy);
  zbar::zbar_image_set_format(image.get(), zbar_fourcc('Y', '8', '0', '0'));
  zbar::zbar_image_set_size(image.get(), static_cast<unsigned>(width), static_cast<unsigned>(height));
  // With no cleanup handler, zbar never frees the buffer, so gray must outlive the scan; it does,
  // being a parameter of this call.
  zbar::zbar_image_set_data(image.get(), gray.data(), gray.size(), nullptr);  // zbar does not own it

  std::vector<std::string> found;
  // zbar_scan_image returns the symbol count, so zero or a negative error leaves found empty.
  if (zbar::zbar_scan_image(scanner.get(), image.get()) > 0)
    for (auto* s = zbar::zbar_image_first_symbol(image.get()); s; s = zbar::zbar_symbol_next(s))
      found.emplace_back(zbar::zbar_symbol_get_data(s), zbar::zbar_symbol_get_data_length(s));
  return found;
}

std::vector<unsigned char> RasterizeMatrix(const std::function<bool(int, int)>& dark, int dim, int scale, int& side) {
  // The 8 is the 4-module quiet zone on each side: dim 21 at scale 2 gives side 58, and dark
  // modules start at pixel 8.
  side = (dim + 8) * scale;
  std::vector<unsigned char> gray(static_cast<size_t>(side) * side, 255);
  for (int r = 0; r < dim; ++r)
    for (int c = 0; c < dim; ++c)
      if (dark(r, c))
        for (int y = 0; y < scale; ++y)
          for (int x = 0; x < scale; ++x)
            gray[static_cast<size_t>((r + 4) * scale + y) * side + (c + 4) * scale + x] = 0;
  return gray;
}

std::vector<std::string> DecodeMatrix(const std::function<bool(int, int)>& dark, int dim, int scale, bool binary) {
  int side = 0;
  const auto gray = RasterizeMatrix(dark, dim, scale, side);
  return DecodeGray(gray, side, side, binary);
}

std::vector<std::string> DecodeBitmap(const graphics::TBitmap& bitmap, bool binary) {
  const int w = bitmap.Width();
  const int h = bitmap.Height();
  std::vector<unsigned char> gray(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const auto p = bitmap.Pixel(x, y);
      // Luminance weights of 0.299, 0.587 and 0.114 in thousandths, with red in the low byte. Pure
      // red 0x0000FF gives 255*299/1000 = 76.
      gray[static_cast<size_t>(y) * w + x] =
          static_cast<unsigned char>(((p & 0xFF) * 299 + ((p >> 8) & 0xFF) * 587 + ((p >> 16) & 0xFF) * 114) / 1000);
    }
  return DecodeGray(gray, w, h, binary);
}

std::vector<std::string> DecodeJpeg(const std::string& jpeg, bool binary) {
  const auto image = testsupport::DecodeJpeg(jpeg, testsupport::JpegOutput::Gray);
  // A JPEG the decoder cannot read yields no symbols rather than an error.
  if (!image) return {};
  return DecodeGray(image->samples, image->width, image->height, binary);
}

}  // namespace qrtest
