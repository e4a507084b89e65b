// Input bytes and splitting: Code into data bytes (with the tilde escapes), the division of the data
// into one piece per symbol, its consistency check, the structured-append parity, and Offset[].

#include <string>

#include "platform/rtl/Ascii.h"
#include "platform/rtl/Exception.h"
#include "qrcode/MQRCodeInternal.h"

namespace qrcode {

namespace {

constexpr char Tilde = '~';

// C0 control bytes but TAB, LF and CR: an escape that produces one of them marks the data Binary.
bool InBinaryData(std::uint8_t b) { return b <= 0x1F && b != 0x09 && b != 0x0A && b != 0x0D; }

// Linux has no ANSI code page, so the system's lead-byte set is empty and no cut ever moves.
const TLeadBytes& SystemLeadBytes() {
  static const TLeadBytes none;
  return none;
}

// True when the byte at p is the second byte of a double-byte character: the run of lead bytes
// that ends just before it has odd length.
bool IsTrailByte(const std::uint8_t* data, std::int32_t p, const TLeadBytes& leadBytes) {
  if (data[p] == 0) return false;
  std::int32_t run = 0;
  for (std::int32_t k = p - 1; k >= 0 && leadBytes.Has(data[k]); --k) ++run;
  return run % 2 == 1;
}

[[noreturn]] void RaiseIllegal(const std::string& name, std::int32_t value) {
  throw rtl::Exception("Illegal " + name + " : " + std::to_string(value));
}

std::string BoundaryName(std::int32_t index) { return "Offset[" + std::to_string(index) + "]"; }

}  // namespace

std::int32_t TQRCode::CPos(char Ch, const std::string& Str, std::int32_t Index) {
  const auto length = static_cast<std::int32_t>(Str.size());
  if (Index < 1 || Index > length) return 0;
  for (std::int32_t i = Index; i <= length; ++i)
    if (Str[static_cast<size_t>(i - 1)] == Ch) return i;
  return 0;
}

std::int32_t TQRCode::Code2Data() {
  const auto n = static_cast<std::int32_t>(FCode.size());
  FBinary = false;
  FMemory.assign(static_cast<size_t>(n) + 4, 0);
  if (n == 0) return 0;
  const auto raw = [&] {
    CopyMemory(FMemory.data(), FCode.data(), static_cast<std::uint32_t>(n));
    return n;
  };
  if (!FBinaryOperation) return raw();

  // The output never outgrows the text, so it is written straight into the buffer.
  std::int32_t out = 0;
  bool binary = false;
  bool ok = true;
  std::int32_t pos = 1;  // 1-based, as CPos counts
  while (pos <= n) {
    const std::int32_t open = CPos(Tilde, FCode, pos);
    if (open == 0) {
      for (std::int32_t i = pos; i <= n; ++i) FMemory[out++] = static_cast<std::uint8_t>(FCode[i - 1]);
      break;
    }
    const std::int32_t close = CPos(Tilde, FCode, open + 1);
    if (close == 0 || (close - open - 1) % 2 != 0) {
      ok = false;
      break;
    }
    for (std::int32_t i = pos; i < open; ++i) FMemory[out++] = static_cast<std::uint8_t>(FCode[i - 1]);
    if (close == open + 1) {
      FMemory[out++] = static_cast<std::uint8_t>(Tilde);
    } else {
      for (std::int32_t i = open + 1; i < close; i += 2) {
        const int high = rtl::HexDigit(FCode[i - 1]);
        const int low = rtl::HexDigit(FCode[i]);
        if (high < 0 || low < 0) {
          ok = false;
          break;
        }
        const auto b = static_cast<std::uint8_t>(high * 16 + low);
        if (InBinaryData(b)) binary = true;
        FMemory[out++] = b;
      }
      if (!ok) break;
    }
    pos = close + 1;
  }

  if (!ok) {
    FBinaryOperation = false;
    FBinary = false;
    FMemory.assign(static_cast<size_t>(n) + 4, 0);
    return raw();
  }
  FBinary = binary;
  FMemory.resize(static_cast<size_t>(out) + 4);
  ZeroMemory(FMemory.data() + out, 4);
  return out;
}

void TQRCode::CheckOffset() { CheckOffset(SystemLeadBytes()); }

void TQRCode::CheckOffset(const TLeadBytes& leadBytes) {
  if (FCount > FLen) FCount = FLen;
  if (FCount < 1) FCount = 1;
  if (FCount > QR_PLS_MAX) FCount = QR_PLS_MAX;

  std::int32_t q = FLen / FCount;
  if (FCount * q < FLen && (q + 1) * (FCount - 1) < FLen) ++q;

  offsets[0] = 0;
  std::int32_t i = 1;
  std::int32_t cut = q;
  while (i < FCount && cut < FLen) {
    if (IsTrailByte(FMemory.data(), cut, leadBytes) && InKanji2Data(FMemory[cut])) {
      if (offsets[i - 1] < cut - 1)
        --cut;  // the character goes whole into the next piece
      else if (cut + 1 >= FLen)
        break;
      else
        ++cut;  // the character goes whole into this piece
    }
    offsets[i] = cut;
    ++i;
    cut += q;
  }
  offsets[i] = FLen;
  FCount = i;

  if (FCount == 1)
    FMode = qrSingle;
  else if (FCount > QR_CNN_MAX)
    FMode = qrPlus;
  else if (FMode == qrSingle)
    FMode = qrConnect;
}

void TQRCode::CheckParity() {
  if (FLen < 0) RaiseIllegal("Len", FLen);
  if (FCount < 1 || FCount > QR_PLS_MAX) RaiseIllegal("Count", FCount);
  if (FMode != qrSingle && FMode != qrConnect && FMode != qrPlus) RaiseIllegal("Mode", FMode);
  if (FColumn < 1 || FColumn > QR_PLS_MAX) RaiseIllegal("Column", FColumn);
  if (FLen == 0) {
    if (FCount != 1) RaiseIllegal("Count", FCount);
    if (FMode != qrSingle) RaiseIllegal("Mode", FMode);
    if (offsets[0] != 0) RaiseIllegal(BoundaryName(0), offsets[0]);
    if (offsets[1] != 0) RaiseIllegal(BoundaryName(1), offsets[1]);
  } else {
    if (FCount > FLen) RaiseIllegal("Count", FCount);
    if (FMode == qrSingle && FCount != 1) RaiseIllegal("Count", FCount);
    if (FMode == qrConnect && (FCount < 2 || FCount > QR_CNN_MAX)) RaiseIllegal("Count", FCount);
    if (FMode == qrPlus && (FCount < 2 || FCount > QR_PLS_MAX)) RaiseIllegal("Count", FCount);
    if (offsets[0] != 0) RaiseIllegal(BoundaryName(0), offsets[0]);
    if (offsets[FCount] != FLen) RaiseIllegal(BoundaryName(FCount), offsets[FCount]);
    for (std::int32_t k = 1; k <= FCount; ++k)
      if (offsets[k] <= offsets[k - 1]) RaiseIllegal(BoundaryName(k), offsets[k]);
  }

  // The parity of structured append covers the whole data, all pieces together.
  if (FMode == qrConnect && FLen / FCount <= QR_SRC_MAX) {
    std::uint8_t parity = 0;
    for (std::int32_t k = 0; k < FLen; ++k) parity ^= FMemory[k];
    FParity = parity;
  }
}

std::int32_t TQRCode::GetOffset(std::int32_t Index) const {
  if (Index < 0 || Index > FCount)
    throw rtl::ERangeError(std::to_string(Index) + " is not within the valid range of 0.." +
                           std::to_string(FCount));
  return offsets[Index];
}

}  // namespace qrcode
