/*
 * Tests TCanvas::FillRect on a 10 by 8 picture against a table of rectangles. It also checks that
 * a clear brush paints nothing and that the colour's top byte is dropped. Finally it checks that
 * the canvas object and its pen, brush and font settings survive resizing.
 */
#include <gtest/gtest.h>

#include "Pixels.h"
#include "platform/graphics/Bitmap.h"

namespace graphics {
namespace {

constexpr TColor Background = 0xFFFFFF;
constexpr TColor Paint = 0x123456;
constexpr int PictureWidth = 10;
constexpr int PictureHeight = 8;

// Expected bounds of all zeros mean nothing is painted, since no x satisfies x >= 0 and x < 0.
struct FillCase {
  const char* name;
  int left, top, right, bottom;     // the call
  int eLeft, eTop, eRight, eBottom;  // the pixels expected painted, right and bottom excluded
};

TEST(CanvasFillRect, PaintsExactlyTheClippedRectangle) {
  // Each call is clipped to the 10 by 8 picture: -5,-3,2,2 paints 0,0,2,2. An empty or inverted
  // rectangle paints nothing, even when it lies inside the picture.
  const FillCase cases[] = {
      {"inside", 2, 1, 5, 4, 2, 1, 5, 4},
      {"one pixel", 3, 3, 4, 4, 3, 3, 4, 4},
      {"whole picture", 0, 0, 10, 8, 0, 0, 10, 8},
      {"over top-left", -5, -3, 2, 2, 0, 0, 2, 2},
      {"over bottom-right", 8, 6, 20, 30, 8, 6, 10, 8},
      {"over every edge", -100, -100, 100, 100, 0, 0, 10, 8},
      {"zero width", 4, 1, 4, 6, 0, 0, 0, 0},
      {"zero height", 1, 5, 6, 5, 0, 0, 0, 0},
      {"inverted", 6, 6, 2, 2, 0, 0, 0, 0},
      {"right of picture", 10, 0, 12, 8, 0, 0, 0, 0},
      {"above picture", 0, -4, 10, 0, 0, 0, 0, 0},
      {"extreme values", INT_MIN, INT_MIN, INT_MAX, INT_MAX, 0, 0, 10, 8},
  };
  for (const FillCase& c : cases) {
    SCOPED_TRACE(c.name);
    TBitmap bitmap;
    // The background brush is set before the size so the new pixels start as Background. The fill
    // colour is set only afterwards.
    bitmap.Canvas().Brush().SetColor(Background);
    bitmap.SetWidth(PictureWidth);
    bitmap.SetHeight(PictureHeight);
    bitmap.Canvas().Brush().SetColor(Paint);
    bitmap.Canvas().FillRect(c.left, c.top, c.right, c.bottom);
    for (int y = 0; y < PictureHeight; ++y)
      for (int x = 0; x < PictureWidth; ++x) {
        const bool inside = x >= c.eLeft && x < c.eRight && y >= c.eTop && y < c.eBottom;
        ASSERT_EQ(bitmap.Pixel(x, y), inside ? Paint : Background) << "pixel " << x << "," << y;
      }
  }
}

TEST(CanvasFillRect, ClearBrushPaintsNothingAndTopByteIsDropped) {
  TBitmap bitmap;
  bitmap.SetWidth(3);
  bitmap.SetHeight(3);
  const auto before = testing::PixelsOf(bitmap);
  bitmap.Canvas().Brush().SetColor(Paint);
  bitmap.Canvas().Brush().SetStyle(bsClear);
  bitmap.Canvas().FillRect(0, 0, 3, 3);
  EXPECT_EQ(testing::PixelsOf(bitmap), before);

  bitmap.Canvas().Brush().SetStyle(bsSolid);
  // The 0xFF top byte is dropped, so the pixel holds Paint alone.
  bitmap.Canvas().Brush().SetColor(0xFF000000u | Paint);
  bitmap.Canvas().FillRect(0, 0, 1, 1);
  EXPECT_EQ(bitmap.Pixel(0, 0), Paint);
}

TEST(CanvasFillRect, EmptyBitmapIsLeftAlone) {
  TBitmap bitmap;
  // With no pixels the call does nothing and the bitmap stays empty.
  bitmap.Canvas().FillRect(-1, -1, 5, 5);
  EXPECT_TRUE(bitmap.Empty());
}

TEST(Canvas, KeepsItsSettingsAcrossResizes) {
  TBitmap bitmap;
  bitmap.Canvas().Pen().SetColor(Paint);
  bitmap.Canvas().Brush().SetColor(Background);
  bitmap.Canvas().Font().SetSize(20);
  // The canvas's address is kept to show that resizing does not replace the canvas object.
  TCanvas* canvas = &bitmap.Canvas();
  bitmap.SetWidth(50);
  bitmap.SetHeight(50);
  EXPECT_EQ(&bitmap.Canvas(), canvas);
  EXPECT_EQ(bitmap.Canvas().Pen().Color(), Paint);
  EXPECT_EQ(bitmap.Canvas().Brush().Color(), Background);
  EXPECT_EQ(bitmap.Canvas().Font().Size(), 20);
}

}  // namespace
}  // namespace graphics
