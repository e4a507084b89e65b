#pragma once
// The test peer: reaches the private steps and fields of TQRCode so that each step can be tested on
// its own, and builds a single symbol's matrix without drawing it.

#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "qrcode/MQRCodeInternal.h"

namespace qrcode {

class TQRCodeTestPeer {
public:
  explicit TQRCodeTestPeer(TQRCode& q) : q_(q) {}

  const QR_VERTABLE& Table(int version) const { return q_.vertable[version]; }
  // For block layouts the version table does not have (the error correction of any generator row):
  // the instance is pointed at a copy of the shared table that this peer owns, so no other instance
  // sees the change. The peer must outlive the instance's use of it.
  QR_VERTABLE& MutableTable(int version) {
    if (!ownTable_) {
      ownTable_ = std::make_unique<std::array<QR_VERTABLE, QR_VER_MAX + 1>>(versiontable);
      q_.vertable = ownTable_->data();
    }
    return (*ownTable_)[version];
  }

  // Fields the steps read.
  std::int32_t& Version() { return q_.FVersion; }
  std::int32_t& Level() { return q_.FEclevel; }
  std::int32_t& Emode() { return q_.FEmode; }
  std::int32_t& EmodeR() { return q_.FEmodeR; }
  std::int32_t& Masktype() { return q_.FMasktype; }
  std::int32_t& MasktypeR() { return q_.FMasktypeR; }
  TQRMode& Mode() { return q_.FMode; }
  std::int32_t& Count() { return q_.FCount; }
  std::int32_t& Column() { return q_.FColumn; }
  std::int32_t& Parity() { return q_.FParity; }
  std::int32_t& Len() { return q_.FLen; }
  std::int32_t& Icount() { return q_.icount; }
  std::int32_t& Offsets(int i) { return q_.offsets[i]; }
  std::string& CodeField() { return q_.FCode; }
  bool& BinaryOperationField() { return q_.FBinaryOperation; }
  const std::vector<std::uint8_t>& Memory() const { return q_.FMemory; }

  // Input step.
  std::int32_t Code2Data() { return q_.Code2Data(); }
  static std::int32_t CPos(char ch, const std::string& s, std::int32_t index) { return TQRCode::CPos(ch, s, index); }
  void CheckOffset() { q_.CheckOffset(); }
  void CheckOffset(const TLeadBytes& lead) { q_.CheckOffset(lead); }
  void CheckParity() { q_.CheckParity(); }
  // Puts raw data bytes in place, as the Code writer would without escapes.
  void SetData(std::string_view bytes) {
    q_.FCode.assign(bytes);
    q_.FBinaryOperation = false;
    q_.FLen = q_.Code2Data();
  }

  // Data encoding.
  void SetSource(std::string_view bytes) {
    q_.srclen = static_cast<std::int32_t>(bytes.size());
    std::memcpy(q_.source, bytes.data(), bytes.size());
  }
  std::string Source() const { return {reinterpret_cast<const char*>(q_.source), static_cast<size_t>(q_.srclen)}; }
  std::int32_t EncodeA() { return q_.qrEncodeDataWordA(); }
  std::int32_t EncodeM() { return q_.qrEncodeDataWordM(); }
  std::int32_t EncodedLength(int mode, int len) const { return q_.qrGetEncodedLength(mode, len); }
  std::int32_t RemainedDataBits() const { return q_.qrRemainedDataBits(); }
  // The segments the automatic encoder would write: (mode, length in bytes) of each.
  std::vector<std::pair<int, int>> Segments(std::string_view bytes) const {
    std::vector<std::pair<int, int>> out;
    auto p = reinterpret_cast<const std::uint8_t*>(bytes.data());
    auto left = static_cast<std::int32_t>(bytes.size());
    std::int32_t mode = -1;
    for (std::int32_t n; (n = q_.qrGetSourceRegion(p, left, mode)) > 0; p += n, left -= n) out.emplace_back(mode, n);
    return out;
  }
  std::vector<std::uint8_t> DataWords() const {
    return {q_.dataword, q_.dataword + q_.vertable[q_.FVersion].ecl[q_.FEclevel].datawords};
  }
  void SetDataWords(const std::vector<std::uint8_t>& words) { std::memcpy(q_.dataword, words.data(), words.size()); }

  // Error correction.
  void ComputeECWord() { q_.qrComputeECWord(); }
  void MakeCodeWord() { q_.qrMakeCodeWord(); }
  const std::uint8_t* ECWords() const { return q_.ecword; }
  std::vector<std::uint8_t> CodeWords() const {
    return {q_.codeword, q_.codeword + q_.vertable[q_.FVersion].totalwords};
  }
  void SetCodeWords(const std::vector<std::uint8_t>& words) { std::memcpy(q_.codeword, words.data(), words.size()); }

  // Matrix.
  void FillFunctionPattern() { q_.qrFillFunctionPattern(); }
  void FillCodeWord() { q_.qrFillCodeWord(); }
  void SetMaskPattern(int mask) { q_.qrSetMaskPattern(mask); }
  std::int32_t EvaluateMaskPattern() const { return q_.qrEvaluateMaskPattern(); }
  // The penalty of every mask as the automatic choice scores it, from the placed data bits.
  std::array<std::int32_t, QR_MPT_MAX> MaskChoicePenalties() const {
    std::array<std::int32_t, QR_MPT_MAX> penalties{};
    TQRPackedRows packed;
    qrPackMaskSource(q_.symbol, Dimension(), packed);
    for (int mask = 0; mask < QR_MPT_MAX; ++mask) penalties[mask] = qrScoreMask(packed, Dimension(), mask);
    return penalties;
  }
  void SelectMaskPattern() { q_.qrSelectMaskPattern(); }
  void FillFormatInfo() { q_.qrFillFormatInfo(); }
  std::uint8_t& Module(int row, int column) { return q_.symbol[row][column]; }
  bool Dark(int row, int column) const { return q_.isBlack(row, column); }
  int Dimension() const { return q_.vertable[q_.FVersion].dimension; }
  std::int32_t GetVersion() const { return q_.GetVersion(); }

  // Builds one symbol of the bytes at the given version and level, as the repaint does for a piece:
  // 0, or -1 when the data does not fit or the forced mode cannot write it.
  int Build(std::string_view bytes, int version, int level, int emode = -1, int mask = -1) {
    q_.FVersion = version;
    q_.FEclevel = level;
    q_.FEmode = emode;
    q_.FMasktype = mask;
    if (mask >= 0) q_.FMasktypeR = mask;
    SetSource(bytes);
    if ((emode == -1 ? q_.qrEncodeDataWordA() : q_.qrEncodeDataWordM()) == -1) return -1;
    q_.qrComputeECWord();
    q_.qrMakeCodeWord();
    q_.qrFillFunctionPattern();
    q_.qrFillCodeWord();
    q_.qrSelectMaskPattern();
    q_.qrFillFormatInfo();
    return 0;
  }

private:
  TQRCode& q_;
  std::unique_ptr<std::array<QR_VERTABLE, QR_VER_MAX + 1>> ownTable_;
};

}  // namespace qrcode
