// The version table against the rules that reproduce the standard's tables, and its telling rows.

#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "tests/qrcode/QRCodeTestPeer.h"

using namespace qrcode;

namespace {

class VersionTableTest : public ::testing::Test {
protected:
  std::unique_ptr<TQRCode> q = std::make_unique<TQRCode>();
  TQRCodeTestPeer peer{*q};
};

// Counts the data bits of n characters in mode `mode`, leaving out the mode indicator and the
// count field. In numeric mode, 41 characters give 10 * 13 + 7 = 137 bits. With the 4-bit
// indicator and the 10-bit count of version 1, that makes 151 bits, which fits the 152 bits of
// 1-L's 19 data codewords. The remaining mode costs 13 bits per character.
int DataBits(int mode, int n) {
  switch (mode) {
    case QR_EM_NUMERIC: return 10 * (n / 3) + (n % 3 == 1 ? 4 : n % 3 == 2 ? 7 : 0);
    case QR_EM_ALNUM: return 11 * (n / 2) + 6 * (n % 2);
    case QR_EM_8BIT: return 8 * n;
    default: return 13 * n;
  }
}

// The check runs over every byte of the record, padding included, so index 0 must be
// zero-initialised as a whole, not only field by field.
TEST_F(VersionTableTest, RecordZeroIsEmpty) {
  const auto& t = peer.Table(0);
  const auto* bytes = reinterpret_cast<const unsigned char*>(&t);
  for (size_t i = 0; i < sizeof t; ++i) ASSERT_EQ(bytes[i], 0) << "byte " << i;
}

TEST_F(VersionTableTest, EveryVersionFollowsTheRules) {
  const std::set<int> ecPerBlock = {7, 10, 13, 15, 16, 17, 18, 20, 22, 24, 26, 28, 30};
  int maxData = 0, maxTotal = 0, maxEc = 0, maxK = 0, maxNumeric = 0, maxDim = 0, maxBlocks = 0;
  for (int v = 1; v <= QR_VER_MAX; ++v) {
    SCOPED_TRACE("version " + std::to_string(v));
    const auto& t = peer.Table(v);
    EXPECT_EQ(t.version, v);
    EXPECT_EQ(t.dimension, 17 + 4 * v);
    // Counts the modules left for codewords. (16v + 128)v + 64 covers what remains after finders,
    // separators, timing and format areas. Each of the a * a - 3 alignment patterns then takes 25
    // modules, less the 5 that the 2(a - 2) patterns on the timing lines share with them. Version
    // information takes 36 modules from version 7 on. For version 2: 384 - 25 = 359 modules, which
    // is 44 codewords and 7 remainder bits.
    int raw = (16 * v + 128) * v + 64;
    if (v >= 2) {
      const int a = v / 7 + 2;
      raw -= (25 * a - 10) * a - 55;
      if (v >= 7) raw -= 36;
    }
    EXPECT_EQ(t.totalwords, raw / 8);
    EXPECT_EQ(t.remainedbits, raw % 8);

    // The count field lengths change at versions 10 and 27. Each row gives the lengths in the
    // order numeric, alphanumeric, 8-bit, then the remaining mode.
    const int row = v <= 9 ? 0 : v <= 26 ? 1 : 2;
    const int nlens[3][4] = {{10, 9, 8, 8}, {12, 11, 16, 10}, {14, 13, 16, 12}};
    for (int m = 0; m < QR_EM_MAX; ++m) EXPECT_EQ(t.nlen[m], nlens[row][m]);

    EXPECT_EQ(t.aplnum, v == 1 ? 0 : v / 7 + 2);
    if (t.aplnum > 0) {
      EXPECT_EQ(t.aploc[0], 6);
      // The centres run from 6 to dimension - 7, evenly spaced by s. For version 7, s = (35 / 4) *
      // 2 = 16, which gives 6, 22, 38. Version 32 is spaced 26, where the formula would give 28.
      const int s = v == 32 ? 26 : ((4 * v + 2 * t.aplnum + 1) / (2 * t.aplnum - 2)) * 2;
      for (int i = 1; i < t.aplnum; ++i) EXPECT_EQ(t.aploc[i], t.dimension - 7 - (t.aplnum - 1 - i) * s);
    }
    // Slots past aplnum must stay zero up to QR_APL_MAX.
    for (int i = t.aplnum; i < QR_APL_MAX; ++i) EXPECT_EQ(t.aploc[i], 0);

    for (int l = 0; l < QR_ECL_MAX; ++l) {
      SCOPED_TRACE("level " + std::to_string(l));
      const auto& e = t.ecl[l];
      ASSERT_TRUE(e.nrsb == 1 || e.nrsb == 2);
      int total = 0, data = 0, blocks = 0;
      for (int k = 0; k < e.nrsb; ++k) {
        const auto& b = e.rsb[k];
        total += b.rsbnum * b.totalwords;
        data += b.rsbnum * b.datawords;
        blocks += b.rsbnum;
        EXPECT_TRUE(ecPerBlock.count(b.totalwords - b.datawords)) << b.totalwords - b.datawords;
        maxK = std::max(maxK, b.datawords);
      }
      // A second block kind has one more data codeword and one more codeword in all than the
      // first. With only one kind, the second record's fields must sum to zero.
      if (e.nrsb == 2) {
        EXPECT_EQ(e.rsb[1].datawords, e.rsb[0].datawords + 1);
        EXPECT_EQ(e.rsb[1].totalwords, e.rsb[0].totalwords + 1);
      } else {
        EXPECT_EQ(e.rsb[1].rsbnum + e.rsb[1].totalwords + e.rsb[1].datawords + e.rsb[1].ecnum, 0);
      }
      EXPECT_EQ(total, t.totalwords);
      EXPECT_EQ(data, e.datawords);
      for (int m = 0; m < QR_EM_MAX; ++m) {
        const int n = e.capacity[m];
        // The capacity must be the largest count whose whole segment fits: n characters fit and n
        // + 1 do not. For 1-L alphanumeric, 25 characters take 4 + 9 + 138 = 151 bits, within 152,
        // while 26 take 156.
        EXPECT_LE(4 + t.nlen[m] + DataBits(m, n), 8 * e.datawords) << "mode " << m;
        EXPECT_GT(4 + t.nlen[m] + DataBits(m, n + 1), 8 * e.datawords) << "mode " << m;
      }
      maxData = std::max(maxData, e.datawords);
      maxEc = std::max(maxEc, t.totalwords - e.datawords);
      maxNumeric = std::max(maxNumeric, e.capacity[QR_EM_NUMERIC]);
      maxBlocks = std::max(maxBlocks, blocks);
    }
    maxTotal = std::max(maxTotal, t.totalwords);
    maxDim = std::max(maxDim, t.dimension);
  }
  // Each maximum over the table must equal its buffer constant exactly, so every constant is as
  // large as the table needs and no larger.
  EXPECT_EQ(maxData, QR_DWD_MAX);
  EXPECT_EQ(maxTotal, QR_CWD_MAX);
  EXPECT_EQ(maxEc, QR_ECW_MAX);
  EXPECT_EQ(maxK, QR_RSD_MAX);
  EXPECT_EQ(maxNumeric, QR_SRC_MAX);
  EXPECT_EQ(maxDim, QR_DIM_MAX);
  EXPECT_EQ(maxBlocks, 81);
  for (int v : {27, 37, 38}) EXPECT_EQ(peer.Table(v).ecl[QR_ECL_L].rsb[1].datawords, 123) << v;
}

TEST_F(VersionTableTest, TellingRows) {
  struct Row {
    int v, dim, total, rem, aplnum;
    std::vector<int> aploc;
  };
  for (const Row& r : {Row{1, 21, 26, 0, 0, {}}, Row{2, 25, 44, 7, 2, {6, 18}}, Row{7, 45, 196, 0, 3, {6, 22, 38}},
                       Row{32, 145, 2465, 3, 6, {6, 34, 60, 86, 112, 138}},
                       Row{40, 177, 3706, 0, 7, {6, 30, 58, 86, 114, 142, 170}}}) {
    const auto& t = peer.Table(r.v);
    EXPECT_EQ(t.dimension, r.dim);
    EXPECT_EQ(t.totalwords, r.total);
    EXPECT_EQ(t.remainedbits, r.rem);
    ASSERT_EQ(t.aplnum, r.aplnum);
    for (int i = 0; i < r.aplnum; ++i) EXPECT_EQ(t.aploc[i], r.aploc[i]) << r.v;
  }
  for (auto [v, rem] : {std::pair{2, 7}, {14, 3}, {21, 4}, {28, 3}, {35, 0}}) EXPECT_EQ(peer.Table(v).remainedbits, rem);

  struct Level {
    int v, l, datawords;
    int cap[4];
    QR_RSBLOCK b0, b1;
  };
  // Each row holds version, level, data codewords, the capacities by mode, then the two block
  // kinds. A block kind is given as count, total codewords, data codewords and ecnum, the order
  // `same` compares. An empty second kind means the level has a single kind.
  const Level levels[] = {
      {1, 0, 19, {41, 25, 17, 10}, {1, 26, 19, 2}, {}},        {1, 1, 16, {34, 20, 14, 8}, {1, 26, 16, 4}, {}},
      {1, 2, 13, {27, 16, 11, 7}, {1, 26, 13, 6}, {}},         {1, 3, 9, {17, 10, 7, 4}, {1, 26, 9, 8}, {}},
      {2, 0, 34, {77, 47, 32, 20}, {1, 44, 34, 4}, {}},        {2, 1, 28, {63, 38, 26, 16}, {1, 44, 28, 8}, {}},
      {2, 2, 22, {48, 29, 20, 12}, {1, 44, 22, 11}, {}},       {2, 3, 16, {34, 20, 14, 8}, {1, 44, 16, 14}, {}},
      {7, 0, 156, {370, 224, 154, 95}, {2, 98, 78, 10}, {}},   {7, 1, 124, {293, 178, 122, 75}, {4, 49, 31, 9}, {}},
      {7, 2, 88, {207, 125, 86, 53}, {2, 32, 14, 9}, {4, 33, 15, 9}},
      {7, 3, 66, {154, 93, 64, 39}, {4, 39, 13, 13}, {1, 40, 14, 13}},
      {40, 0, 2956, {7089, 4296, 2953, 1817}, {19, 148, 118, 15}, {6, 149, 119, 15}},
      {40, 1, 2334, {5596, 3391, 2331, 1435}, {18, 75, 47, 14}, {31, 76, 48, 14}},
      {40, 2, 1666, {3993, 2420, 1663, 1024}, {34, 54, 24, 15}, {34, 55, 25, 15}},
      {40, 3, 1276, {3057, 1852, 1273, 784}, {20, 45, 15, 15}, {61, 46, 16, 15}},
  };
  const auto same = [](const QR_RSBLOCK& a, const QR_RSBLOCK& b) {
    return a.rsbnum == b.rsbnum && a.totalwords == b.totalwords && a.datawords == b.datawords && a.ecnum == b.ecnum;
  };
  for (const Level& x : levels) {
    SCOPED_TRACE(std::to_string(x.v) + "-" + "LMQH"[x.l]);
    const auto& e = peer.Table(x.v).ecl[x.l];
    EXPECT_EQ(e.datawords, x.datawords);
    for (int m = 0; m < 4; ++m) EXPECT_EQ(e.capacity[m], x.cap[m]);
    EXPECT_TRUE(same(e.rsb[0], x.b0));
    EXPECT_TRUE(same(e.rsb[1], x.b1));
    // The number of kinds is derived from whether the second kind has any blocks.
    EXPECT_EQ(e.nrsb, x.b1.rsbnum ? 2 : 1);
  }

  const int byteL[] = {17, 32, 53, 78, 106, 134, 154, 192, 230, 271};
  for (int v = 1; v <= 10; ++v) EXPECT_EQ(peer.Table(v).ecl[QR_ECL_L].capacity[QR_EM_8BIT], byteL[v - 1]);
  EXPECT_EQ(peer.Table(40).ecl[QR_ECL_L].capacity[QR_EM_8BIT], 2953);
}

// A block of c codewords, k of them data, corrects r = (c - k - p) / 2 codeword errors, where p
// codewords guard against misdecoding in the smallest symbols and are 0 everywhere else.
TEST_F(VersionTableTest, EveryBlockCorrectsHalfItsErrorCorrectionCodewords) {
  struct Protection {
    int version, level, p;
  };
  // Only the listed version and level pairs have a nonzero p. For 1-L: 26 - 19 = 7 = 2 * 2 + 3.
  const Protection protection[] = {{1, QR_ECL_L, 3}, {1, QR_ECL_M, 2}, {1, QR_ECL_Q, 1},
                                   {1, QR_ECL_H, 1}, {2, QR_ECL_L, 2}, {3, QR_ECL_L, 1}};
  for (int v = 1; v <= QR_VER_MAX; ++v)
    for (int l = 0; l < QR_ECL_MAX; ++l) {
      int p = 0;
      for (const Protection& x : protection)
        if (x.version == v && x.level == l) p = x.p;
      const auto& e = peer.Table(v).ecl[l];
      for (int k = 0; k < e.nrsb; ++k) {
        const auto& b = e.rsb[k];
        EXPECT_EQ(2 * b.ecnum + p, b.totalwords - b.datawords) << v << "-" << "LMQH"[l] << " kind " << k;
      }
    }
}

// One table for the program: every instance reads the same records, and a table a test changes
// for one instance (through its peer) reaches no other.
TEST(SharedVersionTable, EveryInstanceReadsTheOneTable) {
  TQRCode a, b;
  TQRCodeTestPeer pa(a), pb(b);
  for (int v : {0, 1, 40}) {
    // Both instances must hand out addresses inside the global versiontable, not copies of their
    // own.
    EXPECT_EQ(&pa.Table(v), &versiontable[v]) << v;
    EXPECT_EQ(&pb.Table(v), &versiontable[v]) << v;
  }
  // A change through MutableTable shows in pa's reads only. pb, the global table and a later
  // instance still see the standard 19.
  pa.MutableTable(1).ecl[QR_ECL_L].datawords = 99;
  EXPECT_EQ(pa.Table(1).ecl[QR_ECL_L].datawords, 99);
  EXPECT_EQ(pb.Table(1).ecl[QR_ECL_L].datawords, 19);
  EXPECT_EQ(versiontable[1].ecl[QR_ECL_L].datawords, 19);
  TQRCode c;
  EXPECT_EQ(TQRCodeTestPeer(c).Table(1).ecl[QR_ECL_L].datawords, 19);
}

// Zero-length calls must leave the bytes alone, which keeps their sum at 1 + 2 + 3 + 4 = 10.
// Copying 2 bytes then gives {9, 9, 3, 4}, and zeroing one byte at index 3 clears only that byte.
TEST(MemoryRoutines, ZeroLengthChangesNothing) {
  unsigned char a[4] = {1, 2, 3, 4};
  const unsigned char b[4] = {9, 9, 9, 9};
  CopyMemory(a, b, 0);
  ZeroMemory(a, 0);
  EXPECT_EQ(a[0] + a[1] + a[2] + a[3], 10);
  CopyMemory(a, b, 2);
  ZeroMemory(a + 3, 1);
  EXPECT_EQ(a[0], 9);
  EXPECT_EQ(a[2], 3);
  EXPECT_EQ(a[3], 0);
}

}  // namespace
