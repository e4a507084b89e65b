// The repaint: version choice, bitmap size, split into pieces, and for every piece its symbol built
// and drawn in its cell of the grid with the quiet zone and the two comment texts. Also the computed
// geometry properties and the notification methods.

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include "platform/graphics/Canvas.h"
#include "platform/graphics/Font.h"
#include "qrcode/MQRCodeInternal.h"

namespace qrcode {

namespace {

// Offsets and spaces take any 32-bit value, so sums of them are made in 64 bits and held to the
// 32-bit range: a cell or text that far off the picture is clipped, never wrapped onto it.
std::int32_t Clamp32(std::int64_t v) {
  // Both ends are held rather than wrapped: 2147483000 + 1000 gives 2147483647, not a negative
  // value that would put the cell back on the picture.
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                            std::numeric_limits<std::int32_t>::max()));
}

// The numbered comment of one symbol, from the text its caller set.
std::u16string NumberedComment(const std::u16string& text, TNumbering numbering, std::int32_t number) {
  // The decimal digits are plain ASCII, so widening each char to char16_t gives the same text;
  // e.g. number 3 with text "Box" gives "3 Box" (nbrHead), "Box 3" (nbrTail) and "Box"
  // (nbrIfVoid), and empty text gives "3" under all three.
  const std::string digits = std::to_string(number);
  const std::u16string n(digits.begin(), digits.end());
  switch (numbering) {
    case nbrHead: return text.empty() ? n : n + u" " + text;
    case nbrTail: return text.empty() ? n : text + u" " + n;
    case nbrIfVoid: return text.empty() ? n : text;
    default: return text;
  }
}

}  // namespace

// The picture is cleared and resized before the enabled check, so a disabled symbol still leaves
// an empty picture of the symbol's size.
void TQRCode::PaintSymbolCode() {
  Clear();
  if (FAutoVersion) FVersion = GetVersion();
  SetWidth(GetSymbolWidth());
  SetHeight(GetSymbolHeight());
  if (!FSymbolEnabled) return;

  FSymbolDisped = false;
  CheckOffset();
  CheckParity();

  // The version chosen from a capacity column need not hold what the automatic segmentation then
  // writes (20 small letters fit the alphanumeric column of version 1, but not as bytes): move on to
  // the next larger versions until every piece fits, so that data a larger version holds is drawn.
  if (FAutoVersion && FEmode == -1) {
    // The chosen version is remembered so the picture is resized only when the loop moved it; at
    // QR_VER_MAX the loop stops even if a piece still does not fit, and that piece then fails to
    // encode below.
    const std::int32_t chosen = FVersion;
    while (FVersion < QR_VER_MAX && !qrAllPiecesFit()) ++FVersion;
    if (FVersion != chosen) {
      SetWidth(GetSymbolWidth());
      SetHeight(GetSymbolHeight());
    }
  }

  // icount is the 1-based number of the piece being drawn; qrAllPiecesFit puts it back, so it is
  // still 1 here.
  icount = 1;
  PaintSymbol();

  // The loop rewrites origin and comments for each piece, so the caller's values are kept here and
  // put back by Restore.
  const std::int32_t sl = FSymbolLeft;
  const std::int32_t st = FSymbolTop;
  const graphics::TFont OrgFont = Canvas().Font();
  Canvas().SetFont(*FComFont);
  const std::u16string CmtUp = FCommentUp;
  const std::u16string CmtDown = FCommentDown;
  // Texts, origin and canvas font come back also when the drawing layer throws in the loop.
  struct Restore {
    TQRCode& q;
    const std::u16string& up;
    const std::u16string& down;
    std::int32_t left, top;
    const graphics::TFont& font;
    ~Restore() {
      q.FCommentDown = down;
      q.FCommentUp = up;
      q.FSymbolTop = top;
      q.FSymbolLeft = left;
      q.Canvas().SetFont(font);
    }
  };
  {
    // Restore is built inside this block, so its destructor puts texts, origin and font back
    // before PaintedSymbol runs.
    Restore restore{*this, CmtUp, CmtDown, sl, st, OrgFont};
    while (icount <= FCount) {
      FSymbolDisped = false;
      // Pieces fill rows of FColumn cells, left to right: with FColumn 3, piece 5 lands in column
      // 4 % 3 = 1 and row 4 / 3 = 1, one cell width right of and one cell height below the origin.
      FSymbolLeft = Clamp32(std::int64_t{sl} + std::int64_t{(icount - 1) % FColumn} * GetSymbolWidthS());
      FSymbolTop = Clamp32(std::int64_t{st} + std::int64_t{(icount - 1) / FColumn} * GetSymbolHeightS());
      if (FCount > 1 && FNumbering != nbrNone) {
        FCommentUp = NumberedComment(CmtUp, FNumbering, icount);
        FCommentDown = NumberedComment(CmtDown, FNumbering, icount);
      }
      // offsets[icount - 1] to offsets[icount] bound piece icount in FMemory; a piece longer than
      // QR_SRC_MAX ends the loop before it is copied, and no later piece is drawn.
      srclen = offsets[icount] - offsets[icount - 1];
      if (srclen > QR_SRC_MAX) break;
      CopyMemory(source, FMemory.data() + offsets[icount - 1], static_cast<std::uint32_t>(srclen));
      PaintSymbolCodeB();
      // A piece that failed to encode leaves FSymbolDisped false, which stops the loop and may
      // clear the picture below.
      if (!FSymbolDisped) break;
      ++icount;
    }
  }

  PaintedSymbol();
  if (!FSymbolDisped && FClearOption && !FSymbolDebug) Clear();
}

bool TQRCode::qrAllPiecesFit() {
  const std::int32_t saved = icount;
  bool fit = true;
  // The fit test is checked before each piece, so the loop ends right after the first piece the
  // automatic encoder rejects; a piece over QR_SRC_MAX ends it with fit still true.
  for (icount = 1; icount <= FCount && fit; ++icount) {
    srclen = offsets[icount] - offsets[icount - 1];
    if (srclen > QR_SRC_MAX) break;  // too long for any version: the repaint stops there anyway
    CopyMemory(source, FMemory.data() + offsets[icount - 1], static_cast<std::uint32_t>(srclen));
    fit = qrEncodeDataWordA() != -1;
  }
  icount = saved;
  return fit;
}

void TQRCode::PaintSymbolCodeB() {
  // Each step reads what the one before it built: placement skips the function modules just
  // filled, the mask is chosen only on placed data, and the format information carries the chosen
  // mask.
  const std::int32_t result = FEmode == -1 ? qrEncodeDataWordA() : qrEncodeDataWordM();
  if (result == -1) return;
  qrComputeECWord();
  qrMakeCodeWord();
  qrFillFunctionPattern();
  qrFillCodeWord();
  qrSelectMaskPattern();
  qrFillFormatInfo();
  // In debug mode the matrix is built but nothing is drawn, and the piece still counts as shown,
  // so the loop goes on.
  if (FSymbolDebug) {
    FSymbolDisped = true;
    return;
  }

  graphics::TCanvas& canvas = Canvas();
  std::int32_t CmtUpWidth = 0, CmtUpHeight = 0, CmtDownWidth = 0, CmtDownHeight = 0;
  if (!FCommentUp.empty()) {
    CmtUpWidth = canvas.TextWidth(FCommentUp);
    CmtUpHeight = canvas.TextHeight(FCommentUp);
  }
  if (!FCommentDown.empty()) {
    CmtDownWidth = canvas.TextWidth(FCommentDown);
    CmtDownHeight = canvas.TextHeight(FCommentDown);
  }

  // Only the first piece resizes the picture, to the whole grid plus its origin.
  if (FMatch && icount == 1) {
    SetWidth(Clamp32(std::int64_t{GetSymbolWidthA()} + FSymbolLeft));
    SetHeight(Clamp32(std::int64_t{GetSymbolHeightA()} + FSymbolTop));
  }
  canvas.Pen().SetColor(FSymbolColor);
  canvas.Pen().SetStyle(graphics::psSolid);
  // The background is filled once, on the first piece, over the whole grid; with FMatch it also
  // covers the area above and left of the origin.
  if (!FTransparent && icount == 1) {
    canvas.Brush().SetColor(FBackColor);
    canvas.Brush().SetStyle(graphics::bsSolid);
    const std::int32_t right = Clamp32(std::int64_t{FSymbolLeft} + GetSymbolWidthA());
    const std::int32_t bottom = Clamp32(std::int64_t{FSymbolTop} + GetSymbolHeightA());
    if (FMatch)
      canvas.FillRect(0, 0, right, bottom);
    else
      canvas.FillRect(FSymbolLeft, FSymbolTop, right, bottom);
  }

  canvas.Brush().SetColor(FSymbolColor);
  canvas.Brush().SetStyle(graphics::bsSolid);
  // SX, SY are the corner of module (0, 0): the cell origin, then the left and upper spaces, then
  // a quiet zone of QR_DIM_SEP modules of FPxmag pixels each.
  const std::int64_t SX = std::int64_t{FSymbolLeft} + FSymbolSpaceLeft + QR_DIM_SEP * FPxmag;
  const std::int64_t SY = std::int64_t{FSymbolTop} + FSymbolSpaceUp + QR_DIM_SEP * FPxmag;
  PaintDarkModules(SX, SY, vertable[FVersion].dimension);

  canvas.Brush().SetColor(FBackColor);
  canvas.Brush().SetStyle(graphics::bsSolid);
  // With a cell 100 wide and text 40 wide, the text starts at 30 when centred and at 60 when
  // right-aligned; text wider than the cell starts at 0.
  const auto offset = [this](TLocation loc, std::int32_t w) {
    std::int64_t pos = 0;
    if (loc == locCenter) pos = (std::int64_t{GetSymbolWidthS()} - w) / 2;
    if (loc == locRight) pos = std::int64_t{GetSymbolWidthS()} - w;
    return std::max<std::int64_t>(pos, 0);
  };
  if (!FCommentUp.empty()) {
    const std::int64_t PositionUp = offset(FCommentUpLoc, CmtUpWidth);
    // The upper text starts at the cell top when it fits in the upper space: space 20, height 12
    // gives top + 8, so top is used. Taller text, height 30, starts at top - 10 and ends where the
    // symbol begins.
    const std::int64_t UpLimit = std::int64_t{FSymbolTop} + FSymbolSpaceUp - CmtUpHeight;
    canvas.TextOut(Clamp32(FSymbolLeft + PositionUp), Clamp32(std::min<std::int64_t>(FSymbolTop, UpLimit)), FCommentUp);
  }
  if (!FCommentDown.empty()) {
    const std::int64_t PositionDown = offset(FCommentDownLoc, CmtDownWidth);
    // DownLimit is just below the quiet zone; text that fits in the lower space is set against the
    // cell bottom (space 20, height 12 gives DownLimit + 8), taller text starts at DownLimit.
    const std::int64_t DownLimit = std::int64_t{FSymbolTop} + FSymbolSpaceUp + GetSymbolHeight();
    canvas.TextOut(Clamp32(FSymbolLeft + PositionDown),
                   Clamp32(std::max(DownLimit, DownLimit + FSymbolSpaceDown - CmtDownHeight)), FCommentDown);
  }
  FSymbolDisped = true;
}

// Each row draws one rectangle per run of dark modules: with FPxmag 2, a row dark, dark, light,
// dark gives x ranges 0 to 4 and 6 to 8; a run still open at the row end closes at dim.
void TQRCode::PaintDarkModules(std::int64_t SX, std::int64_t SY, std::int32_t dim) {
  graphics::TCanvas& canvas = Canvas();
  for (std::int32_t y = 0; y < dim; ++y) {
    const std::int32_t ly = y * FPxmag;
    const std::int32_t ry = ly + FPxmag;
    bool inBlack = false;
    std::int32_t lx = 0;
    for (std::int32_t x = 0; x < dim; ++x) {
      if (isBlack(y, x)) {
        if (!inBlack) {
          lx = x * FPxmag;
          inBlack = true;
        }
      } else if (inBlack) {
        canvas.FillRect(Clamp32(SX + lx), Clamp32(SY + ly), Clamp32(SX + x * FPxmag), Clamp32(SY + ry));
        inBlack = false;
      }
    }
    if (inBlack) canvas.FillRect(Clamp32(SX + lx), Clamp32(SY + ly), Clamp32(SX + dim * FPxmag), Clamp32(SY + ry));
  }
}

void TQRCode::Clear() {
  FSymbolDisped = false;
  FreeImage();
}

void TQRCode::RepaintSymbol() { PaintSymbolCode(); }

void TQRCode::ChangeCode() {
  // The change notifications fire only while the symbol is enabled; the paint notifications fire
  // regardless.
  if (FOnChangeCode && FSymbolEnabled) FOnChangeCode(this, FWatch);
}

void TQRCode::PaintSymbol() {
  if (FOnPaintSymbol) FOnPaintSymbol(this, FWatch);
}

void TQRCode::PaintedSymbol() {
  if (FOnPaintedSymbol) FOnPaintedSymbol(this, FWatch);
}

void TQRCode::ChangedCode() {
  if (FOnChangedCode && FSymbolEnabled) FOnChangedCode(this, FWatch);
}

std::int32_t TQRCode::GetVersion() const {
  // The smallest version whose capacity in mode m reaches FLen; with no fixed mode the
  // alphanumeric column is used, and QR_VER_MAX is returned when none is large enough.
  const std::int32_t m = FEmodeR == -1 ? QR_EM_ALNUM : FEmodeR;
  for (std::int32_t v = 1; v <= QR_VER_MAX; ++v)
    if (vertable[v].ecl[FEclevel].capacity[m] >= FLen) return v;
  return QR_VER_MAX;
}

std::int32_t TQRCode::GetCapacity() const {
  const std::int32_t m = FEmodeR == -1 ? QR_EM_ALNUM : FEmodeR;
  return vertable[FVersion].ecl[FEclevel].capacity[m] * FCount;
}

std::int32_t TQRCode::GetQuietZone() const { return QR_DIM_SEP * FPxmag; }

std::int32_t TQRCode::GetSymbolWidth() const { return (vertable[FVersion].dimension + 2 * QR_DIM_SEP) * FPxmag; }

std::int32_t TQRCode::GetSymbolHeight() const { return GetSymbolWidth(); }

std::int32_t TQRCode::GetSymbolWidthS() const {
  return Clamp32(std::int64_t{GetSymbolWidth()} + FSymbolSpaceLeft + FSymbolSpaceRight);
}

std::int32_t TQRCode::GetSymbolHeightS() const {
  return Clamp32(std::int64_t{GetSymbolHeight()} + FSymbolSpaceUp + FSymbolSpaceDown);
}

std::int32_t TQRCode::GetSymbolWidthA() const {
  // The grid is min(FCount, FColumn) cells wide and ceil(FCount / FColumn) rows high: 7 pieces in
  // 3 columns take 3 cells across and 3 rows.
  return Clamp32(std::int64_t{FCount < FColumn ? FCount : FColumn} * GetSymbolWidthS());
}

std::int32_t TQRCode::GetSymbolHeightA() const {
  return Clamp32(std::int64_t{FCount / FColumn + (FCount % FColumn != 0 ? 1 : 0)} * GetSymbolHeightS());
}

}  // namespace qrcode
