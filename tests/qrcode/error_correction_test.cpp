// Reed-Solomon codewords and the interleaving of the blocks.

#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "tests/qrcode/QRCodeTestPeer.h"

using namespace qrcode;

namespace {

// GF(256) with the field polynomial x^8 + x^4 + x^3 + x^2 + 1, multiplied bit by bit: independent
// of the encoder's log and antilog tables.
int GfMultiply(int a, int b) {
  int product = 0;
  for (; b != 0; b >>= 1) {
    if (b & 1) product ^= a;
    a <<= 1;
    if (a & 0x100) a ^= 0x11D;
  }
  return product;
}

// (x - a^0)(x - a^1)...(x - a^(n-1)) with a = 2: coefficients from x^n (always 1) down to x^0.
std::vector<int> Generator(int n) {
  std::vector<int> g = {1};
  int root = 1;
  for (int i = 0; i < n; ++i) {
    std::vector<int> next(g.size() + 1, 0);
    for (size_t k = 0; k < g.size(); ++k) {
      next[k] ^= g[k];                       // times x
      next[k + 1] ^= GfMultiply(g[k], root);  // minus root is plus root in GF(2^8)
    }
    g = next;
    root = GfMultiply(root, 2);
  }
  return g;
}

// The remainder of message(x) * x^n divided by g(x) by long division, highest power first.
std::vector<std::uint8_t> Remainder(const std::vector<std::uint8_t>& message, const std::vector<int>& g) {
  const size_t n = g.size() - 1;
  std::vector<int> r(message.begin(), message.end());
  r.resize(message.size() + n, 0);
  for (size_t i = 0; i < message.size(); ++i) {
    const int lead = r[i];
    if (lead == 0) continue;
    for (size_t j = 0; j <= n; ++j) r[i + j] ^= GfMultiply(g[j], lead);
  }
  return {r.end() - static_cast<std::ptrdiff_t>(n), r.end()};
}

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

// Every generator row the table holds, used through the block division on a one-block layout of k
// data and n error-correction codewords: the message 1 (k = 1) leaves g_n(x) - x^n itself, so each
// coefficient of the row shows; a random message as long as the register allows checks the division.
TEST_F(ErrorCorrectionTest, EveryGeneratorRowMatchesLongDivision) {
  std::vector<int> rows = {7, 10, 13, 15, 16, 17, 18};
  for (int n = 20; n <= QR_RSW_MAX; n += 2) rows.push_back(n);
  ASSERT_EQ(rows.size(), 32u);
  std::mt19937 random(7);
  std::uniform_int_distribution<int> byte(0, 255);
  for (int n : rows) {
    const std::vector<int> g = Generator(n);
    std::vector<std::uint8_t> random123(QR_RSD_MAX);
    for (auto& b : random123) b = static_cast<std::uint8_t>(byte(random));
    for (const std::vector<std::uint8_t>& message : {std::vector<std::uint8_t>{1}, random123}) {
      SCOPED_TRACE("degree " + std::to_string(n) + ", " + std::to_string(message.size()) + " data codewords");
      const int k = static_cast<int>(message.size());
      QR_ECLEVEL& level = peer.MutableTable(1).ecl[QR_ECL_L];
      level.datawords = k;
      level.nrsb = 1;
      level.rsb[0] = {1, k + n, k, 0};
      level.rsb[1] = {};
      peer.Version() = 1;
      peer.Level() = QR_ECL_L;
      peer.SetDataWords(message);
      peer.ComputeECWord();
      const std::vector<std::uint8_t> ec(peer.ECWords(), peer.ECWords() + n);
      EXPECT_EQ(ec, Remainder(message, g));
      if (k == 1) {
        for (int j = 0; j < n; ++j) EXPECT_EQ(ec[j], g[j + 1]) << "coefficient of x^" << n - 1 - j;
      }
    }
  }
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
