// Where the repaint puts things on the picture: the grid's offset, the spaces around every symbol,
// the numbered comments and the background that Transparent leaves out. Each case is checked pixel
// by pixel against a picture whose parts are known: the same grid drawn without offset or spaces,
// the canvas drawing the expected text at the expected place, or the picture as it was before.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "qrcode/MQRCode.h"
#include "tests/qrcode/ZbarOracle.h"

using namespace qrcode;

namespace {

constexpr graphics::TColor White = 0xFFFFFF;
constexpr graphics::TColor Green = 0x00FF00;

// Three symbols of version 1 at two pixels a module, two to a row: cells 1 and 2 side by side, cell 3
// below cell 1. Numbers are written into comments only where a test asks for them.
constexpr int Pxmag = 2;
constexpr int Side = 29 * Pxmag;  // SymbolWidth and SymbolHeight
constexpr int Columns = 2;
constexpr int Rows = 2;
constexpr int Symbols = 3;
const std::string GridData = "ABCDEFGHI";

struct Geometry {
  int left = 0, top = 0;
  int up = 0, down = 0, spaceLeft = 0, spaceRight = 0;
  bool match = false;
};

// The grid drawn black on green with the geometry; every write before the last one paints on white,
// so that what the last repaint leaves alone shows.
std::unique_ptr<TQRCode> Grid(const Geometry& g) {
  auto q = std::make_unique<TQRCode>();
  q->SetCode(GridData);
  q->SetPxmag(Pxmag);
  q->SetColumn(Columns);
  q->SetNumbering(nbrNone);  // no numbers above and below the symbols
  q->SetCount(Symbols);
  q->SetSymbolLeft(g.left);
  q->SetSymbolTop(g.top);
  q->SetSymbolSpaceUp(g.up);
  q->SetSymbolSpaceDown(g.down);
  q->SetSymbolSpaceLeft(g.spaceLeft);
  q->SetSymbolSpaceRight(g.spaceRight);
  q->SetMatch(g.match);
  q->SetBackColor(Green);
  return q;
}

// Every symbol square shows the same pixels as in the grid without offset and spaces, and the rest
// of the grid is background. With Match the picture holds the grid and its offset, which is
// background too; without, it keeps the size of one bare symbol and what lies outside the grid is
// not looked at (the repaint does not paint it).
void ExpectGrid(const TQRCode& q, const Geometry& g) {
  static const auto reference = Grid(Geometry{.match = true});
  ASSERT_EQ(reference->Width(), Columns * Side);
  ASSERT_EQ(reference->Height(), Rows * Side);
  // zbar reads the three symbols of the reference as one structured append.
  static const std::vector<std::string> decoded = qrtest::DecodeBitmap(*reference);
  ASSERT_EQ(decoded, std::vector<std::string>{GridData});

  const int cellWidth = Side + g.spaceLeft + g.spaceRight;
  const int cellHeight = Side + g.up + g.down;
  const int gridWidth = Columns * cellWidth, gridHeight = Rows * cellHeight;
  EXPECT_EQ(q.SymbolWidthS(), cellWidth);
  EXPECT_EQ(q.SymbolHeightS(), cellHeight);
  ASSERT_EQ(q.Width(), g.match ? g.left + gridWidth : Side);
  ASSERT_EQ(q.Height(), g.match ? g.top + gridHeight : Side);
  EXPECT_TRUE(q.SymbolDisped());

  for (int y = 0; y < q.Height(); ++y)
    for (int x = 0; x < q.Width(); ++x) {
      const int gx = x - g.left, gy = y - g.top;
      if (gx < 0 || gy < 0 || gx >= gridWidth || gy >= gridHeight) {
        if (g.match) {
          ASSERT_EQ(q.Pixel(x, y), Green) << "offset " << x << "," << y;
        }
        continue;
      }
      const int column = gx / cellWidth, row = gy / cellHeight;
      const int sx = gx % cellWidth - g.spaceLeft, sy = gy % cellHeight - g.up;
      const bool inSymbol = row * Columns + column < Symbols && sx >= 0 && sy >= 0 && sx < Side && sy < Side;
      const graphics::TColor expected = inSymbol ? reference->Pixel(column * Side + sx, row * Side + sy) : Green;
      ASSERT_EQ(q.Pixel(x, y), expected) << "pixel " << x << "," << y << " cell " << row * Columns + column + 1;
    }
}

TEST(QRCodeDrawing, PositiveSymbolLeftAndTopWithAndWithoutMatch) {
  struct Case {
    const char* name;
    Geometry geometry;
  };
  const Case cases[] = {
      {"no offset", {.match = false}},
      {"left", {.left = 6}},
      {"top", {.top = 9}},
      {"left and top", {.left = 6, .top = 9}},
      {"left and top, half the grid off the picture", {.left = 30, .top = 20}},
      {"left and top, Match", {.left = 6, .top = 9, .match = true}},
      {"left only, Match", {.left = 70, .match = true}},
      {"top only, Match", {.top = 130, .match = true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto q = Grid(c.geometry);
    ExpectGrid(*q, c.geometry);
    EXPECT_EQ(q->SymbolLeft(), c.geometry.left);
    EXPECT_EQ(q->SymbolTop(), c.geometry.top);
  }
}

TEST(QRCodeDrawing, SymbolSpacesOffsetEverySymbolInItsCell) {
  struct Case {
    const char* name;
    Geometry geometry;
  };
  const Case cases[] = {
      {"up", {.up = 5, .match = true}},
      {"down", {.down = 7, .match = true}},
      {"left", {.spaceLeft = 9, .match = true}},
      {"right", {.spaceRight = 11, .match = true}},
      {"all four", {.up = 5, .down = 7, .spaceLeft = 9, .spaceRight = 11, .match = true}},
      {"all four and an offset",
       {.left = 4, .top = 3, .up = 5, .down = 7, .spaceLeft = 9, .spaceRight = 11, .match = true}},
      {"all four without Match", {.up = 5, .down = 7, .spaceLeft = 9, .spaceRight = 11}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectGrid(*Grid(c.geometry), c.geometry);
  }
}

// Transparent leaves the background out: light modules, the quiet zone and the spaces keep what the
// picture held; dark modules and a comment's cell are painted all the same.
TEST(QRCodeDrawing, TransparentKeepsThePictureUnderTheLightModules) {
  using Write = std::function<void(TQRCode&)>;
  const Write nothing = [](TQRCode&) {};
  struct Case {
    const char* name;
    Write setup;       // while the background is still painted (white)
    bool transparent;  // written before the last repaints
    Write last;        // the last write, after the background colour has turned green
    bool keeps;        // whether the light pixels keep the picture
  };
  const Case cases[] = {
      {"opaque", nothing, false, nothing, false},
      {"transparent", nothing, true, nothing, true},
      {"transparent over another symbol", nothing, true, [](TQRCode& q) { q.SetCode("WORLD"); }, true},
      {"transparent with spaces",
       [](TQRCode& q) {
         q.SetSymbolSpaceUp(10);
         q.SetSymbolSpaceLeft(7);
       },
       true, nothing, true},
      {"transparent with a comment",
       [](TQRCode& q) {
         q.SetSymbolSpaceUp(16);
         q.SetCommentUp(u"Up");
       },
       true, nothing, true},
      {"Match clears Transparent", nothing, true, [](TQRCode& q) { q.SetMatch(true); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TQRCode q;
    q.SetCode("HELLO");
    q.SetPxmag(Pxmag);
    c.setup(q);
    ASSERT_EQ(q.Width(), Side);
    std::vector<graphics::TColor> before;
    for (int y = 0; y < Side; ++y)
      for (int x = 0; x < Side; ++x) before.push_back(q.Pixel(x, y));
    q.SetTransparent(c.transparent);
    q.SetBackColor(Green);
    c.last(q);
    EXPECT_EQ(q.Transparent(), c.keeps);
    ASSERT_EQ(q.Width(), Side);
    ASSERT_EQ(q.Height(), Side);

    // The same writes on an opaque object: black where a module is dark, green elsewhere, and the
    // comment's cell as the canvas draws it.
    TQRCode opaque;
    opaque.SetCode("HELLO");
    opaque.SetPxmag(Pxmag);
    c.setup(opaque);
    opaque.SetBackColor(Green);
    c.last(opaque);
    ASSERT_FALSE(opaque.Transparent());
    graphics::TBitmap measure;
    measure.Canvas().SetFont(*q.ComFont());
    const int textWidth = q.CommentUp().empty() ? 0 : measure.Canvas().TextWidth(q.CommentUp());
    const int textHeight = q.CommentUp().empty() ? 0 : measure.Canvas().TextHeight(q.CommentUp());

    for (int y = 0; y < Side; ++y)
      for (int x = 0; x < Side; ++x) {
        const graphics::TColor drawn = opaque.Pixel(x, y);
        const bool textCell = x < textWidth && y < textHeight;
        const bool kept = c.keeps && drawn == Green && !textCell;
        ASSERT_EQ(q.Pixel(x, y), kept ? before[static_cast<size_t>(y) * Side + x] : drawn) << "pixel " << x << "," << y;
      }
  }
}

// The numbers that the numbering adds to the comments, for every symbol of a grid: each comment is
// where the canvas draws the expected text, at the top of the space above its symbol or at the
// bottom of the space below it, and nowhere else is text.
TEST(QRCodeDrawing, NumberingWritesEachSymbolsNumberIntoItsComments) {
  struct Case {
    TNumbering numbering;
    int count;
    std::u16string up, down;
    // '#' stands for the symbol's number.
    std::u16string expectedUp, expectedDown;
  };
  const Case cases[] = {
      {nbrNone, 3, u"T", u"", u"T", u""},       {nbrHead, 3, u"T", u"", u"# T", u"#"},
      {nbrTail, 3, u"T", u"", u"T #", u"#"},    {nbrIfVoid, 3, u"T", u"", u"T", u"#"},
      {nbrNone, 3, u"", u"B", u"", u"B"},       {nbrHead, 3, u"", u"B", u"#", u"# B"},
      {nbrTail, 3, u"", u"B", u"#", u"B #"},    {nbrIfVoid, 3, u"", u"B", u"#", u"B"},
      {nbrHead, 3, u"Up", u"Down", u"# Up", u"# Down"},
      {nbrIfVoid, 3, u"", u"", u"#", u"#"},
      {nbrHead, 1, u"T", u"", u"T", u""},       {nbrIfVoid, 1, u"", u"", u"", u""},
  };
  const graphics::TFont font;  // the comment font's own attributes
  graphics::TBitmap measure;
  measure.Canvas().SetFont(font);
  const int lineHeight = measure.Canvas().TextHeight(u"#");
  const int space = lineHeight + 3;
  const auto numbered = [](const std::u16string& text, int number) {
    std::u16string out;
    for (char16_t ch : text) out += ch == u'#' ? static_cast<char16_t>(u'0' + number) : ch;
    return out;
  };

  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "numbering " << int(c.numbering) << ", " << c.count << " symbols, case "
                                    << &c - cases);
    const auto make = [&](TNumbering numbering, const std::u16string& up, const std::u16string& down) {
      auto q = std::make_unique<TQRCode>();
      q->SetCode(GridData);
      q->SetPxmag(Pxmag);
      q->SetColumn(Columns);
      q->SetSymbolSpaceUp(space);
      q->SetSymbolSpaceDown(space);
      q->SetMatch(true);
      q->SetNumbering(numbering);
      q->SetCommentUp(up);
      q->SetCommentDown(down);
      q->SetCount(c.count);
      return q;
    };
    const auto q = make(c.numbering, c.up, c.down);
    ASSERT_EQ(q->Count(), c.count);
    EXPECT_EQ(q->CommentUp(), c.up);
    EXPECT_EQ(q->CommentDown(), c.down);

    // The same grid without comments, and the expected texts drawn on it by the canvas.
    auto expected = make(nbrNone, u"", u"");
    graphics::TCanvas& canvas = expected->Canvas();
    canvas.SetFont(font);
    canvas.Brush().SetColor(White);
    canvas.Brush().SetStyle(graphics::bsSolid);
    const int cellHeight = Side + 2 * space;
    for (int i = 1; i <= c.count; ++i) {
      const int left = (i - 1) % Columns * Side, top = (i - 1) / Columns * cellHeight;
      const std::u16string up = numbered(c.expectedUp, i), down = numbered(c.expectedDown, i);
      if (!up.empty()) canvas.TextOut(left, top, up);
      if (!down.empty()) canvas.TextOut(left, top + cellHeight - canvas.TextHeight(down), down);
    }

    ASSERT_EQ(q->Width(), expected->Width());
    ASSERT_EQ(q->Height(), expected->Height());
    for (int y = 0; y < q->Height(); ++y)
      for (int x = 0; x < q->Width(); ++x)
        ASSERT_EQ(q->Pixel(x, y), expected->Pixel(x, y)) << "pixel " << x << "," << y;
  }
}

}  // namespace
