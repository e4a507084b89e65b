// The mask choice's scorer and the masks against plain versions written from the rules: on random
// matrices of every version, each mask applied, the colours, the penalty of the matrix as it stands
// and the penalty the automatic choice computes must all agree, and the choice must take the first
// lowest score.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "tests/qrcode/QRCodeTestPeer.h"

using namespace qrcode;

namespace {

// The colours of a dim x dim matrix, 1 = dark.
struct Grid {
  int dim;
  std::vector<std::uint8_t> dark;
  explicit Grid(int d) : dim(d), dark(static_cast<size_t>(d) * d) {}
  std::uint8_t& at(int row, int column) { return dark[static_cast<size_t>(row) * dim + column]; }
  bool operator()(int row, int column) const { return dark[static_cast<size_t>(row) * dim + column] != 0; }
};

bool PlainMaskToggles(int mask, int i, int j) {
  switch (mask) {
    case 0: return (i + j) % 2 == 0;
    case 1: return i % 2 == 0;
    case 2: return j % 3 == 0;
    case 3: return (i + j) % 3 == 0;
    case 4: return (i / 2 + j / 3) % 2 == 0;
    case 5: return (i * j) % 2 + (i * j) % 3 == 0;
    case 6: return ((i * j) % 2 + (i * j) % 3) % 2 == 0;
    default: return ((i * j) % 3 + (i + j) % 2) % 2 == 0;
  }
}

int PlainPenalty(const Grid& g) {
  const int dim = g.dim;
  int n1 = 0, n2 = 0, n3 = 0, dark = 0;
  for (int index = 0; index < dim; ++index)
    for (bool column : {false, true}) {
      // Module k of row `index`, or of column `index`.
      const auto c = [&](int k) { return column ? g(k, index) : g(index, k); };
      // N1: each maximal run of five or more modules of one colour.
      for (int start = 0; start < dim;) {
        int end = start;
        while (end < dim && c(end) == c(start)) ++end;
        if (end - start >= 5) n1 += 3 + (end - start - 5);
        start = end;
      }
      // N3: dark, light, dark, dark, dark, light, dark with a light module or the edge on each side.
      const bool pattern[7] = {true, false, true, true, true, false, true};
      for (int m = 0; m + 7 <= dim; ++m) {
        bool match = true;
        for (int k = 0; k < 7; ++k) match = match && c(m + k) == pattern[k];
        if (match && (m == 0 || !c(m - 1)) && (m + 7 == dim || !c(m + 7))) n3 += 40;
      }
    }
  for (int i = 0; i + 1 < dim; ++i)
    for (int j = 0; j + 1 < dim; ++j)
      if (g(i, j) == g(i, j + 1) && g(i, j) == g(i + 1, j) && g(i, j) == g(i + 1, j + 1)) n2 += 3;
  for (std::uint8_t b : g.dark) dark += b;
  const int k = std::abs(dark * 100 / (dim * dim) - 50);
  return n1 + n2 + n3 + 10 * (k / 5);
}

class MaskPenaltyTest : public ::testing::Test {
protected:
  std::unique_ptr<TQRCode> q = std::make_unique<TQRCode>();
  TQRCodeTestPeer peer{*q};
  std::mt19937 random{20240607};

  // Random module bytes: `func` of them function modules of random colour, the others with a random
  // data bit, dark with probability `density`. Six finder-like lines are then laid over rows and
  // columns, half of them against an edge, so that the N3 term and its edge rule are exercised.
  void Fill(int dim, double func, double density) {
    std::bernoulli_distribution isFunc(func), isDark(density);
    for (int i = 0; i < dim; ++i)
      for (int j = 0; j < dim; ++j)
        peer.Module(i, j) = static_cast<std::uint8_t>((isFunc(random) ? QR_MM_FUNC : 0) |
                                                      (isDark(random) ? QR_MM_BLACK : 0) | (isDark(random) ? QR_MM_DATA : 0));
    const std::uint8_t finder[9] = {0, 1, 0, 1, 1, 1, 0, 1, 0};
    std::uniform_int_distribution<int> line(0, dim - 1), start(-1, dim - 8), kind(0, 3);
    for (int n = 0; n < 6; ++n) {
      const int at = line(random);
      const int pick = kind(random);
      const int from = pick == 0 ? -1 : pick == 1 ? dim - 8 : start(random);
      const bool column = n % 2 == 1;
      for (int k = 0; k < 9; ++k) {
        const int p = from + k;
        if (p < 0 || p >= dim) continue;
        std::uint8_t& m = column ? peer.Module(p, at) : peer.Module(at, p);
        m = static_cast<std::uint8_t>(QR_MM_FUNC | (finder[k] ? QR_MM_BLACK : 0));
      }
    }
  }

  // Where the matrix's colours first differ from the grid, as "row,column"; empty when they agree.
  std::string FirstDifference(const Grid& expected) {
    for (int i = 0; i < expected.dim; ++i)
      for (int j = 0; j < expected.dim; ++j)
        if (peer.Dark(i, j) != expected(i, j)) return std::to_string(i) + "," + std::to_string(j);
    return "";
  }

  // The colours mask `mask` gives: function modules keep theirs, the others show data XOR toggle.
  Grid Masked(int dim, int mask) {
    Grid g(dim);
    for (int i = 0; i < dim; ++i)
      for (int j = 0; j < dim; ++j) {
        const std::uint8_t m = peer.Module(i, j);
        g.at(i, j) = (m & QR_MM_FUNC) ? (m & QR_MM_BLACK) != 0 : ((m & QR_MM_DATA) != 0) != PlainMaskToggles(mask, i, j);
      }
    return g;
  }
};

TEST_F(MaskPenaltyTest, FastScorerEqualsPlainOnRandomMatricesOfEveryVersionAndMask) {
  struct Mix {
    double func, density;
  };
  // Balanced data at every version, and in turn one of: nearly all light, nearly all dark (long runs,
  // N4 far from 50 %), mostly function modules.
  const Mix balanced = {0.2, 0.5};
  const Mix extremes[] = {{0.1, 0.05}, {0.1, 0.95}, {0.9, 0.5}};
  for (int v = 1; v <= QR_VER_MAX; ++v)
    for (const Mix& mix : {balanced, extremes[v % 3]}) {
      SCOPED_TRACE("version " + std::to_string(v) + ", density " + std::to_string(mix.density));
      peer.Version() = v;
      const int dim = peer.Dimension();
      Fill(dim, mix.func, mix.density);
      const auto choice = peer.MaskChoicePenalties();
      int best = 0;
      std::vector<int> plain(QR_MPT_MAX);
      for (int mask = 0; mask < QR_MPT_MAX; ++mask) {
        const Grid expected = Masked(dim, mask);
        plain[mask] = PlainPenalty(expected);
        if (plain[mask] < plain[best]) best = mask;
        EXPECT_EQ(choice[mask], plain[mask]) << "mask " << mask;
        peer.SetMaskPattern(mask);
        EXPECT_EQ(FirstDifference(expected), "") << "mask " << mask;
        EXPECT_EQ(peer.EvaluateMaskPattern(), plain[mask]) << "mask " << mask;
      }
      peer.Masktype() = -1;
      peer.SelectMaskPattern();
      EXPECT_EQ(peer.MasktypeR(), best);
      EXPECT_EQ(FirstDifference(Masked(dim, best)), "");
    }
}

// Real symbols: function patterns, placed codewords, the remainder modules; each mask's score
// matches the plain one.
TEST_F(MaskPenaltyTest, FastScorerEqualsPlainOnPlacedSymbols) {
  std::uniform_int_distribution<int> byte(0, 255);
  for (int v = 1; v <= QR_VER_MAX; ++v) {
    SCOPED_TRACE("version " + std::to_string(v));
    peer.Version() = v;
    peer.Level() = QR_ECL_L;
    std::vector<std::uint8_t> words(peer.Table(v).totalwords);
    for (auto& w : words) w = static_cast<std::uint8_t>(byte(random));
    peer.SetCodeWords(words);
    peer.FillFunctionPattern();
    peer.FillCodeWord();
    const auto choice = peer.MaskChoicePenalties();
    for (int mask = 0; mask < QR_MPT_MAX; ++mask) {
      peer.SetMaskPattern(mask);
      const Grid expected = Masked(peer.Dimension(), mask);
      EXPECT_EQ(choice[mask], PlainPenalty(expected)) << "mask " << mask;
    }
  }
}

}  // namespace
