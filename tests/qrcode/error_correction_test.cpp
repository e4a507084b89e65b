// Reed-Solomon codewords and the interleaving of the blocks.

#include <gtest/gtest.h>

#include <memory>

#include "tests/qrcode/QRCodeTestPeer.h"

namespace {

class ErrorCorrectionTest : public ::testing::Test {
protected:
  std::unique_ptr<TQRCode> q = std::make_unique<TQRCode>();
  TQRCodeTestPeer peer{*q};
};

TEST_F(ErrorCorrectionTest, WorkedBlockOfVersion1M) {
  peer.Version() = 1;
  peer.Level() = QR_ECL_M;
  const std::vector<std::uint8_t> data = {0x10, 0x20, 0x0C, 0x56, 0x61, 0x80, 0xEC, 0x11,
                                          0xEC, 0x11, 0xEC, 0x11, 0xEC, 0x11, 0xEC, 0x11};
  const std::vector<std::uint8_t> ec = {0xA5, 0x24, 0xD4, 0xC1, 0xED, 0x36, 0xC7, 0x87, 0x2C, 0x55};
  peer.SetDataWords(data);
  peer.ComputeECWord();
  EXPECT_EQ(std::vector<std::uint8_t>(peer.ECWords(), peer.ECWords() + 10), ec);
  peer.MakeCodeWord();
  auto expected = data;
  expected.insert(expected.end(), ec.begin(), ec.end());
  EXPECT_EQ(peer.CodeWords(), expected);
}

TEST_F(ErrorCorrectionTest, ZeroDataGivesZeroCodewordsAtEveryLevel) {
  for (int v : {1, 5, 40})
    for (int l = 0; l < QR_ECL_MAX; ++l) {
      peer.Version() = v;
      peer.Level() = l;
      peer.SetDataWords(std::vector<std::uint8_t>(QR_DWD_MAX, 0));
      peer.ComputeECWord();
      const int ec = peer.Table(v).totalwords - peer.Table(v).ecl[l].datawords;
      for (int i = 0; i < ec; ++i) ASSERT_EQ(peer.ECWords()[i], 0) << v << "-" << l << " at " << i;
    }
}

// Data codeword i holds i and error-correction codeword i holds i too (mod 256): the interleaved
// sequence then shows which index went where.
TEST_F(ErrorCorrectionTest, InterleavingOfVersion5Q) {
  peer.Version() = 5;
  peer.Level() = QR_ECL_Q;
  std::vector<std::uint8_t> data(62);
  for (int i = 0; i < 62; ++i) data[i] = static_cast<std::uint8_t>(i);
  peer.SetDataWords(data);
  peer.ComputeECWord();
  std::vector<std::uint8_t> ec(peer.ECWords(), peer.ECWords() + 72);
  peer.MakeCodeWord();
  const auto cw = peer.CodeWords();
  ASSERT_EQ(cw.size(), 134u);
  const std::vector<std::uint8_t> head = {0, 15, 30, 46, 1, 16, 31, 47};
  EXPECT_EQ(std::vector<std::uint8_t>(cw.begin(), cw.begin() + 8), head);
  const std::vector<std::uint8_t> tail = {14, 29, 44, 60, 45, 61};
  EXPECT_EQ(std::vector<std::uint8_t>(cw.begin() + 56, cw.begin() + 62), tail);
  const int ecOrder[] = {0, 18, 36, 54, 1, 19, 37, 55};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(cw[62 + i], ec[ecOrder[i]]);
  const int ecLast[] = {17, 35, 53, 71};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(cw[130 + i], ec[ecLast[i]]);
}

TEST_F(ErrorCorrectionTest, Version40HFillsEveryCodeword) {
  peer.Version() = 40;
  peer.Level() = QR_ECL_H;
  std::vector<std::uint8_t> data(1276);
  for (int i = 0; i < 1276; ++i) data[i] = static_cast<std::uint8_t>(i * 7 + 3);
  peer.SetDataWords(data);
  peer.ComputeECWord();
  peer.MakeCodeWord();
  const auto cw = peer.CodeWords();
  ASSERT_EQ(cw.size(), 3706u);
  // The last data column holds only the 61 longer blocks: their 16th codewords, in block order.
  for (int b = 0; b < 61; ++b) EXPECT_EQ(cw[1276 - 61 + b], data[20 * 15 + b * 16 + 15]) << b;
  EXPECT_EQ(cw[1276], peer.ECWords()[0]);
  EXPECT_EQ(cw[3705], peer.ECWords()[2429]);
}

}  // namespace
