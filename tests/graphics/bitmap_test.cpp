/*
 * Checks TBitmap's resizing, its Assign and its FreeImage using the Pixels.h helpers, which read
 * pixels row by row and paint a pattern of distinct colours. Sharing is detected by comparing
 * ScanLine(0) addresses. Equal pointers after Assign mean one pixel store. Different ones after a
 * write or FreeImage mean each side now holds its own.
 */
#include <gtest/gtest.h>

#include "Pixels.h"
#include "platform/graphics/Bitmap.h"

namespace graphics {
namespace {

using testing::PaintPattern;
using testing::PixelsOf;

// Colours are 0x00BBGGRR, with red in the low byte, so Blue is 0xFF0000.
constexpr TColor Red = 0x0000FF;
constexpr TColor Green = 0x00FF00;
constexpr TColor Blue = 0xFF0000;

TEST(BitmapResize, NewPictureStartsInBrushColourWithOldPictureTopLeft) {
  TBitmap bitmap;
  bitmap.Canvas().Brush().SetColor(Red);
  bitmap.SetWidth(3);
  bitmap.SetHeight(2);
  for (TColor pixel : PixelsOf(bitmap)) EXPECT_EQ(pixel, Red);

  // Each growth step fills its new pixels with the brush colour current at that call. The two
  // columns SetWidth adds are Blue, and the two rows SetHeight adds are Green across the full
  // width of 5.
  PaintPattern(bitmap, 3, 2);
  const std::vector<std::uint32_t> old = PixelsOf(bitmap);
  bitmap.Canvas().Brush().SetColor(Blue);
  bitmap.SetWidth(5);
  bitmap.Canvas().Brush().SetColor(Green);
  bitmap.SetHeight(4);
  ASSERT_EQ(bitmap.Width(), 5);
  ASSERT_EQ(bitmap.Height(), 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 5; ++x) {
      // The old picture was 3 wide, so (2,1) reads old[1*3+2] = old[5]. Pixel (4,1) is Blue and
      // (0,3) is Green.
      const TColor expected = y < 2 && x < 3 ? old[static_cast<size_t>(y) * 3 + x] : y < 2 ? Blue : Green;
      EXPECT_EQ(bitmap.Pixel(x, y), expected) << x << "," << y;
    }

  // Shrinking keeps the top-left corner.
  bitmap.SetWidth(2);
  bitmap.SetHeight(1);
  // After SetWidth(2) and SetHeight(1), only the first two pixels of the old top row remain.
  EXPECT_EQ(PixelsOf(bitmap), (std::vector<std::uint32_t>{old[0], old[1]}));
}

TEST(BitmapResize, NegativeSizeIsEmptyAndOversizeRaisesLeavingBitmapAlone) {
  TBitmap bitmap;
  PaintPattern(bitmap, 4, 3);
  const auto before = PixelsOf(bitmap);
  // 1 << 30 rows of 4 pixels cannot be allocated. The call raises, and width, height and pixels
  // stay as they were.
  EXPECT_THROW(bitmap.SetHeight(1 << 30), EOutOfResources);
  EXPECT_EQ(bitmap.Width(), 4);
  EXPECT_EQ(bitmap.Height(), 3);
  EXPECT_EQ(PixelsOf(bitmap), before);

  bitmap.SetWidth(-7);
  EXPECT_EQ(bitmap.Width(), 0);
  EXPECT_TRUE(bitmap.Empty());
  // A huge width over a zero height is no picture yet; the height then decides.
  bitmap.SetHeight(0);
  bitmap.SetWidth(1 << 30);
  // SetHeight(2) over a width of 1 << 30 raises, and the height stays 0.
  EXPECT_THROW(bitmap.SetHeight(2), EOutOfResources);
  EXPECT_EQ(bitmap.Height(), 0);
}

TEST(BitmapAssign, SharesPixelsUntilEitherSideWrites) {
  // Runs once with the source writing and once with the copy writing, so the split is seen from
  // either side.
  for (bool sourceWrites : {false, true}) {
    SCOPED_TRACE(sourceWrites ? "source writes" : "copy writes");
    TBitmap source;
    PaintPattern(source, 6, 4);
    const auto original = PixelsOf(source);
    TBitmap copy;
    copy.Assign(source);
    ASSERT_EQ(copy.Width(), 6);
    ASSERT_EQ(copy.Height(), 4);
    EXPECT_EQ(copy.ScanLine(0), source.ScanLine(0)) << "the pixels are shared, not copied";
    EXPECT_EQ(PixelsOf(copy), original);

    TBitmap& writer = sourceWrites ? source : copy;
    const TBitmap& other = sourceWrites ? copy : source;
    writer.Canvas().Brush().SetColor(Red);
    writer.Canvas().FillRect(1, 1, 3, 2);
    EXPECT_EQ(writer.Pixel(1, 1), Red);
    EXPECT_EQ(writer.Pixel(2, 1), Red);
    EXPECT_EQ(PixelsOf(other), original) << "the other side never sees the write";
    // The write gave the writer its own pixel store, so the first rows no longer share an address.
    EXPECT_NE(writer.ScanLine(0), other.ScanLine(0));
  }
}

// The copy keeps the image after its source is destroyed at the end of the block, and assigning it
// to itself leaves it unchanged.
TEST(BitmapAssign, CopyOutlivesSourceAndSelfAssignKeepsImage) {
  TBitmap copy;
  std::vector<std::uint32_t> original;
  {
    TBitmap source;
    PaintPattern(source, 5, 5);
    original = PixelsOf(source);
    copy.Assign(source);
  }
  EXPECT_EQ(PixelsOf(copy), original);
  copy.Assign(copy);
  EXPECT_EQ(PixelsOf(copy), original);
}

// A graphic of another class, with only the overrides needed to exist; its Assign does nothing.
class TNotABitmap : public TGraphic {
public:
  std::unique_ptr<TGraphic> Create() const override { return std::make_unique<TNotABitmap>(); }
  void Assign(const TGraphic&) override {}
  int Width() const override { return 1; }
  int Height() const override { return 1; }
};

TEST(BitmapAssign, FromAnotherKindOfGraphicRaisesAndChangesNothing) {
  TBitmap bitmap;
  PaintPattern(bitmap, 2, 2);
  const auto before = PixelsOf(bitmap);
  // From this non-bitmap graphic, Assign raises EInvalidGraphicOperation and the pixels stay
  // unchanged.
  EXPECT_THROW(bitmap.Assign(TNotABitmap()), EInvalidGraphicOperation);
  EXPECT_EQ(PixelsOf(bitmap), before);
}

TEST(BitmapFreeImage, GivesSharedImagePrivateCopyKeepingSizeAndPixels) {
  TBitmap source;
  PaintPattern(source, 7, 3);
  const auto original = PixelsOf(source);
  TBitmap copy;
  copy.Assign(source);

  // FreeImage on a shared image gives the source its own store with the same size and pixels, so
  // its row pointer now differs from the copy's.
  source.FreeImage();
  EXPECT_NE(source.ScanLine(0), copy.ScanLine(0));
  EXPECT_EQ(source.Width(), 7);
  EXPECT_EQ(source.Height(), 3);
  EXPECT_EQ(PixelsOf(source), original);

  // Now private: a write reaches only the source.
  source.Canvas().Brush().SetColor(Red);
  source.Canvas().FillRect(0, 0, 7, 3);
  EXPECT_EQ(PixelsOf(copy), original);

  // An image nobody shares stays where it is.
  const std::uint32_t* row = source.ScanLine(0);
  source.FreeImage();
  EXPECT_EQ(source.ScanLine(0), row);
}

}  // namespace
}  // namespace graphics
