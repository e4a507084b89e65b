// Reads an image on stdin, a JPEG (the page's QR image) or a PNG (a screenshot), and prints the text
// of every QR symbol zbar finds in it, one a line. Exits 2 when a PNG cannot be read.
#include <cairo.h>

#include <cstdint>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "tests/qrcode/ZbarOracle.h"

namespace {

struct SurfaceFree {
  void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceFree>;

struct Reader {
  const std::string& bytes;
  size_t offset = 0;
};

cairo_status_t ReadChunk(void* closure, unsigned char* data, unsigned int length) {
  auto* reader = static_cast<Reader*>(closure);
  if (reader->bytes.size() - reader->offset < length) return CAIRO_STATUS_READ_ERROR;
  std::memcpy(data, reader->bytes.data() + reader->offset, length);
  reader->offset += length;
  return CAIRO_STATUS_SUCCESS;
}

// Screenshots are opaque, so the premultiplied channels are the colour itself.
std::vector<unsigned char> ToGray(cairo_surface_t* surface, int width, int height) {
  const int stride = cairo_image_surface_get_stride(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  std::vector<unsigned char> gray(static_cast<size_t>(width) * static_cast<size_t>(height));
  for (int y = 0; y < height; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
    for (int x = 0; x < width; ++x) {
      const std::uint32_t p = row[x];
      const unsigned r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
      gray[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] =
          static_cast<unsigned char>((r * 299 + g * 587 + b * 114) / 1000);
    }
  }
  return gray;
}

void Print(const std::vector<std::string>& texts) {
  for (const auto& text : texts) std::cout << text << "\n";
}

}  // namespace

int main() {
  const std::string image((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
  if (!image.starts_with("\x89PNG")) {
    Print(qrtest::DecodeJpeg(image));
    return 0;
  }
  Reader reader{image};
  Surface surface(cairo_image_surface_create_from_png_stream(ReadChunk, &reader));
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
    std::cerr << "not a PNG: " << cairo_status_to_string(cairo_surface_status(surface.get())) << "\n";
    return 2;
  }
  cairo_surface_flush(surface.get());
  const int width = cairo_image_surface_get_width(surface.get());
  const int height = cairo_image_surface_get_height(surface.get());
  Print(qrtest::DecodeGray(ToGray(surface.get(), width, height), width, height));
  return 0;
}
