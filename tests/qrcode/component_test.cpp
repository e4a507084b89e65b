// The component: construction, the property writers' rules, events, the repaint's sizes and pixels,
// comments, the picture's copy, and zbar reading the drawn bitmap and its JPEG file.

#include <gtest/gtest.h>

#include <limits>
#include <memory>

#include "platform/graphics/Jpeg.h"
#include "platform/graphics/Picture.h"
#include "tests/qrcode/QRCodeTestPeer.h"
#include "tests/qrcode/ZbarOracle.h"

using namespace qrcode;

namespace {

constexpr graphics::TColor White = 0xFFFFFF;
constexpr graphics::TColor Black = 0x000000;
// Red is in the low byte, the 0x00BBGGRR layout that FindInk's channel tests below rely on.
constexpr graphics::TColor Red = 0x0000FF;

// The application's road: construct, the five writes, Code last.
std::unique_ptr<TQRCode> Road(const std::string& data) {
  auto q = std::make_unique<TQRCode>();
  q->SetAutoVersion(true);
  q->SetPxmag(3);
  // Byte mode is forced, so the chosen version depends only on the number of bytes.
  q->SetEmode(QR_EM_8BIT);
  q->SetSymbolColor(Black);
  q->SetBackColor(White);
  // The earlier writes act on an empty code; this write builds the data's symbol with every other
  // setting already in place.
  q->SetCode(data);
  return q;
}

// Returns exactly n bytes: the fixed prefix followed by a repeating a to z. resize also cuts the
// prefix when n is shorter, so 0 gives an empty string and 17 gives a truncated prefix.
std::string Address(size_t n) {
  std::string s = "https://meet.example.org/ROOM-";
  for (size_t i = 0; s.size() < n; ++i) s += static_cast<char>('a' + i % 26);
  s.resize(n);
  return s;
}

// Records each event's name and its bool argument in two parallel vectors, in the order the events
// fire.
struct EventLog {
  std::vector<std::string> names;
  std::vector<bool> watches;
  void Bind(TQRCode& q) {
    q.SetOnChangeCode([this](TQRCode*, bool w) { Add("ChangeCode", w); });
    q.SetOnPaintSymbol([this](TQRCode*, bool w) { Add("PaintSymbol", w); });
    q.SetOnPaintedSymbol([this](TQRCode*, bool w) { Add("PaintedSymbol", w); });
    q.SetOnChangedCode([this](TQRCode*, bool w) { Add("ChangedCode", w); });
  }
  void Add(const char* name, bool watch) {
    names.emplace_back(name);
    watches.push_back(watch);
  }
};

TEST(QRCodeComponent, NewObject) {
  TQRCode q;
  EXPECT_EQ(q.Width(), 0);
  EXPECT_EQ(q.Height(), 0);
  EXPECT_EQ(q.Version(), 1);
  EXPECT_EQ(q.Pxmag(), 1);
  EXPECT_EQ(q.Count(), 1);
  EXPECT_EQ(q.Column(), 16);
  EXPECT_EQ(q.Emode(), -1);
  EXPECT_EQ(q.Masktype(), -1);
  EXPECT_EQ(q.MasktypeR(), -1);
  EXPECT_EQ(q.Eclevel(), 0);
  EXPECT_TRUE(q.SymbolEnabled());
  EXPECT_FALSE(q.AutoVersion());
  EXPECT_FALSE(q.SymbolDisped());
  EXPECT_EQ(q.Code(), "");
  EXPECT_EQ(q.Len(), 0);
  EXPECT_EQ(q.GetOffset(0), 0);
  EXPECT_EQ(q.GetOffset(1), 0);
  // Version 1 has 21 modules; adding 4 quiet-zone modules on each side gives 29 pixels at Pxmag 1.
  EXPECT_EQ(q.SymbolWidth(), 29);
  EXPECT_EQ(q.SymbolHeight(), 29);
  EXPECT_EQ(q.QuietZone(), 4);
  EXPECT_EQ(q.Capacity(), 25);
  EXPECT_EQ(q.Numbering(), nbrIfVoid);
  EXPECT_EQ(q.BackColor(), White);
  ASSERT_NE(q.ComFont(), nullptr);
  EXPECT_EQ(*q.ComFont(), graphics::TFont());
}

TEST(QRCodeComponent, ApplicationRoadSizes) {
  struct Case {
    size_t bytes;
    int version;
    bool drawn;
  };
  // The rows straddle the byte-mode limits at level 0: 17 bytes fit version 1, 18 need version 2,
  // 54 need version 4. 2953 is the most version 40 holds; 2954 leaves the version at 40 with
  // nothing drawn.
  for (const Case& c : {Case{0, 1, true}, {17, 1, true}, {18, 2, true}, {32, 2, true}, {33, 3, true}, {40, 3, true},
                        {53, 3, true}, {54, 4, true}, {100, 5, true}, {2953, 40, true}, {2954, 40, false}}) {
    const auto q = Road(Address(c.bytes));
    EXPECT_EQ(q->Version(), c.version) << c.bytes;
    // (17 + 4*version + 8 quiet-zone modules) * Pxmag 3 = 12*version + 75; version 1 gives 87 and
    // version 3 gives 111.
    EXPECT_EQ(q->Width(), 12 * c.version + 75) << c.bytes;
    EXPECT_EQ(q->Height(), q->Width()) << c.bytes;
    EXPECT_EQ(q->SymbolDisped(), c.drawn) << c.bytes;
  }
}

// Every module of the drawn symbol is a Pxmag x Pxmag block in its colour, the quiet zone is light.
TEST(QRCodeComponent, PixelsFollowTheModules) {
  const auto q = Road(Address(40));
  TQRCodeTestPeer peer(*q);
  ASSERT_EQ(q->Width(), 111);
  const int dim = peer.Dimension();
  for (int y = 0; y < q->Height(); ++y)
    for (int x = 0; x < q->Width(); ++x) {
      // Each module is a 3x3 block after a 12-pixel quiet zone. Pixel 0..11 maps to module -4..-1
      // and counts as light, as does any index of dim or more.
      const int r = y / 3 - 4, c = x / 3 - 4;
      const bool dark = r >= 0 && c >= 0 && r < dim && c < dim && peer.Dark(r, c);
      ASSERT_EQ(q->Pixel(x, y), dark ? Black : White) << x << "," << y;
    }
  const auto v1 = Road("x");
  EXPECT_EQ(v1->Width(), 87);
  // QuietZone is in pixels: 4 modules times Pxmag 3.
  EXPECT_EQ(v1->QuietZone(), 12);
  EXPECT_EQ(v1->Pixel(11, 11), White);
  // Pixels 12 and 14 both map to module (0, 0), the dark corner of the top-left finder pattern.
  EXPECT_EQ(v1->Pixel(12, 12), Black);
  EXPECT_EQ(v1->Pixel(14, 14), Black);
}

TEST(QRCodeComponent, ZbarReadsTheBitmapAndItsJpeg) {
  // These lengths give versions 1, 2, 2, 5 and 40. The JPEG path checks that each symbol still
  // decodes after lossy compression.
  for (size_t n : {17, 18, 32, 100, 2953}) {
    const std::string data = Address(n);
    const auto q = Road(data);
    const auto fromBitmap = qrtest::DecodeBitmap(*q);
    ASSERT_EQ(fromBitmap.size(), 1u) << n;
    EXPECT_EQ(fromBitmap[0], data);
    const auto fromJpeg = qrtest::DecodeJpeg(graphics::SaveJpeg(*q));
    ASSERT_EQ(fromJpeg.size(), 1u) << n;
    EXPECT_EQ(fromJpeg[0], data);
  }
}

TEST(QRCodeComponent, PictureCopyKeepsTheImageOnly) {
  auto q = Road(Address(40));
  graphics::TPicture picture;
  picture.Assign(q.get());
  auto* copy = dynamic_cast<TQRCode*>(picture.Graphic());
  ASSERT_NE(copy, nullptr);
  // The copy reads the defaults for Code, Version and Pxmag, so only the pixels were carried over.
  EXPECT_EQ(copy->Code(), "");
  EXPECT_EQ(copy->Version(), 1);
  EXPECT_EQ(copy->Pxmag(), 1);
  ASSERT_EQ(copy->Width(), q->Width());
  ASSERT_EQ(copy->Height(), q->Height());
  for (int y = 0; y < q->Height(); ++y)
    for (int x = 0; x < q->Width(); ++x) ASSERT_EQ(copy->Pixel(x, y), q->Pixel(x, y));
  q->SetCode("changed");  // the source changes and is freed: the copy stays
  q.reset();
  // Decoding after the source is changed and destroyed shows that the copy's pixels are its own.
  const auto found = qrtest::DecodeBitmap(*copy);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0], Address(40));
}

TEST(QRCodeComponent, OutOfRangeWritesChangeNothing) {
  TQRCode q;
  q.SetCode("HELLO");
  EventLog log;
  log.Bind(q);
  const std::vector<std::pair<const char*, std::function<void()>>> writes = {
      {"Pxmag 0", [&] { q.SetPxmag(0); }},          {"Pxmag 11", [&] { q.SetPxmag(11); }},
      {"Version 41", [&] { q.SetVersion(41); }},    {"Version -1", [&] { q.SetVersion(-1); }},
      {"Emode 4", [&] { q.SetEmode(4); }},          {"Emode -2", [&] { q.SetEmode(-2); }},
      {"Eclevel 4", [&] { q.SetEclevel(4); }},      {"Eclevel -1", [&] { q.SetEclevel(-1); }},
      {"Masktype 8", [&] { q.SetMasktype(8); }},    {"Masktype -2", [&] { q.SetMasktype(-2); }},
      {"Count 0", [&] { q.SetCount(0); }},          {"Count 1025", [&] { q.SetCount(1025); }},
      {"Column 0", [&] { q.SetColumn(0); }},        {"Column 1025", [&] { q.SetColumn(1025); }},
      {"Mode 3", [&] { q.SetMode(static_cast<TQRMode>(3)); }},
      {"Numbering 4", [&] { q.SetNumbering(static_cast<TNumbering>(4)); }},
      {"CommentUpLoc 3", [&] { q.SetCommentUpLoc(static_cast<TLocation>(3)); }},
      {"ComFont nullptr", [&] { q.SetComFont(nullptr); }},
      {"ComFont own", [&] { q.SetComFont(q.ComFont()); }},
      {"Numbering with one symbol", [&] { q.SetNumbering(nbrHead); }},
      {"CommentUpLoc without text", [&] { q.SetCommentUpLoc(locRight); }},
      {"CommentDownLoc without text", [&] { q.SetCommentDownLoc(locCenter); }},
      {"AutoVersion", [&] { q.SetAutoVersion(true); }},
      {"SymbolDebug", [&] { q.SetSymbolDebug(true); }},
      {"Transparent", [&] { q.SetTransparent(true); }},
  };
  // Each write is checked against the values read just before it. An empty log means no repaint
  // fired, because every repaint logs PaintSymbol.
  for (const auto& [name, write] : writes) {
    const int version = q.Version(), pxmag = q.Pxmag(), emode = q.Emode(), level = q.Eclevel(),
              mask = q.Masktype(), count = q.Count(), column = q.Column();
    write();
    EXPECT_TRUE(log.names.empty()) << name;  // no repaint
    EXPECT_EQ(q.Version(), version) << name;
    EXPECT_EQ(q.Pxmag(), pxmag) << name;
    EXPECT_EQ(q.Emode(), emode) << name;
    EXPECT_EQ(q.Eclevel(), level) << name;
    EXPECT_EQ(q.Masktype(), mask) << name;
    EXPECT_EQ(q.Count(), count) << name;
    EXPECT_EQ(q.Column(), column) << name;
  }
  // The last six writes are in range: Numbering, CommentUpLoc and Transparent are stored even
  // though they did not repaint.
  EXPECT_EQ(q.Numbering(), nbrHead);
  EXPECT_EQ(q.CommentUpLoc(), locRight);
  EXPECT_TRUE(q.Transparent());
  // Setting Match clears Transparent. Once Match is switched off again, the Transparent written in
  // between reads true.
  q.SetMatch(true);
  EXPECT_FALSE(q.Transparent());
  q.SetTransparent(true);
  q.SetMatch(false);
  EXPECT_TRUE(q.Transparent());
}

TEST(QRCodeComponent, RepaintingWritersAndTheirValues) {
  TQRCode q;
  q.SetCode("0123");
  EventLog log;
  log.Bind(q);
  q.SetMasktype(3);
  EXPECT_EQ(q.MasktypeR(), 3);
  q.SetMasktype(-1);
  // Masktype -1 lets the repaint choose a mask, and MasktypeR reports the one it chose.
  EXPECT_GE(q.MasktypeR(), 0);  // the repaint chose one
  q.SetEmode(-1);
  EXPECT_EQ(q.Capacity(), 41);  // the automatic encoding ended in numeric mode
  q.SetMode(qrConnect);
  EXPECT_EQ(q.Count(), 2);
  EXPECT_EQ(q.Mode(), qrConnect);
  q.SetCount(40);
  q.SetMode(qrConnect);
  EXPECT_EQ(q.Count(), 4);  // lowered to 16, then to the 4 bytes of data by the split
  q.SetMode(qrSingle);
  EXPECT_EQ(q.Count(), 1);
  q.SetVersion(5);
  EXPECT_EQ(q.Version(), 5);
  q.SetAutoVersion(true);
  q.SetVersion(5);
  EXPECT_EQ(q.Version(), 1);  // every repaint chooses again
  // Ten writes follow Bind, and nine PaintSymbol events are counted.
  EXPECT_EQ(std::count(log.names.begin(), log.names.end(), "PaintSymbol"), 9);
}

TEST(QRCodeComponent, EventsInTheirOrder) {
  TQRCode q;
  q.SetPxmag(2);
  EventLog log;
  std::string oldCode, newCode;
  int newLen = -1;
  q.SetOnChangeCode([&](TQRCode* s, bool w) {
    oldCode = s->Code();
    log.Add("ChangeCode", w);
  });
  q.SetOnPaintSymbol([&](TQRCode*, bool w) { log.Add("PaintSymbol", w); });
  q.SetOnPaintedSymbol([&](TQRCode*, bool w) { log.Add("PaintedSymbol", w); });
  q.SetOnChangedCode([&](TQRCode* s, bool w) {
    newCode = s->Code();
    newLen = s->Len();
    log.Add("ChangedCode", w);
  });
  q.SetCode("first");
  // Writing the same Code again still fires the whole sequence, not a shortened one.
  q.SetCode("first");
  const std::vector<std::string> once = {"ChangeCode", "PaintSymbol", "PaintedSymbol", "ChangedCode"};
  std::vector<std::string> twice = once;
  twice.insert(twice.end(), once.begin(), once.end());
  EXPECT_EQ(log.names, twice);
  for (bool w : log.watches) EXPECT_FALSE(w);
  EXPECT_EQ(oldCode, "first");
  EXPECT_EQ(newCode, "first");
  // Len is the byte count of the new code, already set when ChangedCode fires.
  EXPECT_EQ(newLen, 5);

  // Switched off: Code is stored, nothing fires, nothing is drawn.
  log.names.clear();
  q.SetSymbolEnabled(false);
  q.SetCode("second");
  EXPECT_TRUE(log.names.empty());
  // While disabled, the code is still stored and measured: "second" gives Len 6.
  EXPECT_EQ(q.Len(), 6);
  EXPECT_FALSE(q.SymbolDisped());
  q.SetSymbolEnabled(true);
  // Re-enabling repaints the stored code without the ChangeCode and ChangedCode events.
  EXPECT_EQ(log.names, (std::vector<std::string>{"PaintSymbol", "PaintedSymbol"}));
  EXPECT_TRUE(q.SymbolDisped());
}

TEST(QRCodeComponent, ClearOptionAfterAFailedRepaint) {
  TQRCode q;
  q.SetEmode(QR_EM_NUMERIC);
  // Numeric mode cannot encode letters, so this repaint fails and draws nothing.
  q.SetCode("12ab");
  EXPECT_FALSE(q.SymbolDisped());
  q.SetClearOption(true);
  EXPECT_TRUE(q.ClearOption());
  q.SetClearOption(false);
  EXPECT_FALSE(q.ClearOption());
}

// Automatic mode with AutoVersion: 20 small letters fit the alphanumeric column of version 1, but as
// bytes need version 2. The repaint now moves on to the next version that holds them.
TEST(QRCodeComponent, AutomaticModeMovesToALargerVersionWhenTheDataDoesNotFit) {
  TQRCode q;
  q.SetAutoVersion(true);
  q.SetPxmag(2);
  const std::string data = "abcdefghijklmnopqrst";
  q.SetCode(data);
  EXPECT_TRUE(q.SymbolDisped());
  EXPECT_EQ(q.Version(), 2);
  // Version 2 has 25 modules; with the 8 quiet-zone modules that is 33, at 2 pixels each.
  EXPECT_EQ(q.Width(), 33 * 2);
  const auto found = qrtest::DecodeBitmap(q);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0], data);
  q.RepaintSymbol();  // and again on the next repaint
  EXPECT_TRUE(q.SymbolDisped());
  // Forced modes keep their road: 18 bytes in byte mode at a fixed version 1 are not drawn.
  TQRCode forced;
  forced.SetPxmag(2);
  forced.SetEmode(QR_EM_8BIT);
  forced.SetCode(std::string(18, 'a'));
  EXPECT_FALSE(forced.SymbolDisped());
  EXPECT_EQ(forced.Version(), 1);
}

TEST(QRCodeComponent, GridOfFiveSymbols) {
  TQRCode q;
  q.SetCode("ABCDEFGHIJ");
  q.SetPxmag(2);
  q.SetColumn(2);
  q.SetCount(5);
  q.SetSymbolSpaceUp(20);
  q.SetSymbolSpaceDown(20);
  q.SetMatch(true);
  ASSERT_EQ(q.Count(), 5);
  EXPECT_TRUE(q.SymbolDisped());
  // 29 modules of version 1 with its quiet zone, at Pxmag 2.
  EXPECT_EQ(q.SymbolWidth(), 58);
  EXPECT_EQ(q.SymbolWidthS(), 58);
  // Each cell is the 58-pixel symbol plus the 20-pixel spaces above and below it.
  EXPECT_EQ(q.SymbolHeightS(), 98);
  EXPECT_EQ(q.SymbolWidthA(), 116);
  // Five symbols over two columns need three rows: 3 * 98 = 294. The width is 2 * 58 = 116.
  EXPECT_EQ(q.SymbolHeightA(), 294);
  ASSERT_EQ(q.Width(), 116);
  ASSERT_EQ(q.Height(), 294);
  // Cell 3 starts the second row. Its symbol begins at 98 + 20 = 118, and its first module lies 8
  // quiet-zone pixels further, at row 126.
  EXPECT_EQ(q.Pixel(8, 126), Black);  // module (0, 0) of cell 3
  EXPECT_EQ(q.Pixel(7, 126), White);
  // Cell 5 starts the third row: 2 * 98 + 20 + 8 = 224. The place a sixth cell's finder would
  // take, at x 66, stays background.
  EXPECT_EQ(q.Pixel(8, 224), Black);  // cell 5, alone in the third row
  EXPECT_EQ(q.Pixel(58 + 8, 224), White);
  // every cell decodes as part of one structured append
  const auto found = qrtest::DecodeBitmap(q);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0], "ABCDEFGHIJ");

  // Without Match, the picture shrinks back to one bare symbol.
  q.SetMatch(false);
  EXPECT_EQ(q.Width(), 58);
  EXPECT_EQ(q.Height(), 58);
}

TEST(QRCodeComponent, SecondPieceFailsButTheFirstStays) {
  TQRCode q;
  q.SetCode("123abc");
  q.SetPxmag(2);
  q.SetEmode(QR_EM_NUMERIC);
  q.SetMatch(true);
  int painted = 0;
  q.SetOnPaintedSymbol([&](TQRCode*, bool) { ++painted; });
  q.SetMode(qrPlus);
  EXPECT_EQ(q.Count(), 2);
  // SymbolDisped reports the failed second piece. The first cell's finder is still drawn at (8,
  // 8), while the second cell (x 58 to 115, rows 0 to 57) stays white.
  EXPECT_FALSE(q.SymbolDisped());
  EXPECT_EQ(painted, 1);
  ASSERT_EQ(q.Width(), 116);
  EXPECT_EQ(q.Pixel(8, 8), Black);
  for (int y = 0; y < 58; ++y)
    for (int x = 58; x < 116; ++x) ASSERT_EQ(q.Pixel(x, y), White);
}

TEST(QRCodeComponent, DebugAndDisabledDrawNothing) {
  TQRCode q;
  q.SetSymbolDebug(true);
  q.SetPxmag(2);
  q.SetMatch(true);
  q.SetCode("HELLO");
  EXPECT_TRUE(q.SymbolDisped());
  EXPECT_EQ(q.Width(), 58);
  // Row 20 at Pxmag 2 is module row 6, which crosses the dark lower edge of the top finder
  // patterns. No black pixel there means no symbol was painted, although SymbolDisped is true.
  for (int x = 0; x < 58; ++x) ASSERT_NE(q.Pixel(x, 20), Black);
  q.SetSymbolDebug(false);
  q.SetSymbolEnabled(false);
  // The size still follows Pxmag while disabled: 29 * 3 = 87.
  q.SetPxmag(3);  // sizes only
  EXPECT_FALSE(q.SymbolDisped());
  EXPECT_EQ(q.Width(), 87);
}

// Offsets and spaces take any value: sums beyond the 32-bit range are held at its ends, so far-off
// cells and texts are clipped away instead of wrapping around (the sanitizer build traps a wrap).
TEST(QRCodeComponent, ExtremeOffsetsAndSpacesClipInsteadOfWrapping) {
  constexpr int Max = std::numeric_limits<int>::max();
  constexpr int Min = std::numeric_limits<int>::min();
  struct Case {
    const char* name;
    std::function<void(TQRCode&)> write;
    int widthS, heightS, widthA;
    bool symbolOnPicture;
  };
  const Case cases[] = {
      {"SymbolLeft max", [](TQRCode& q) { q.SetSymbolLeft(Max); }, 29, 29, 29, false},
      {"SymbolTop max", [](TQRCode& q) { q.SetSymbolTop(Max); }, 29, 29, 29, false},
      {"SymbolSpaceLeft max", [](TQRCode& q) { q.SetSymbolSpaceLeft(Max); }, Max, 29, Max, false},
      {"both side spaces max",
       [](TQRCode& q) {
         q.SetSymbolSpaceLeft(Max);
         q.SetSymbolSpaceRight(Max);
       },
       Max, 29, Max, false},
      {"both vertical spaces min",
       [](TQRCode& q) {
         q.SetSymbolSpaceUp(Min);
         q.SetSymbolSpaceDown(Min);
       },
       29, Min, 29, false},
      {"three cells of half the range",
       [](TQRCode& q) {
         q.SetSymbolSpaceRight(Max / 2);
         q.SetColumn(3);
         q.SetCount(3);
       },
       Max / 2 + 29, 29, Max, true},
      {"upper text above a space of min",
       [](TQRCode& q) {
         q.SetCommentUp(u"Up");
         q.SetSymbolSpaceUp(Min);
       },
       29, Min + 29, 29, false},
      {"lower text below a space of max",
       [](TQRCode& q) {
         q.SetCommentDown(u"Down");
         q.SetSymbolSpaceDown(Max);
       },
       29, Max, 29, true},
      {"right-aligned text in a cell of min width",
       [](TQRCode& q) {
         q.SetCommentUp(u"Up");
         q.SetCommentUpLoc(locRight);
         q.SetSymbolSpaceLeft(Min);
       },
       Min + 29, 29, Min + 29, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TQRCode q;
    q.SetCode("HELLO WORLD");
    c.write(q);
    EXPECT_EQ(q.SymbolWidthS(), c.widthS);
    EXPECT_EQ(q.SymbolHeightS(), c.heightS);
    EXPECT_EQ(q.SymbolWidthA(), c.widthA);
    // Match is off, so the picture keeps one bare symbol's size whatever the cell sizes are.
    ASSERT_EQ(q.Width(), 29);
    // A last repaint in red shows whether module (0, 0) of the first symbol lands on the picture.
    q.SetSymbolColor(Red);
    // At Pxmag 1, module (0, 0) is pixel (4, 4), just past the 4-pixel quiet zone.
    EXPECT_EQ(q.Pixel(4, 4) == Red, c.symbolOnPicture);
  }
}

class CommentTest : public ::testing::Test {
protected:
  // Leftmost column and top and bottom rows holding red ink.
  struct Ink {
    // left and top start far above any picture size, so the first red pixel replaces them. A
    // bottom of -1 means no ink was found.
    int left = 1 << 30, top = 1 << 30, bottom = -1;
  };
  static Ink FindInk(const TQRCode& q) {
    Ink ink;
    for (int y = 0; y < q.Height(); ++y)
      for (int x = 0; x < q.Width(); ++x) {
        const auto p = q.Pixel(x, y);
        // Red means a strong red channel and a weak green one. Black or white modules never match,
        // while anti-aliased edges of red text still can.
        if ((p & 0xFF) > 0x80 && ((p >> 8) & 0xFF) < 0x60) {
          ink.left = std::min(ink.left, x);
          ink.top = std::min(ink.top, y);
          ink.bottom = std::max(ink.bottom, y);
        }
      }
    return ink;
  }
  std::unique_ptr<TQRCode> Make() {
    auto q = Road("x");
    graphics::TFont font;
    font.SetColor(Red);
    q->SetComFont(&font);
    return q;
  }
  int TextWidth(const TQRCode& q, const std::u16string& text) {
    graphics::TBitmap b;
    b.Canvas().SetFont(*q.ComFont());
    return b.Canvas().TextWidth(text);
  }
  int TextHeight(const TQRCode& q, const std::u16string& text) {
    graphics::TBitmap b;
    b.Canvas().SetFont(*q.ComFont());
    return b.Canvas().TextHeight(text);
  }
};

TEST_F(CommentTest, HorizontalPlacementInTheCell) {
  for (const std::u16string& text : {std::u16string(u"QR"), std::u16string(u"A comment far wider than the cell")}) {
    auto q = Make();
    q->SetSymbolSpaceUp(30);
    q->SetCommentUp(text);
    const int w = TextWidth(*q, text);
    const int left = FindInk(*q).left;
    q->SetCommentUpLoc(locCenter);
    // 87 is the picture width of version 1 at Pxmag 3. Centred text moves right by (87 - w) / 2,
    // and right-aligned text by 87 - w. Both are held at 0 for text wider than the cell, so that
    // text stays at the left edge.
    EXPECT_EQ(FindInk(*q).left - left, std::max(0, (87 - w) / 2));
    q->SetCommentUpLoc(locRight);
    EXPECT_EQ(FindInk(*q).left - left, std::max(0, 87 - w));
  }
}

TEST_F(CommentTest, VerticalPlacementAboveAndBelow) {
  const std::u16string text = u"Room";
  auto q = Make();
  const int h = TextHeight(*q, text);
  q->SetMatch(true);
  q->SetSymbolSpaceUp(20);
  q->SetSymbolSpaceDown(20);
  q->SetCommentUp(text);
  const int top20 = FindInk(*q).bottom;
  q->SetSymbolSpaceUp(5);
  // The upper text ends where its space ends. When the space is shorter than the text, the upper
  // part of the text falls above the picture: 5 - 13 = -8.
  EXPECT_EQ(FindInk(*q).bottom - top20, std::min(0, 5 - h));  // -8 for a 13-pixel text
  q->SetCommentUp(u"");
  q->SetSymbolSpaceUp(20);
  q->SetCommentDown(text);
  // The lower text sits at the bottom of its space but never starts before the space does, at row
  // 107 (a 20-pixel space above plus the 87-pixel symbol).
  const int down20 = FindInk(*q).top;
  q->SetSymbolSpaceDown(5);
  // 114 and 107 for a 13-pixel text
  EXPECT_EQ(FindInk(*q).top - down20, std::max(107, 107 + 5 - h) - std::max(107, 107 + 20 - h));
}

TEST_F(CommentTest, NumberingAndRestoredTexts) {
  TQRCode q;
  q.SetCode("ABCDEFGHI");
  q.SetCount(3);
  q.SetCommentUp(u"T");
  std::vector<std::pair<std::u16string, std::u16string>> seen;
  // The texts each symbol is drawn with are not observable after the repaint; they are checked
  // through the event that fires after it: CommentUp and CommentDown read as set again.
  q.SetOnPaintedSymbol([&](TQRCode* s, bool) { seen.emplace_back(s->CommentUp(), s->CommentDown()); });
  for (TNumbering n : {nbrHead, nbrTail, nbrIfVoid, nbrNone}) q.SetNumbering(n);
  // One PaintedSymbol per write shows that each numbering value repainted exactly once.
  ASSERT_EQ(seen.size(), 4u);
  for (const auto& [up, down] : seen) {
    EXPECT_EQ(up, u"T");
    EXPECT_EQ(down, u"");
  }
}

TEST_F(CommentTest, CanvasFontComesBack) {
  auto q = Make();
  graphics::TFont mine;
  mine.SetName(u"DejaVu Serif");
  mine.SetSize(14);
  mine.SetStyle(graphics::fsBold);
  q->Canvas().SetFont(mine);
  q->SetCommentUp(u"Up");
  q->SetCommentDown(u"Down");
  EXPECT_TRUE(q->SymbolDisped());
  // The repaint draws the comments in ComFont, yet leaves the canvas with the font the caller set.
  EXPECT_EQ(q->Canvas().Font(), mine);
  EXPECT_EQ(q->CommentUp(), u"Up");
  EXPECT_EQ(q->SymbolLeft(), 0);
}

}  // namespace
