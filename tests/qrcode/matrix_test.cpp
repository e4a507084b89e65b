// The module matrix: function patterns, placement order, masks, the penalty and the mask choice,
// format and version information.

#include <gtest/gtest.h>

#include <memory>

#include "tests/qrcode/QRCodeTestPeer.h"

using namespace qrcode;

namespace {

const std::vector<std::uint8_t> kVersion1M = {0x10, 0x20, 0x0C, 0x56, 0x61, 0x80, 0xEC, 0x11, 0xEC,
                                              0x11, 0xEC, 0x11, 0xEC, 0x11, 0xEC, 0x11, 0xA5, 0x24,
                                              0xD4, 0xC1, 0xED, 0x36, 0xC7, 0x87, 0x2C, 0x55};

class MatrixTest : public ::testing::Test {
protected:
  std::unique_ptr<TQRCode> q = std::make_unique<TQRCode>();
  TQRCodeTestPeer peer{*q};

  void Place(int version, int level, const std::vector<std::uint8_t>& codewords) {
    peer.Version() = version;
    peer.Level() = level;
    peer.SetCodeWords(codewords);
    peer.FillFunctionPattern();
    peer.FillCodeWord();
  }

  // The format word read back from copy 0 of the finished matrix.
  int FormatWord() {
    const int dim = peer.Dimension();
    const int rows[15] = {0, 1, 2, 3, 4, 5, 7, 8, -7, -6, -5, -4, -3, -2, -1};
    int word = 0;
    for (int j = 0; j < 15; ++j) {
      const int r = (rows[j] + dim) % dim;
      if (peer.Dark(r, 8)) word |= 1 << j;
      // copy 1 must agree
      const int cols[15] = {-1, -2, -3, -4, -5, -6, -7, -8, 7, 5, 4, 3, 2, 1, 0};
      EXPECT_EQ(peer.Dark(8, (cols[j] + dim) % dim), peer.Dark(r, 8)) << "bit " << j;
    }
    return word;
  }
};

TEST_F(MatrixTest, FreeModulesHoldEveryCodewordAndTheRemainder) {
  for (int v = 1; v <= QR_VER_MAX; ++v) {
    peer.Version() = v;
    peer.FillFunctionPattern();
    int free = 0;
    for (int i = 0; i < peer.Dimension(); ++i)
      for (int j = 0; j < peer.Dimension(); ++j) free += (peer.Module(i, j) & QR_MM_FUNC) ? 0 : 1;
    EXPECT_EQ(free, 8 * peer.Table(v).totalwords + peer.Table(v).remainedbits) << v;
  }
}

TEST_F(MatrixTest, PlacementStartsBottomRightAndLeavesRemainderBitsClear) {
  Place(2, QR_ECL_L, std::vector<std::uint8_t>(44, 0xFF));
  const int dim = 25;
  EXPECT_TRUE(peer.Module(dim - 1, dim - 1) & QR_MM_DATA);
  int data = 0, clear = 0;
  for (int i = 0; i < dim; ++i)
    for (int j = 0; j < dim; ++j)
      if (!(peer.Module(i, j) & QR_MM_FUNC)) (peer.Module(i, j) & QR_MM_DATA ? data : clear)++;
  EXPECT_EQ(data, 44 * 8);
  EXPECT_EQ(clear, 7);

  // First codeword 0b10100000: bits go to (24,24), (24,23), (23,24), (23,23), ...
  Place(1, QR_ECL_L, std::vector<std::uint8_t>{0xA0});
  EXPECT_TRUE(peer.Module(20, 20) & QR_MM_DATA);
  EXPECT_FALSE(peer.Module(20, 19) & QR_MM_DATA);
  EXPECT_TRUE(peer.Module(19, 20) & QR_MM_DATA);
  EXPECT_FALSE(peer.Module(19, 19) & QR_MM_DATA);
}

TEST_F(MatrixTest, WorkedPenaltiesChooseMask7) {
  Place(1, QR_ECL_M, kVersion1M);
  const int expected[8] = {1153, 1220, 1160, 1138, 1174, 1243, 1153, 1133};
  for (int mask = 0; mask < 8; ++mask) {
    peer.SetMaskPattern(mask);
    EXPECT_EQ(peer.EvaluateMaskPattern(), expected[mask]) << "mask " << mask;
  }
  peer.SetMaskPattern(7);
  int dark = 0;
  for (int i = 0; i < 21; ++i)
    for (int j = 0; j < 21; ++j) dark += peer.Dark(i, j);
  EXPECT_EQ(dark, 211);

  peer.Masktype() = -1;
  peer.SelectMaskPattern();
  EXPECT_EQ(peer.MasktypeR(), 7);
  EXPECT_FALSE(peer.Dark(13, 8));  // the dark module is still light while masks are scored
  peer.FillFormatInfo();
  EXPECT_EQ(FormatWord(), 0x4AA0);
  EXPECT_TRUE(peer.Dark(13, 8));
}

TEST_F(MatrixTest, ForcedMaskIsAppliedWithoutScoring) {
  Place(1, QR_ECL_M, kVersion1M);
  peer.Masktype() = 3;
  peer.MasktypeR() = 3;
  peer.SelectMaskPattern();
  peer.FillFormatInfo();
  const int fmt = (FormatWord() ^ 0x5412) >> 10;
  EXPECT_EQ(fmt, (QR_ECL_M ^ 1) << 3 | 3);
  // Masks recolour from the data bit: mask 3 toggles where (i + j) mod 3 = 0.
  for (int i = 9; i < 21; ++i)
    for (int j = 9; j < 21; ++j)
      if (!(peer.Module(i, j) & QR_MM_FUNC)) {
        ASSERT_EQ(peer.Dark(i, j), (bool(peer.Module(i, j) & QR_MM_DATA)) != ((i + j) % 3 == 0)) << i << "," << j;
      }
}

// The working buffers lie apart: choosing the mask of a version-40 symbol, the largest packing,
// leaves the input bytes as they were.
TEST_F(MatrixTest, MaskChoiceLeavesTheInputBytes) {
  std::string data(2953, '\0');
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 131 + 7);
  ASSERT_EQ(peer.Build(data, 40, QR_ECL_L, QR_EM_8BIT), 0);
  EXPECT_EQ(peer.Source(), data);
}

TEST_F(MatrixTest, FormatWordsOfTheStandard) {
  struct Case {
    int level, mask, word;
  };
  for (const Case& c : {Case{QR_ECL_L, 0, 0x77C4}, {QR_ECL_M, 0, 0x5412}, {QR_ECL_Q, 0, 0x355F},
                        {QR_ECL_H, 0, 0x1689}, {QR_ECL_L, 7, 0x6976}, {QR_ECL_H, 7, 0x083B}}) {
    peer.Version() = 1;
    peer.Level() = c.level;
    peer.MasktypeR() = c.mask;
    peer.FillFunctionPattern();
    peer.FillFormatInfo();
    EXPECT_EQ(FormatWord(), c.word) << c.level << "/" << c.mask;
  }
}

TEST_F(MatrixTest, PenaltyOfAnAllLightMatrix) {
  peer.Version() = 1;
  for (int i = 0; i < 21; ++i)
    for (int j = 0; j < 21; ++j) peer.Module(i, j) = 0;
  // N1: 42 lines of 21 give 19 each; N2: 400 blocks of 3; N4: 0 % dark gives 10 x 10.
  EXPECT_EQ(peer.EvaluateMaskPattern(), 42 * 19 + 400 * 3 + 100);
}

TEST_F(MatrixTest, VersionInformationAndAlignmentOfVersion7) {
  peer.Version() = 7;
  peer.Level() = QR_ECL_L;
  peer.MasktypeR() = 0;
  peer.FillFunctionPattern();
  // (6,22) and (22,6) sit on the timing patterns, (22,22), (22,38), (38,22), (38,38) elsewhere;
  // the three pairs in finder patterns are skipped.
  for (auto [r, c] : {std::pair{6, 22}, {22, 6}, {22, 22}, {22, 38}, {38, 22}, {38, 38}}) {
    EXPECT_TRUE(peer.Dark(r, c)) << r << "," << c;
    EXPECT_FALSE(peer.Dark(r - 1, c)) << r << "," << c;
    EXPECT_TRUE(peer.Dark(r - 2, c - 2)) << r << "," << c;
  }
  peer.FillFormatInfo();
  int word0 = 0, word1 = 0;
  for (int j = 0; j < 18; ++j) {
    if (peer.Dark(34 + j % 3, j / 3)) word0 |= 1 << j;
    if (peer.Dark(j / 3, 34 + j % 3)) word1 |= 1 << j;
  }
  EXPECT_EQ(word0, 0x07C94);
  EXPECT_EQ(word1, 0x07C94);
  EXPECT_TRUE(peer.Dark(37, 8));  // the dark module at (dim - 8, 8)

  peer.Version() = 6;
  peer.FillFunctionPattern();
  EXPECT_FALSE(peer.Module(30, 0) & QR_MM_FUNC);  // no version area below 7
}

}  // namespace
