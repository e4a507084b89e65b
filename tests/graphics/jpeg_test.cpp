/*
 * Encodes TBitmap pictures with SaveJpeg and reads them back through the tests' own decoder. It
 * checks size, colours within a tolerance, and the quality limits of 1 to 100. It also covers
 * empty input, an over-wide picture that raises, and the end marker of a large file.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "platform/graphics/Jpeg.h"
#include "tests/support/JpegDecoder.h"

namespace graphics {
namespace {

// What SaveJpeg wrote, as the tests' own decoder reads it back.
struct Decoded {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;  // 3 bytes a pixel
  // Samples are row-major RGB: in a 96-wide image, (2,1) starts at byte (1*96+2)*3 = 294.
  int R(int x, int y) const { return rgb[(static_cast<size_t>(y) * width + x) * 3]; }
  int G(int x, int y) const { return rgb[(static_cast<size_t>(y) * width + x) * 3 + 1]; }
  int B(int x, int y) const { return rgb[(static_cast<size_t>(y) * width + x) * 3 + 2]; }
};

bool Decode(const std::string& bytes, Decoded& out) {
  auto image = testsupport::DecodeJpeg(bytes, testsupport::JpegOutput::Rgb);
  // A failed decode leaves out untouched and returns false.
  if (!image) return false;
  out.width = image->width;
  out.height = image->height;
  out.rgb = std::move(image->samples);
  return true;
}

// Leaves the brush set to color after the fill.
void Fill(TBitmap& bitmap, TColor color, int left, int top, int right, int bottom) {
  bitmap.Canvas().Brush().SetColor(color);
  bitmap.Canvas().FillRect(left, top, right, bottom);
}

// 96 is a multiple of 3, so each band row holds 32 whole modules. The 30-pixel band holds 10
// module rows.
constexpr int Side = 96;
constexpr int Module = 3;

// Four flat quadrants (red, green, blue, grey) and a band of 3-pixel black and white modules.
void PaintTestImage(TBitmap& bitmap) {
  bitmap.SetWidth(Side);
  bitmap.SetHeight(Side + 30);
  // Each quadrant is Side / 2 = 48 pixels square.
  Fill(bitmap, 0x0000FF, 0, 0, Side / 2, Side / 2);
  Fill(bitmap, 0x00FF00, Side / 2, 0, Side, Side / 2);
  Fill(bitmap, 0xFF0000, 0, Side / 2, Side / 2, Side);
  Fill(bitmap, 0x808080, Side / 2, Side / 2, Side, Side);
  // A module is black when (mx*7 + my*3) % 5 is 0 or 1. Module (0,0) gives 0 and is black; (1,0)
  // gives 2 and is white.
  for (int my = 0; my < 10; ++my)
    for (int mx = 0; mx < Side / Module; ++mx)
      Fill(bitmap, (mx * 7 + my * 3) % 5 < 2 ? 0x000000 : 0xFFFFFF, mx * Module, Side + my * Module,
           mx * Module + Module, Side + my * Module + Module);
}

TEST(SaveJpeg, DecodesToSameSizeAndPixelsWithinTolerance) {
  TBitmap bitmap;
  PaintTestImage(bitmap);
  const std::string bytes = SaveJpeg(bitmap);
  ASSERT_GT(bytes.size(), 4u);
  // 0xFF 0xD8 is the JPEG start-of-image marker.
  EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0xFF);
  EXPECT_EQ(static_cast<unsigned char>(bytes[1]), 0xD8);

  Decoded image;
  ASSERT_TRUE(Decode(bytes, image));
  ASSERT_EQ(image.width, bitmap.Width());
  ASSERT_EQ(image.height, bitmap.Height());

  // Flat areas: every pixel close to the original, channels in their places.
  constexpr int Tolerance = 24;
  for (int y = 0; y < Side; ++y)
    for (int x = 0; x < Side; ++x) {
      const TColor c = bitmap.Pixel(x, y);
      ASSERT_NEAR(image.R(x, y), static_cast<int>(c & 0xFF), Tolerance) << x << "," << y;
      ASSERT_NEAR(image.G(x, y), static_cast<int>((c >> 8) & 0xFF), Tolerance) << x << "," << y;
      ASSERT_NEAR(image.B(x, y), static_cast<int>((c >> 16) & 0xFF), Tolerance) << x << "," << y;
    }
  // Modules: every pixel, edges included, still reads as the right side of mid-grey.
  for (int y = Side; y < bitmap.Height(); ++y)
    for (int x = 0; x < Side; ++x) {
      // Only black modules have the value 0, and only those may decode to a luma below 128.
      const bool dark = bitmap.Pixel(x, y) == 0;
      const int luma = (image.R(x, y) + image.G(x, y) + image.B(x, y)) / 3;
      ASSERT_EQ(luma < 128, dark) << x << "," << y << " luma " << luma;
    }
}

TEST(SaveJpeg, QualityChangesTheFileAndBadQualityRaises) {
  TBitmap bitmap;
  PaintTestImage(bitmap);
  // The higher quality must give the larger file. Qualities 0 and 101 lie outside the accepted
  // range.
  EXPECT_GT(SaveJpeg(bitmap, 100).size(), SaveJpeg(bitmap, 10).size());
  EXPECT_THROW(SaveJpeg(bitmap, 0), rtl::ERangeError);
  EXPECT_THROW(SaveJpeg(bitmap, 101), rtl::ERangeError);
}

TEST(SaveJpeg, EmptyBitmapGivesNoBytes) {
  TBitmap bitmap;
  EXPECT_EQ(SaveJpeg(bitmap), "");
  bitmap.SetWidth(10);
  // A width over a height of 0 is still no picture, so nothing is written.
  EXPECT_EQ(SaveJpeg(bitmap), "");
}

TEST(SaveJpeg, SizeLibjpegCannotWriteRaisesAndLaterWritesWork) {
  TBitmap wide;
  wide.SetWidth(70000);  // over libjpeg's 65500-pixel limit
  wide.SetHeight(2);
  try {
    SaveJpeg(wide);
    FAIL() << "no exception";
  } catch (const EInvalidGraphicOperation& error) {
    EXPECT_NE(std::string(error.what()).find("65500"), std::string::npos) << error.what();
  }

  // A save after the failed one still produces a decodable 8-pixel-wide file.
  TBitmap small;
  small.SetWidth(8);
  small.SetHeight(8);
  Decoded image;
  EXPECT_TRUE(Decode(SaveJpeg(small), image));
  EXPECT_EQ(image.width, 8);
}

TEST(SaveJpeg, LargeImageCrossesManyOutputChunks) {
  TBitmap bitmap;
  bitmap.SetWidth(600);
  bitmap.SetHeight(400);
  // Every other row gets a colour whose blue byte is y % 256, so the rows differ and the output
  // grows past 16 KiB.
  for (int y = 0; y < 400; y += 2) Fill(bitmap, 0x10000u * static_cast<TColor>(y % 256) + 0x3355, 0, y, 600, y + 1);
  const std::string bytes = SaveJpeg(bitmap);
  EXPECT_GT(bytes.size(), 16u * 1024u);
  Decoded image;
  ASSERT_TRUE(Decode(bytes, image));
  EXPECT_EQ(image.width, 600);
  EXPECT_EQ(image.height, 400);
  EXPECT_EQ(static_cast<unsigned char>(bytes[bytes.size() - 2]), 0xFF);
  // The file ends with 0xFF 0xD9, the JPEG end-of-image marker.
  EXPECT_EQ(static_cast<unsigned char>(bytes.back()), 0xD9);
}

}  // namespace
}  // namespace graphics
