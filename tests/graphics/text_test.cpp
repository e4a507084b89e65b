/*
 * Tests TCanvas text drawing and measuring. It covers the default font and checks that TextOut's
 * ink stays in the cell TextWidth and TextHeight measure. For overhanging glyphs, the ink must
 * fall exactly where a reference drawn far from the edges puts it. Further tests cover the brush
 * behind the cell, font colour, clipping at picture edges, and how width grows with text and size.
 * The rest cover font copying, odd sizes and faces, and identical output from several threads.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <thread>
#include <vector>

#include "Pixels.h"
#include "platform/graphics/Bitmap.h"
#include "platform/rtl/UString.h"

namespace graphics {
namespace {

constexpr TColor White = 0xFFFFFF;
constexpr TColor Red = 0x0000FF;
constexpr TColor Green = 0x00FF00;

// Channels as TColor holds them: red in the low byte, blue in the third.
int Red8(TColor c) { return static_cast<int>(c & 0xFF); }
int Green8(TColor c) { return static_cast<int>((c >> 8) & 0xFF); }
int Blue8(TColor c) { return static_cast<int>((c >> 16) & 0xFF); }
// A colour is dark when its channel sum is below 384; 0x808080 sums to exactly 384 and is not
// dark.
bool Dark(TColor c) { return Red8(c) + Green8(c) + Blue8(c) < 3 * 128; }

struct Picture {
  TBitmap bitmap;
  Picture(int width, int height, TColor background) {
    // Setting the brush before the size fills the new picture with the background. The brush keeps
    // that colour until a test changes it.
    bitmap.Canvas().Brush().SetColor(background);
    bitmap.SetWidth(width);
    bitmap.SetHeight(height);
  }
};

TEST(CanvasText, DefaultFontIsDejaVuSansAtEightPointsOn96Dpi) {
  TFont font;
  EXPECT_EQ(font.Name(), u"DejaVu Sans");
  EXPECT_EQ(font.Size(), 8);
  EXPECT_EQ(font.Style(), 0);
  EXPECT_EQ(font.Color(), 0u);
  EXPECT_EQ(font.Charset(), DEFAULT_CHARSET);
  // 8 pt at 96 dpi is a 10.7-pixel face; DejaVu Sans's line is about 1.16 of that (at 72 dpi it
  // would be 9 or 10 pixels).
  TBitmap bitmap;
  EXPECT_GE(bitmap.Canvas().TextHeight(u"Ag"), 12);
  EXPECT_LE(bitmap.Canvas().TextHeight(u"Ag"), 14);
}

// Upright DejaVu Sans keeps the ink of these letters inside the cell.
TEST(CanvasText, TextOutDrawsDarkGlyphsInsideTheMeasuredCellOnly) {
  Picture picture(200, 60, White);
  TCanvas& canvas = picture.bitmap.Canvas();
  canvas.Font().SetSize(14);
  const std::u16string text = u"Hamburg 42";
  const int x = 17, y = 9;
  // The cell is measured in the same font TextOut uses, and the asserts below keep it inside the
  // 200-pixel width.
  const int width = canvas.TextWidth(text);
  const int height = canvas.TextHeight(text);
  ASSERT_GT(width, 0);
  ASSERT_GT(height, 0);
  ASSERT_LT(x + width, 200);
  canvas.TextOut(x, y, text);

  int darkInside = 0;
  for (int py = 0; py < 60; ++py)
    for (int px = 0; px < 200; ++px) {
      const bool inside = px >= x && px < x + width && py >= y && py < y + height;
      const TColor pixel = picture.bitmap.Pixel(px, py);
      // No drawn pixel may set the top byte.
      EXPECT_EQ(pixel >> 24, 0u);
      // Outside the cell every pixel must stay exactly White; inside, the dark pixels are counted.
      if (inside)
        darkInside += Dark(pixel);
      else
        ASSERT_EQ(pixel, White) << "pixel " << px << "," << py << " outside the cell";
    }
  EXPECT_GT(darkInside, 50);
  // The glyphs spread over the cell, not into one corner.
  int darkLeft = 0, darkRight = 0;
  // These are the left and right quarter strips of the cell: for a width of 100, columns x..x+24
  // and x+75..x+99.
  for (int py = y; py < y + height; ++py) {
    for (int px = x; px < x + width / 4; ++px) darkLeft += Dark(picture.bitmap.Pixel(px, py));
    for (int px = x + 3 * width / 4; px < x + width; ++px) darkRight += Dark(picture.bitmap.Pixel(px, py));
  }
  EXPECT_GT(darkLeft, 5);
  EXPECT_GT(darkRight, 5);
}

TEST(CanvasText, SolidBrushPaintsTheCellClearBrushLeavesIt) {
  for (TBrushStyle style : {bsSolid, bsClear}) {
    SCOPED_TRACE(style == bsSolid ? "solid" : "clear");
    Picture picture(120, 40, White);
    TCanvas& canvas = picture.bitmap.Canvas();
    canvas.Brush().SetColor(Green);
    canvas.Brush().SetStyle(style);
    canvas.TextOut(5, 5, u"IIII");
    const int width = canvas.TextWidth(u"IIII");
    const int height = canvas.TextHeight(u"IIII");
    // The cell's corners hold no glyph: they show the brush or what was there.
    const TColor corner = style == bsSolid ? Green : White;
    EXPECT_EQ(picture.bitmap.Pixel(5, 5), corner);
    EXPECT_EQ(picture.bitmap.Pixel(5 + width - 1, 5 + height - 1), corner);
    // The pixels just left and just right of the cell lie outside it and stay White under both
    // styles.
    EXPECT_EQ(picture.bitmap.Pixel(4, 5), White);
    EXPECT_EQ(picture.bitmap.Pixel(5 + width, 5), White);
  }
}

TEST(CanvasText, GlyphsKeepTheFontColourChannels) {
  Picture picture(100, 40, White);
  TCanvas& canvas = picture.bitmap.Canvas();
  canvas.Font().SetColor(Red);
  canvas.Font().SetSize(20);
  canvas.TextOut(0, 0, u"MW");
  // The most strongly inked pixel is red: red stays full, green and blue drop.
  TColor strongest = White;
  for (TColor pixel : testing::PixelsOf(picture.bitmap))
    if (Green8(pixel) < Green8(strongest)) strongest = pixel;
  EXPECT_LT(Green8(strongest), 40);
  EXPECT_LT(Blue8(strongest), 40);
  EXPECT_GT(Red8(strongest), 215);
}

TEST(CanvasText, ClippedAtEveryEdgeOfThePicture) {
  // Positions include ones far outside the picture and near the int limits, and each draw must
  // return with the picture still 50 wide.
  const int positions[][2] = {{-8, -6}, {-1000, 0}, {40, 15}, {0, 1000}, {INT_MAX - 5, INT_MAX - 5}, {INT_MIN, INT_MIN}};
  for (const auto& at : positions) {
    Picture picture(50, 20, White);
    picture.bitmap.Canvas().Brush().SetColor(Green);
    picture.bitmap.Canvas().TextOut(at[0], at[1], u"Clipped text");
    EXPECT_EQ(picture.bitmap.Width(), 50);
  }
  Picture partly(50, 20, White);
  partly.bitmap.Canvas().Brush().SetColor(Green);
  // Pixel (0, 0) falls on the leading spaces of the cell: the brush, no ink.
  partly.bitmap.Canvas().TextOut(-2, -1, u"   Clipped text");
  EXPECT_EQ(partly.bitmap.Pixel(0, 0), Green) << "the visible part of the cell is drawn";
  int dark = 0;
  for (TColor pixel : testing::PixelsOf(partly.bitmap)) dark += Dark(pixel);
  EXPECT_GT(dark, 20) << "and the visible glyphs";

  TBitmap empty;
  // With no pixels the call draws nothing and the bitmap stays empty.
  empty.Canvas().TextOut(0, 0, u"nothing to draw on");
  EXPECT_TRUE(empty.Empty());
}

// Italics and some letters put ink past the cell (the "f" of a serif italic reaches right and left
// of it). That ink is drawn whole, and only the picture's edges cut it: every picture, wherever the
// text sits on it, shows exactly the pixels of the same text drawn far from every edge.
TEST(CanvasText, InkBeyondTheCellIsDrawnWholeAndClippedOnlyByThePicture) {
  struct Case {
    const char* name;
    std::u16string face;
    TFontStyles style;
    std::u16string text;
  };
  const Case cases[] = {
      {"serif italic fjf", u"DejaVu Serif", fsItalic, u"fjf"},
      {"sans italic fjf", u"DejaVu Sans", fsItalic, u"fjf"},
      {"serif bold italic Ag", u"DejaVu Serif", fsBold | fsItalic, u"Ag"},
  };
  // The reference cell sits far from every edge of its 500 by 250 picture, so its ink is never
  // cut.
  constexpr int RefX = 200, RefY = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto draw = [&c](Picture& picture, int x, int y) {
      TCanvas& canvas = picture.bitmap.Canvas();
      canvas.Font().SetName(c.face);
      canvas.Font().SetSize(28);
      canvas.Font().SetStyle(c.style);
      canvas.Brush().SetColor(Green);
      canvas.TextOut(x, y, c.text);
    };
    Picture reference(500, 250, White);
    draw(reference, RefX, RefY);
    const int width = reference.bitmap.Canvas().TextWidth(c.text);
    const int height = reference.bitmap.Canvas().TextHeight(c.text);

    // The ink's box around the cell's corner: neither white nor the green of the cell.
    int inkLeft = INT_MAX, inkTop = INT_MAX, inkRight = INT_MIN, inkBottom = INT_MIN;
    for (int y = 0; y < 250; ++y)
      for (int x = 0; x < 500; ++x) {
        const TColor pixel = reference.bitmap.Pixel(x, y);
        // Under the solid brush, cell pixels are Green and untouched ones White. Any other value
        // is ink, recorded relative to the cell's corner.
        if (pixel == White || pixel == Green) continue;
        inkLeft = std::min(inkLeft, x - RefX);
        inkTop = std::min(inkTop, y - RefY);
        inkRight = std::max(inkRight, x - RefX + 1);
        inkBottom = std::max(inkBottom, y - RefY + 1);
      }
    ASSERT_GT(inkLeft, -RefX + 10) << "the reference holds the whole ink";
    ASSERT_LT(inkRight, 500 - RefX - 10);
    // Each case must put ink outside its cell, or the placements below would test nothing the
    // earlier tests do not.
    ASSERT_TRUE(inkLeft < 0 || inkRight > width || inkBottom > height) << "the case overhangs its cell";

    struct Placement {
      const char* name;
      int width, height, x, y;
    };
    const int inkWidth = inkRight - inkLeft, inkHeight = inkBottom - inkTop;
    // Each placement draws the same text on a smaller picture. For "ink only", x = -width puts the
    // cell just past the left edge, so only ink right of the cell can show.
    const Placement placements[] = {
        {"the ink's box is the picture", inkWidth, inkHeight, -inkLeft, -inkTop},
        {"cell at the left edge", 120, 60, 0, 5},
        {"cell at the right edge", 120, 60, 120 - width, 5},
        {"cut at the left", 120, 60, -width / 2, 5},
        {"cut at the right", 120, 60, 120 - width / 2, 5},
        {"cut at the top and bottom", 120, 20, 3, -inkTop - 10},
        {"ink only, beside the cell", 60, 60, -width, 0},
    };
    for (const Placement& at : placements) {
      SCOPED_TRACE(at.name);
      Picture picture(at.width, at.height, White);
      draw(picture, at.x, at.y);
      for (int y = 0; y < at.height; ++y)
        for (int x = 0; x < at.width; ++x) {
          // Maps each pixel back to the reference: with at.x = 0 and RefX = 200, x = 5 reads rx =
          // 205. Pixels that map off the reference must be White.
          const int rx = RefX + x - at.x, ry = RefY + y - at.y;
          const bool onReference = rx >= 0 && ry >= 0 && rx < 500 && ry < 250;
          ASSERT_EQ(picture.bitmap.Pixel(x, y), onReference ? reference.bitmap.Pixel(rx, ry) : White)
              << "pixel " << x << "," << y;
        }
    }
  }
}

TEST(CanvasText, WidthGrowsWithTextAndSizeHeightIsOneLine) {
  TBitmap bitmap;
  TCanvas& canvas = bitmap.Canvas();
  // An empty text has width 0, yet its TextHeight below is still one line.
  EXPECT_EQ(canvas.TextWidth(u""), 0);
  int previous = 0;
  // Each text extends the one before, so widths must rise strictly, accented letters included.
  for (const char16_t* text : {u"i", u"ii", u"iiW", u"iiW Hamburg", u"iiW Hamburg \u00e4\u00f6\u00fc\u00df"}) {
    const int width = canvas.TextWidth(text);
    EXPECT_GT(width, previous) << rtl::Utf16ToUtf8(text);
    previous = width;
  }
  const int lineHeight = canvas.TextHeight(u"x");
  // For measuring, the newline is not a line break; the height stays one line.
  EXPECT_EQ(canvas.TextHeight(u"Line\nbreak"), lineHeight) << "TextOut draws one line";
  EXPECT_EQ(canvas.TextHeight(u""), lineHeight);

  const int normalWidth = canvas.TextWidth(u"Hamburg");
  canvas.Font().SetSize(16);
  // Doubling the size from the default 8 to 16 must widen and heighten the text by more than half.
  EXPECT_GT(canvas.TextWidth(u"Hamburg"), normalWidth * 3 / 2);
  EXPECT_GT(canvas.TextHeight(u"Hamburg"), lineHeight * 3 / 2);
  canvas.Font().SetSize(8);
  canvas.Font().SetStyle(fsBold);
  EXPECT_GT(canvas.TextWidth(u"Hamburg"), normalWidth);
}

TEST(CanvasText, FontSetFromAnotherFontAndBackIsTheSame) {
  TBitmap bitmap;
  TCanvas& canvas = bitmap.Canvas();
  // A copy of the default font and the width it gives, for restoring below.
  const TFont kept = canvas.Font();
  const int keptWidth = canvas.TextWidth(u"Comment");

  TFont other;
  other.SetName(u"DejaVu Serif");
  other.SetSize(13);
  other.SetStyle(fsBold | fsItalic | fsUnderline);
  other.SetColor(0x804020);
  other.SetCharset(0);
  canvas.SetFont(other);
  EXPECT_EQ(canvas.Font(), other);
  EXPECT_NE(canvas.TextWidth(u"Comment"), keptWidth);
  other.SetSize(30);
  // Changing the caller's font after SetFont does not reach the canvas.
  EXPECT_EQ(canvas.Font().Size(), 13) << "the canvas holds a copy, not the caller's font";

  canvas.SetFont(kept);
  EXPECT_EQ(canvas.Font(), kept);
  EXPECT_EQ(canvas.TextWidth(u"Comment"), keptWidth);
}

TEST(CanvasText, OddFontsAndTextsDrawInsideTheCell) {
  struct Case {
    const char* name;
    std::u16string face;
    int size;
    std::u16string text;
  };
  // Each case must still measure a positive cell and draw only inside it. The control-character
  // text is built with an explicit length of 6 so that its NUL is kept.
  const Case cases[] = {
      {"huge size", u"DejaVu Sans", INT_MAX, u"W"},
      {"most negative size", u"DejaVu Sans", INT_MIN, u"W"},
      {"size 0 is the default", u"DejaVu Sans", 0, u"W"},
      {"pixel height", u"DejaVu Sans", -30, u"W"},
      {"unknown face", u"No Such Face 123", 8, u"W"},
      {"empty face", u"", 8, u"W"},
      {"lone surrogate", u"DejaVu Sans", 8, std::u16string(u"a\xD800" u"z")},
      {"control characters", u"DejaVu Sans", 8, std::u16string(u"a\0\t\r\nz", 6)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Picture picture(300, 300, White);
    TCanvas& canvas = picture.bitmap.Canvas();
    canvas.Font().SetName(c.face);
    canvas.Font().SetSize(c.size);
    const int width = canvas.TextWidth(c.text);
    const int height = canvas.TextHeight(c.text);
    EXPECT_GT(width, 0);
    EXPECT_GT(height, 0);
    // Even a size of INT_MAX must give a bounded line height, at most 1300 pixels.
    EXPECT_LE(height, 1300);
    // With a clear brush only ink can change pixels, so every pixel outside the measured cell
    // stays White.
    canvas.Brush().SetStyle(bsClear);
    canvas.TextOut(3, 4, c.text);
    for (int y = 0; y < 300; ++y)
      for (int x = 0; x < 300; ++x)
        if (x < 3 || y < 4 || x >= 3 + width || y >= 4 + height) {
          ASSERT_EQ(picture.bitmap.Pixel(x, y), White) << x << "," << y;
        }
  }
  TFont font;
  font.SetSize(-30);
  // A negative size is a pixel height, so -30 gives exactly 30 pixels; size 0 gives the default
  // font's pixel size.
  EXPECT_EQ(font.PixelSize(), 30.0);
  font.SetSize(0);
  EXPECT_EQ(font.PixelSize(), TFont().PixelSize());
}

TEST(CanvasText, ManyThreadsDrawTheSamePixels) {
  constexpr int Threads = 6;
  // Each thread writes only its own slot of results, and all are joined before the slots are
  // compared.
  std::vector<std::vector<std::uint32_t>> results(Threads);
  std::vector<std::thread> threads;
  for (int t = 0; t < Threads; ++t)
    threads.emplace_back([&results, t] {
      Picture picture(160, 30, White);
      // Each thread draws on its own picture, twenty times at the same place, before its pixels
      // are compared with thread 0's.
      for (int i = 0; i < 20; ++i) picture.bitmap.Canvas().TextOut(2, 2, u"Room 17 \u00fcber");
      results[t] = testing::PixelsOf(picture.bitmap);
    });
  for (auto& thread : threads) thread.join();
  for (int t = 1; t < Threads; ++t) EXPECT_EQ(results[t], results[0]);
}

}  // namespace
}  // namespace graphics
