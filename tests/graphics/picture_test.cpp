#include <gtest/gtest.h>

#include "Pixels.h"
#include "platform/graphics/Picture.h"

namespace graphics {
namespace {

// A bitmap with state of its own, like a component that paints itself: the picture's copy must be
// of this class, made fresh, with only the image copied.
class TStampBitmap : public TBitmap {
public:
  std::unique_ptr<TGraphic> Create() const override { return std::make_unique<TStampBitmap>(); }
  int stamp = 0;
};

TEST(PictureAssign, MakesGraphicsOwnClassWithSameImage) {
  TStampBitmap source;
  source.stamp = 42;
  testing::PaintPattern(source, 9, 4);
  const auto original = testing::PixelsOf(source);

  TPicture picture;
  EXPECT_TRUE(picture.Empty());
  picture.Assign(&source);
  auto* copy = dynamic_cast<TStampBitmap*>(picture.Graphic());
  ASSERT_NE(copy, nullptr) << "the copy is of the graphic's own class";
  EXPECT_NE(copy, &source);
  EXPECT_EQ(copy->stamp, 0) << "made by the parameterless creation, not copied whole";
  EXPECT_EQ(copy->Width(), 9);
  EXPECT_EQ(copy->Height(), 4);
  EXPECT_EQ(testing::PixelsOf(*copy), original);
  EXPECT_FALSE(picture.Empty());

  // Independent of the source from now on.
  source.Canvas().Brush().SetColor(0);
  source.Canvas().FillRect(0, 0, 9, 4);
  source.FreeImage();
  source.SetWidth(1);
  EXPECT_EQ(testing::PixelsOf(*copy), original);
}

TEST(PictureAssign, OwnGraphicKeepsImageAndNullEmpties) {
  TPicture picture;
  TBitmap source;
  testing::PaintPattern(source, 3, 3);
  picture.Assign(&source);
  picture.Assign(picture.Graphic());
  ASSERT_NE(picture.Graphic(), nullptr);
  EXPECT_EQ(testing::PixelsOf(*static_cast<TBitmap*>(picture.Graphic())), testing::PixelsOf(source));

  picture.Assign(nullptr);
  EXPECT_EQ(picture.Graphic(), nullptr);
  EXPECT_TRUE(picture.Empty());
}

}  // namespace
}  // namespace graphics
