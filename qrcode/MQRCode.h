#pragma once
// TQRCode: a bitmap whose picture is the QR Code symbol (ISO/IEC 18004 Model 2, versions 1 to 40,
// levels L to H), or a grid of symbols, of its byte string `Code`. Every property writer that changes
// the picture rebuilds it before returning. The object owns its comment font and data buffer; its
// working buffers are plain members sized for version 40, and the version table is one constant
// shared by every instance. One thread at a time. What only the encoder itself uses is declared in
// qrcode/MQRCodeInternal.h.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Bitmap.h"

namespace graphics {
class TFont;
}

namespace qrcode {

// Modes: index of mode-indexed arrays and value of Emode.
constexpr int QR_EM_NUMERIC = 0;
constexpr int QR_EM_ALNUM = 1;
constexpr int QR_EM_8BIT = 2;
constexpr int QR_EM_KANJI = 3;
constexpr int QR_EM_MAX = 4;

// Error-correction levels: index of level-indexed arrays and value of Eclevel.
constexpr int QR_ECL_L = 0;
constexpr int QR_ECL_M = 1;
constexpr int QR_ECL_Q = 2;
constexpr int QR_ECL_H = 3;
constexpr int QR_ECL_MAX = 4;

// Bits of one module byte of the matrix.
constexpr std::uint8_t QR_MM_DATA = 1;   // the data bit placed here is 1 (before masking)
constexpr std::uint8_t QR_MM_BLACK = 2;  // the module is dark
constexpr std::uint8_t QR_MM_FUNC = 4;   // function pattern or reserved area

constexpr int QR_DIM_SEP = 4;     // light modules of quiet zone on each side
constexpr int QR_DIM_FINDER = 7;  // side of a finder pattern
constexpr int QR_DIM_ALIGN = 5;   // side of an alignment pattern
constexpr int QR_DIM_TIMING = 6;  // row and column of the timing patterns

constexpr int QR_SRC_MAX = 7089;  // numeric capacity of 40-L: most data bytes of one symbol
constexpr int QR_DIM_MAX = 177;   // modules per side of version 40
constexpr int QR_VER_MAX = 40;
constexpr int QR_DWD_MAX = 2956;  // data codewords of 40-L
constexpr int QR_ECW_MAX = 2430;  // error-correction codewords of 40-H
constexpr int QR_CWD_MAX = 3706;  // codewords of version 40
constexpr int QR_RSD_MAX = 123;   // most data codewords of one block
constexpr int QR_RSW_MAX = 68;    // highest generator degree held in the generator table
constexpr int QR_RSB_MAX = 2;     // most block kinds of one level
constexpr int QR_MPT_MAX = 8;     // mask patterns
constexpr int QR_APL_MAX = 7;     // most alignment coordinates of one version
constexpr int QR_FIN_MAX = 15;    // bits of the format information
constexpr int QR_VIN_MAX = 18;    // bits of the version information
constexpr int QR_CNN_MAX = 16;    // most symbols of a structured append
constexpr int QR_PLS_MAX = 1024;  // most symbols of a split

enum TLocation : std::uint8_t { locLeft, locCenter, locRight };
enum TQRMode : std::uint8_t { qrSingle, qrConnect, qrPlus };
enum TNumbering : std::uint8_t { nbrNone, nbrHead, nbrTail, nbrIfVoid };

class TQRCode;
// Sender is the component that fires the event; Watch is always false.
using TNotifyWatchEvent = std::function<void(TQRCode* Sender, bool Watch)>;

// One kind of Reed-Solomon block of a level: rsbnum blocks of (c, k, r).
struct QR_RSBLOCK {
  std::int32_t rsbnum;
  std::int32_t totalwords;
  std::int32_t datawords;
  std::int32_t ecnum;
};

struct QR_ECLEVEL {
  std::int32_t datawords;
  std::int32_t capacity[QR_EM_MAX];  // characters of each mode one symbol holds
  std::int32_t nrsb;
  QR_RSBLOCK rsb[QR_RSB_MAX];  // the shorter blocks first; rsb[1] all zero with one kind
};

struct QR_VERTABLE {
  std::int32_t version;
  std::int32_t dimension;
  std::int32_t totalwords;
  std::int32_t remainedbits;
  std::int32_t nlen[QR_EM_MAX];  // bits of the character count indicator
  QR_ECLEVEL ecl[QR_ECL_MAX];
  std::int32_t aplnum;
  std::int32_t aploc[QR_APL_MAX];
};

struct TLeadBytes;  // the lead bytes of a double-byte code page (MQRCodeInternal.h)

class TQRCode : public graphics::TBitmap {
  friend class TQRCodeTestPeer;

public:
  TQRCode();
  ~TQRCode() override;
  TQRCode(const TQRCode&) = delete;
  TQRCode& operator=(const TQRCode&) = delete;

  // A new, default-initialised TQRCode (a picture copying this object calls it).
  std::unique_ptr<graphics::TGraphic> Create() const override;

protected:
  // The whole repaint.
  virtual void PaintSymbolCode();

public:
  virtual void Clear();
  virtual void RepaintSymbol();

  // Offset[Index], 0 <= Index <= Count: start of piece Index + 1; Offset[Count] = Len.
  // Raises rtl::ERangeError outside that range.
  std::int32_t GetOffset(std::int32_t Index) const;

  // Properties, in declared order.
  bool AutoVersion() const { return FAutoVersion; }
  void SetAutoVersion(bool Value);
  const std::string& Code() const { return FCode; }
  void SetCode(const std::string& Value);
  std::int32_t Len() const { return FLen; }
  bool Binary() const { return FBinary; }
  bool BinaryOperation() const { return FBinaryOperation; }
  void SetBinaryOperation(bool Value);
  TQRMode Mode() const { return FMode; }
  void SetMode(TQRMode Value);
  std::int32_t Count() const { return FCount; }
  void SetCount(std::int32_t Value);
  std::int32_t Column() const { return FColumn; }
  void SetColumn(std::int32_t Value);
  std::int32_t Parity() const { return FParity; }
  TNumbering Numbering() const { return FNumbering; }
  void SetNumbering(TNumbering Value);
  const std::u16string& CommentUp() const { return FCommentUp; }
  void SetCommentUp(const std::u16string& Value);
  TLocation CommentUpLoc() const { return FCommentUpLoc; }
  void SetCommentUpLoc(TLocation Value);
  const std::u16string& CommentDown() const { return FCommentDown; }
  void SetCommentDown(const std::u16string& Value);
  TLocation CommentDownLoc() const { return FCommentDownLoc; }
  void SetCommentDownLoc(TLocation Value);
  std::int32_t SymbolWidth() const { return GetSymbolWidth(); }
  std::int32_t SymbolWidthS() const { return GetSymbolWidthS(); }
  std::int32_t SymbolWidthA() const { return GetSymbolWidthA(); }
  std::int32_t SymbolHeight() const { return GetSymbolHeight(); }
  std::int32_t SymbolHeightS() const { return GetSymbolHeightS(); }
  std::int32_t SymbolHeightA() const { return GetSymbolHeightA(); }
  std::int32_t QuietZone() const { return GetQuietZone(); }
  std::int32_t SymbolLeft() const { return FSymbolLeft; }
  void SetSymbolLeft(std::int32_t Value);
  std::int32_t SymbolTop() const { return FSymbolTop; }
  void SetSymbolTop(std::int32_t Value);
  std::int32_t SymbolSpaceUp() const { return FSymbolSpaceUp; }
  void SetSymbolSpaceUp(std::int32_t Value);
  std::int32_t SymbolSpaceDown() const { return FSymbolSpaceDown; }
  void SetSymbolSpaceDown(std::int32_t Value);
  std::int32_t SymbolSpaceLeft() const { return FSymbolSpaceLeft; }
  void SetSymbolSpaceLeft(std::int32_t Value);
  std::int32_t SymbolSpaceRight() const { return FSymbolSpaceRight; }
  void SetSymbolSpaceRight(std::int32_t Value);
  std::int32_t Version() const { return FVersion; }
  void SetVersion(std::int32_t Value);
  std::int32_t Emode() const { return FEmode; }
  void SetEmode(std::int32_t Value);
  std::int32_t Eclevel() const { return FEclevel; }
  void SetEclevel(std::int32_t Value);
  std::int32_t Masktype() const { return FMasktype; }
  void SetMasktype(std::int32_t Value);
  std::int32_t MasktypeR() const { return FMasktypeR; }
  std::int32_t Capacity() const { return GetCapacity(); }
  std::int32_t Pxmag() const { return FPxmag; }
  void SetPxmag(std::int32_t Value);
  bool Reverse() const { return FReverse; }
  void SetReverse(bool Value);
  bool Match() const { return FMatch; }
  void SetMatch(bool Value);
  graphics::TFont* ComFont() const { return FComFont.get(); }
  void SetComFont(const graphics::TFont* Value);
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool Value);
  graphics::TColor SymbolColor() const { return FSymbolColor; }
  void SetSymbolColor(graphics::TColor Value);
  graphics::TColor BackColor() const { return FBackColor; }
  void SetBackColor(graphics::TColor Value);
  bool SymbolEnabled() const { return FSymbolEnabled; }
  void SetSymbolEnabled(bool Value);
  bool SymbolDebug() const { return FSymbolDebug; }
  void SetSymbolDebug(bool Value);
  bool SymbolDisped() const { return FSymbolDisped; }
  bool ClearOption() const { return FClearOption; }
  void SetClearOption(bool Value);
  const TNotifyWatchEvent& OnChangeCode() const { return FOnChangeCode; }
  void SetOnChangeCode(TNotifyWatchEvent Value) { FOnChangeCode = std::move(Value); }
  const TNotifyWatchEvent& OnPaintSymbol() const { return FOnPaintSymbol; }
  void SetOnPaintSymbol(TNotifyWatchEvent Value) { FOnPaintSymbol = std::move(Value); }
  const TNotifyWatchEvent& OnPaintedSymbol() const { return FOnPaintedSymbol; }
  void SetOnPaintedSymbol(TNotifyWatchEvent Value) { FOnPaintedSymbol = std::move(Value); }
  const TNotifyWatchEvent& OnChangedCode() const { return FOnChangedCode; }
  void SetOnChangedCode(TNotifyWatchEvent Value) { FOnChangedCode = std::move(Value); }

protected:
  // Notification methods: each fires its event when a handler is set.
  virtual void ChangeCode();
  virtual void PaintSymbol();
  virtual void PaintedSymbol();
  virtual void ChangedCode();

private:
  // Input bytes and splitting.
  std::int32_t Code2Data();
  static std::int32_t CPos(char Ch, const std::string& Str, std::int32_t Index);
  void CheckOffset();
  void CheckOffset(const TLeadBytes& leadBytes);
  void CheckParity();

  // Data encoding.
  std::int8_t CharClassOf(const std::uint8_t* src, std::int32_t len) const;
  void qrInitDataWord();
  void qrAddDataBits(std::int32_t n, std::uint32_t w);
  std::int32_t qrRemainedDataBits() const;
  std::int32_t qrGetEncodedLength(std::int32_t mode, std::int32_t len) const;
  std::int32_t qrGetSourceRegion(const std::uint8_t* src, std::int32_t len, std::int32_t& mode) const;
  void qrAddSegmentData(std::int32_t mode, const std::uint8_t* p, std::int32_t n);
  std::int32_t qrEncodeDataWordA();
  std::int32_t qrEncodeDataWordM();
  void qrAddTerminator();

  // Error correction and interleaving.
  void qrComputeECWord();
  void qrMakeCodeWord();

  // Symbol matrix.
  void qrFillFunctionPattern();
  void qrInitPosition();
  void qrNextPosition();
  void qrFillCodeWord();
  void qrSetMaskPattern(std::int32_t mask);
  std::int32_t qrEvaluateMaskPattern();
  void qrSelectMaskPattern();
  void qrFillFormatInfo();
  bool isData(std::int32_t i, std::int32_t j) const { return symbol[i][j] & QR_MM_DATA; }
  bool isBlack(std::int32_t i, std::int32_t j) const { return symbol[i][j] & QR_MM_BLACK; }
  bool isFunc(std::int32_t i, std::int32_t j) const { return symbol[i][j] & QR_MM_FUNC; }

  // Repaint and drawing.
  void PaintSymbolCodeB();
  bool qrAllPiecesFit();
  void PaintDarkModules(std::int64_t SX, std::int64_t SY, std::int32_t dim);
  std::int32_t GetVersion() const;
  std::int32_t GetCapacity() const;
  std::int32_t GetQuietZone() const;
  std::int32_t GetSymbolWidth() const;
  std::int32_t GetSymbolWidthS() const;
  std::int32_t GetSymbolWidthA() const;
  std::int32_t GetSymbolHeight() const;
  std::int32_t GetSymbolHeightS() const;
  std::int32_t GetSymbolHeightA() const;

  bool FAutoVersion = false;
  std::string FCode;
  std::vector<std::uint8_t> FMemory;  // FLen data bytes and four zero bytes
  std::int32_t FLen = 0;
  bool FBinary = false;
  bool FBinaryOperation = false;
  TQRMode FMode = qrSingle;
  std::int32_t FCount = 0;
  std::int32_t FColumn = 0;
  std::int32_t FParity = 0;
  TNumbering FNumbering = nbrNone;
  std::u16string FCommentUp;
  TLocation FCommentUpLoc = locLeft;
  std::u16string FCommentDown;
  TLocation FCommentDownLoc = locLeft;
  std::int32_t FSymbolLeft = 0;
  std::int32_t FSymbolTop = 0;
  std::int32_t FSymbolSpaceUp = 0;
  std::int32_t FSymbolSpaceDown = 0;
  std::int32_t FSymbolSpaceLeft = 0;
  std::int32_t FSymbolSpaceRight = 0;
  std::int32_t FVersion = 0;
  std::int32_t FEmode = 0;
  std::int32_t FEmodeR = 0;
  std::int32_t FEclevel = 0;
  std::int32_t FMasktype = 0;
  std::int32_t FMasktypeR = 0;
  std::int32_t FPxmag = 0;
  bool FReverse = false;
  bool FMatch = false;
  std::unique_ptr<graphics::TFont> FComFont;
  bool FTransparent = false;
  graphics::TColor FSymbolColor = 0;
  graphics::TColor FBackColor = 0;
  bool FSymbolEnabled = false;
  bool FSymbolDebug = false;
  bool FSymbolDisped = false;
  bool FClearOption = false;
  bool FWatch = false;
  TNotifyWatchEvent FOnChangeCode;
  TNotifyWatchEvent FOnPaintSymbol;
  TNotifyWatchEvent FOnPaintedSymbol;
  TNotifyWatchEvent FOnChangedCode;
  // The shared version table, indexed by version 0 to QR_VER_MAX; a pointer, so that a test can give
  // one instance block layouts of its own.
  const QR_VERTABLE* vertable;
  std::uint8_t source[QR_SRC_MAX] = {};
  std::uint8_t dataword[QR_DWD_MAX] = {};
  std::uint8_t ecword[QR_ECW_MAX] = {};
  std::uint8_t codeword[QR_CWD_MAX] = {};
  std::uint8_t rswork[QR_RSD_MAX] = {};
  std::uint8_t symbol[QR_DIM_MAX][QR_DIM_MAX] = {};
  std::int32_t offsets[QR_PLS_MAX + 1] = {};
  std::int32_t srclen = 0;
  std::int32_t dwpos = 0;
  std::int32_t dwbit = 0;
  std::int32_t xpos = 0;
  std::int32_t ypos = 0;
  std::int32_t xdir = 0;
  std::int32_t ydir = 0;
  std::int32_t icount = 0;
};

}  // namespace qrcode
