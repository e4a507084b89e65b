// Construction, destruction and the property writers of TQRCode: each checks its range, stores the
// value and, where the picture depends on it, repaints before returning.

#include <algorithm>

#include "platform/graphics/Font.h"
#include "qrcode/MQRCodeInternal.h"

namespace qrcode {

// vertable points into versiontable. The fields are set in two groups, with the first repaint
// (SetVersion(1)) between them.
TQRCode::TQRCode() : vertable(versiontable.data()) {
  FCode.clear();
  FMemory.clear();
  FLen = 0;
  FBinary = false;
  FBinaryOperation = false;
  FMode = qrSingle;

  FCount = 1;
  FColumn = 16;
  icount = 1;
  ZeroMemory(offsets, sizeof offsets);
  FParity = 0;
  FNumbering = nbrIfVoid;

  FCommentUp.clear();
  FCommentUpLoc = locLeft;
  FCommentDown.clear();
  FCommentDownLoc = locLeft;

  FSymbolLeft = FSymbolTop = 0;
  FSymbolSpaceUp = FSymbolSpaceDown = FSymbolSpaceLeft = FSymbolSpaceRight = 0;

  // Pxmag is still 0 and SymbolEnabled false here: this repaint only sizes the bitmap to 0 x 0.
  SetVersion(1);

  FEmode = -1;
  FEmodeR = -1;
  FEclevel = QR_ECL_L;
  FMasktype = -1;
  FMasktypeR = -1;
  FPxmag = 1;
  FReverse = false;

  FMatch = false;
  FTransparent = false;

  FComFont = std::make_unique<graphics::TFont>();

  FSymbolColor = 0x000000;
  FBackColor = 0xFFFFFF;

  FSymbolEnabled = true;
  FSymbolDebug = false;
  FSymbolDisped = false;
  FClearOption = false;

  FWatch = false;
}

TQRCode::~TQRCode() {
  FComFont.reset();
  FMemory = {};
}

// A new TQRCode with default settings, not a copy of this one.
std::unique_ptr<graphics::TGraphic> TQRCode::Create() const { return std::make_unique<TQRCode>(); }

// Only stored; no repaint.
void TQRCode::SetAutoVersion(bool Value) { FAutoVersion = Value; }

void TQRCode::SetCode(const std::string& Value) {
  // ChangeCode runs before the code is replaced and ChangedCode after the new symbol is painted,
  // so the two bracket the change.
  FreeImage();
  ChangeCode();
  FCode = Value;
  FLen = Code2Data();
  PaintSymbolCode();
  ChangedCode();
}

void TQRCode::SetBinaryOperation(bool Value) {
  // The flag is stored before Code2Data runs, so FLen is derived again from the same code with the
  // new setting.
  FBinaryOperation = Value;
  FLen = Code2Data();
  PaintSymbolCode();
}

void TQRCode::SetMode(TQRMode Value) {
  switch (Value) {
    case qrSingle:
      FCount = 1;
      break;
    case qrConnect:
      // A count of 1 becomes 2 for qrConnect; a count above QR_CNN_MAX is lowered to it.
      FCount = std::clamp(FCount, 2, QR_CNN_MAX);
      break;
    case qrPlus:
      FCount = std::clamp(FCount, 2, QR_PLS_MAX);
      break;
    default:
      // An unknown mode changes neither the mode nor the count, and nothing is repainted.
      return;
  }
  FMode = Value;
  PaintSymbolCode();
}

void TQRCode::SetCount(std::int32_t Value) {
  // Accepts 1 to QR_PLS_MAX in any mode; only SetMode applies the mode's own bound.
  if (Value < 1 || Value > QR_PLS_MAX) return;
  FCount = Value;
  PaintSymbolCode();
}

void TQRCode::SetColumn(std::int32_t Value) {
  if (Value < 1 || Value > QR_PLS_MAX) return;
  FColumn = Value;
  PaintSymbolCode();
}

void TQRCode::SetNumbering(TNumbering Value) {
  if (Value > nbrIfVoid) return;
  FNumbering = Value;
  // Numbering is repainted only when there is more than one symbol.
  if (FCount > 1) PaintSymbolCode();
}

void TQRCode::SetCommentUp(const std::u16string& Value) {
  FCommentUp = Value;
  PaintSymbolCode();
}

void TQRCode::SetCommentUpLoc(TLocation Value) {
  if (Value > locRight) return;
  FCommentUpLoc = Value;
  // With no upper comment there is nothing to move, so no repaint.
  if (!FCommentUp.empty()) PaintSymbolCode();
}

void TQRCode::SetCommentDown(const std::u16string& Value) {
  FCommentDown = Value;
  PaintSymbolCode();
}

void TQRCode::SetCommentDownLoc(TLocation Value) {
  if (Value > locRight) return;
  FCommentDownLoc = Value;
  if (!FCommentDown.empty()) PaintSymbolCode();
}

void TQRCode::SetSymbolLeft(std::int32_t Value) {
  FSymbolLeft = Value;
  PaintSymbolCode();
}

void TQRCode::SetSymbolTop(std::int32_t Value) {
  FSymbolTop = Value;
  PaintSymbolCode();
}

void TQRCode::SetSymbolSpaceUp(std::int32_t Value) {
  FSymbolSpaceUp = Value;
  PaintSymbolCode();
}

void TQRCode::SetSymbolSpaceDown(std::int32_t Value) {
  FSymbolSpaceDown = Value;
  PaintSymbolCode();
}

void TQRCode::SetSymbolSpaceLeft(std::int32_t Value) {
  FSymbolSpaceLeft = Value;
  PaintSymbolCode();
}

void TQRCode::SetSymbolSpaceRight(std::int32_t Value) {
  FSymbolSpaceRight = Value;
  PaintSymbolCode();
}

void TQRCode::SetVersion(std::int32_t Value) {
  // 0 takes GetVersion's value, 1 to QR_VER_MAX are stored as given, and any other value is
  // ignored.
  if (Value == 0)
    FVersion = GetVersion();
  else if (Value >= 1 && Value <= QR_VER_MAX)
    FVersion = Value;
  else
    return;
  PaintSymbolCode();
}

void TQRCode::SetEmode(std::int32_t Value) {
  if (Value < -1 || Value >= QR_EM_MAX) return;
  // FEmodeR is set to the requested value as well; -1, the constructor's default, is accepted.
  FEmode = Value;
  FEmodeR = Value;
  PaintSymbolCode();
}

void TQRCode::SetEclevel(std::int32_t Value) {
  if (Value < 0 || Value >= QR_ECL_MAX) return;
  FEclevel = Value;
  PaintSymbolCode();
}

void TQRCode::SetMasktype(std::int32_t Value) {
  if (Value < -1 || Value >= QR_MPT_MAX) return;
  FMasktype = Value;
  FMasktypeR = Value;
  PaintSymbolCode();
}

void TQRCode::SetPxmag(std::int32_t Value) {
  if (Value < 1 || Value > 10) return;
  FPxmag = Value;
  PaintSymbolCode();
}

void TQRCode::SetReverse(bool Value) {
  FReverse = Value;
  PaintSymbolCode();
}

void TQRCode::SetMatch(bool Value) {
  FMatch = Value;
  // Turning Match on turns Transparent off; SetTransparent leaves FMatch as it is.
  if (Value && FTransparent) FTransparent = false;
  PaintSymbolCode();
}

void TQRCode::SetComFont(const graphics::TFont* Value) {
  // A null font is ignored, and so is the component's own font, which Assign would copy onto
  // itself.
  if (Value == nullptr || Value == FComFont.get()) return;
  FComFont->Assign(*Value);
  PaintSymbolCode();
}

void TQRCode::SetTransparent(bool Value) { FTransparent = Value; }

void TQRCode::SetSymbolColor(graphics::TColor Value) {
  FSymbolColor = Value;
  PaintSymbolCode();
}

void TQRCode::SetBackColor(graphics::TColor Value) {
  FBackColor = Value;
  PaintSymbolCode();
}

void TQRCode::SetSymbolEnabled(bool Value) {
  if (Value == FSymbolEnabled) return;
  FSymbolEnabled = Value;
  // Turning the symbol off only stores the flag; the bitmap keeps what was last painted.
  if (Value) PaintSymbolCode();
}

void TQRCode::SetSymbolDebug(bool Value) { FSymbolDebug = Value; }

void TQRCode::SetClearOption(bool Value) {
  if (!Value) {
    FClearOption = false;
    return;
  }
  if (FClearOption) return;
  FClearOption = true;
  // Clear runs only when the option is newly turned on and no symbol is shown yet.
  if (!FSymbolDisped) Clear();
}

}  // namespace qrcode
