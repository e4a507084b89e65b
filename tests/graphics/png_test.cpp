/*
 * Feeds EncodePng pictures of 0xAABBGGRR pixels with mixed alpha to cairo's PNG reader, then
 * checks every pixel against its premultiplied value. Shapes range from a single pixel to ones
 * whose raw rows, each with its filter byte, exceed 65,535 bytes: 3 by 9000 gives 13 * 9000 =
 * 117,000. A flat picture must compress well.
 */
#include <gtest/gtest.h>

#include <cairo.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Png.h"

namespace graphics {
namespace {

// A picture as cairo's own PNG reader reads it back: ARGB32, colour premultiplied by alpha.
struct Decoded {
  // Stays a read error unless the decoder sets it.
  cairo_status_t status = CAIRO_STATUS_READ_ERROR;
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> argb;
};

struct SurfaceFree {
  void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};

struct Reader {
  const std::string& bytes;
  size_t at = 0;
};

cairo_status_t ReadChunk(void* closure, unsigned char* data, unsigned int length) {
  auto& reader = *static_cast<Reader*>(closure);
  // cairo asks for exact lengths, so having fewer bytes left than asked fails the read. Because at
  // only advances by lengths already checked, the subtraction stays non-negative.
  if (reader.bytes.size() - reader.at < length) return CAIRO_STATUS_READ_ERROR;
  std::memcpy(data, reader.bytes.data() + reader.at, length);
  reader.at += length;
  return CAIRO_STATUS_SUCCESS;
}

Decoded DecodeWithCairo(const std::string& png) {
  Reader reader{png};
  std::unique_ptr<cairo_surface_t, SurfaceFree> surface(cairo_image_surface_create_from_png_stream(ReadChunk, &reader));
  Decoded decoded;
  decoded.status = cairo_surface_status(surface.get());
  if (decoded.status != CAIRO_STATUS_SUCCESS) return decoded;
  // Pixel data may be read directly only after a flush.
  cairo_surface_flush(surface.get());
  // Only ARGB32 is copied as 32-bit words; any other format is reported as INVALID_FORMAT.
  if (cairo_image_surface_get_format(surface.get()) != CAIRO_FORMAT_ARGB32) {
    decoded.status = CAIRO_STATUS_INVALID_FORMAT;
    return decoded;
  }
  decoded.width = cairo_image_surface_get_width(surface.get());
  decoded.height = cairo_image_surface_get_height(surface.get());
  const int stride = cairo_image_surface_get_stride(surface.get());
  const unsigned char* data = cairo_image_surface_get_data(surface.get());
  for (int y = 0; y < decoded.height; ++y) {
    // Rows start stride bytes apart, which may exceed width*4, so each row is copied from its own
    // offset.
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<size_t>(y) * stride);
    decoded.argb.insert(decoded.argb.end(), row, row + decoded.width);
  }
  return decoded;
}

// What cairo holds for an 0xAABBGGRR pixel: 0xAARRGGBB with each colour times alpha / 255, rounded.
std::uint32_t Premultiplied(std::uint32_t rgba) {
  const std::uint32_t alpha = rgba >> 24;
  auto channel = [&](int shift) {
    return static_cast<std::uint32_t>(std::lround(((rgba >> shift) & 0xFF) * alpha / 255.0));
  };
  // For example, 0x80FF0000 (alpha 128, blue 255) becomes 0x80000080: blue 255*128/255 = 128 moves
  // to the low byte.
  return alpha << 24 | channel(0) << 16 | channel(8) << 8 | channel(16);
}

// Every pixel its own colour and alpha, fully clear and fully opaque among them.
std::vector<std::uint32_t> Pattern(int width, int height) {
  std::vector<std::uint32_t> pixels(static_cast<size_t>(width) * height);
  std::uint32_t state = 12345;
  for (size_t i = 0; i < pixels.size(); ++i) {
    // A fixed-seed linear congruential step, so every run writes the same pattern.
    state = state * 1664525u + 1013904223u;
    // Indices 0, 3, 6 ... are opaque and 1, 4, 7 ... are fully clear. The rest take their alpha
    // from the state's top byte.
    const std::uint32_t alpha = i % 3 == 0 ? 255 : i % 3 == 1 ? 0 : state >> 24;
    pixels[i] = (state & 0xFFFFFF) | alpha << 24;
  }
  return pixels;
}

struct Picture {
  const char* name;
  int width;
  int height;
};

// One pixel; the icons' size; and more than the 65,535 bytes one stored deflate block can hold.
const Picture kPictures[] = {{"one pixel", 1, 1}, {"icon", 16, 16}, {"wide", 300, 70}, {"tall", 3, 9000}};

TEST(Png, ReadsBackAsTheSamePixels) {
  for (const Picture& picture : kPictures) {
    SCOPED_TRACE(picture.name);
    const auto pixels = Pattern(picture.width, picture.height);
    const Decoded decoded = DecodeWithCairo(EncodePng(picture.width, picture.height, pixels));
    ASSERT_EQ(decoded.status, CAIRO_STATUS_SUCCESS) << cairo_status_to_string(decoded.status);
    ASSERT_EQ(decoded.width, picture.width);
    ASSERT_EQ(decoded.height, picture.height);
    size_t wrong = 0;
    for (size_t i = 0; i < pixels.size(); ++i) {
      if (decoded.argb[i] == Premultiplied(pixels[i])) continue;
      // Only the first five mismatches are printed; the total is checked after the loop.
      if (++wrong <= 5)
        ADD_FAILURE() << "pixel " << i << ": wrote " << std::hex << pixels[i] << ", read " << decoded.argb[i];
    }
    EXPECT_EQ(wrong, 0u);
  }
}

// The pixels are deflated, not stored: a flat picture takes a small part of its raw size.
TEST(Png, DeflatesThePixels) {
  constexpr int kSide = 128;
  const std::vector<std::uint32_t> flat(kSide * kSide, 0xFF2AABEEu);
  const std::string png = EncodePng(kSide, kSide, flat);
  // The raw pixels are 128*128*4 = 65536 bytes, so the PNG must be under a twentieth of that, 3276
  // bytes.
  EXPECT_LT(png.size(), kSide * kSide * 4 / 20);
  const Decoded decoded = DecodeWithCairo(png);
  ASSERT_EQ(decoded.status, CAIRO_STATUS_SUCCESS);
  EXPECT_EQ(decoded.argb, std::vector<std::uint32_t>(kSide * kSide, Premultiplied(0xFF2AABEEu)));
}

}  // namespace
}  // namespace graphics
