// The module matrix of one symbol: function patterns, codeword placement, the eight data masks with
// the penalty that chooses among them, and the format and version information.

#include <array>
#include <cstdlib>

#include "qrcode/MQRCode.h"

namespace {

constexpr std::uint8_t finderpattern[QR_DIM_FINDER][QR_DIM_FINDER] = {
    {F1, F1, F1, F1, F1, F1, F1}, {F1, F0, F0, F0, F0, F0, F1}, {F1, F0, F1, F1, F1, F0, F1},
    {F1, F0, F1, F1, F1, F0, F1}, {F1, F0, F1, F1, F1, F0, F1}, {F1, F0, F0, F0, F0, F0, F1},
    {F1, F1, F1, F1, F1, F1, F1},
};

constexpr std::uint8_t alignpattern[QR_DIM_ALIGN][QR_DIM_ALIGN] = {
    {F1, F1, F1, F1, F1}, {F1, F0, F0, F0, F1}, {F1, F0, F1, F0, F1}, {F1, F0, F0, F0, F1}, {F1, F1, F1, F1, F1},
};

// Where bit j (0 = least significant) of the format word goes, in its two copies.
constexpr COORD fmtinfopos[2][QR_FIN_MAX] = {
    {{0, 8}, {1, 8}, {2, 8}, {3, 8}, {4, 8}, {5, 8}, {7, 8}, {8, 8},
     {-7, 8}, {-6, 8}, {-5, 8}, {-4, 8}, {-3, 8}, {-2, 8}, {-1, 8}},
    {{8, -1}, {8, -2}, {8, -3}, {8, -4}, {8, -5}, {8, -6}, {8, -7}, {8, -8},
     {8, 7}, {8, 5}, {8, 4}, {8, 3}, {8, 2}, {8, 1}, {8, 0}},
};

constexpr COORD fmtblackpos = {-8, 8};  // the dark module

// Where bit j of the version word goes: below-left block and above-right block.
constexpr std::array<std::array<COORD, QR_VIN_MAX>, 2> MakeVerinfoPos() {
  std::array<std::array<COORD, QR_VIN_MAX>, 2> t{};
  for (int j = 0; j < QR_VIN_MAX; ++j) {
    t[0][j] = {-11 + j % 3, j / 3};
    t[1][j] = {j / 3, -11 + j % 3};
  }
  return t;
}
constexpr auto verinfopos = MakeVerinfoPos();

// Version information: the version in bits 17..12 and its BCH (18,6) check bits, generator 0x1F25;
// -1 below version 7.
constexpr std::array<std::int32_t, QR_VER_MAX + 1> MakeVerinfo() {
  std::array<std::int32_t, QR_VER_MAX + 1> t{};
  for (int v = 0; v <= QR_VER_MAX; ++v) {
    if (v < 7) {
      t[v] = -1;
      continue;
    }
    int rem = v << 12;
    for (int n = 17; n >= 12; --n)
      if (rem & (1 << n)) rem ^= 0x1F25 << (n - 12);
    t[v] = (v << 12) | rem;
  }
  return t;
}
constexpr auto verinfo = MakeVerinfo();
static_assert(verinfo[7] == 0x07C94 && verinfo[8] == 0x085BC && verinfo[40] == 0x28C69);

constexpr std::int32_t FormatGenerator = 0x537;  // x^10 + x^8 + x^5 + x^4 + x^2 + x + 1
constexpr std::int32_t FormatMask = 0x5412;

}  // namespace

void TQRCode::qrFillFunctionPattern() {
  const std::int32_t dim = vertable[FVersion].dimension;
  ZeroMemory(symbol, sizeof symbol);

  for (int i = 0; i < QR_DIM_FINDER; ++i)
    for (int j = 0; j < QR_DIM_FINDER; ++j) {
      const std::uint8_t v = finderpattern[i][j];
      symbol[i][j] = v;
      symbol[i][dim - 1 - j] = v;
      symbol[dim - 1 - i][j] = v;
    }

  for (int i = 0; i <= 7; ++i) {
    symbol[i][7] = F0;
    symbol[7][i] = F0;
    symbol[i][dim - 8] = F0;
    symbol[7][dim - 1 - i] = F0;
    symbol[dim - 8][i] = F0;
    symbol[dim - 1 - i][7] = F0;
  }

  const QR_VERTABLE& t = vertable[FVersion];
  for (int i = 0; i < t.aplnum; ++i)
    for (int j = 0; j < t.aplnum; ++j) {
      const std::int32_t ycenter = t.aploc[i];
      const std::int32_t xcenter = t.aploc[j];
      if (isFunc(ycenter, xcenter)) continue;  // inside a finder pattern
      for (int k = 0; k < QR_DIM_ALIGN; ++k)
        for (int l = 0; l < QR_DIM_ALIGN; ++l) symbol[ycenter - 2 + k][xcenter - 2 + l] = alignpattern[k][l];
    }

  for (std::int32_t k = 7; k <= dim - 9; ++k) {
    const std::uint8_t v = k % 2 == 0 ? F1 : F0;
    symbol[QR_DIM_TIMING][k] = v;
    symbol[k][QR_DIM_TIMING] = v;
  }

  const auto at = [dim](std::int32_t c) { return (c + dim) % dim; };
  for (const auto& list : fmtinfopos)
    for (const COORD& p : list) symbol[at(p.ypos)][at(p.xpos)] |= QR_MM_FUNC;
  symbol[at(fmtblackpos.ypos)][at(fmtblackpos.xpos)] |= QR_MM_FUNC;
  if (verinfo[FVersion] != -1)
    for (const auto& list : verinfopos)
      for (const COORD& p : list) symbol[at(p.ypos)][at(p.xpos)] |= QR_MM_FUNC;
}

void TQRCode::qrInitPosition() {
  xpos = ypos = vertable[FVersion].dimension - 1;
  xdir = -1;
  ydir = -1;
}

void TQRCode::qrNextPosition() {
  const std::int32_t dim = vertable[FVersion].dimension;
  do {
    xpos += xdir;
    if (xdir > 0) ypos += ydir;
    xdir = -xdir;
    if (ypos < 0 || ypos >= dim) {
      ypos -= ydir;
      ydir = -ydir;
      xpos -= 2;
      if (xpos == QR_DIM_TIMING) xpos = QR_DIM_TIMING - 1;
    }
    // Past the last strip after the final bit: the position is never used, and must not be read.
    if (xpos < 0) return;
  } while (isFunc(ypos, xpos));
}

void TQRCode::qrFillCodeWord() {
  qrInitPosition();
  const std::int32_t totalwords = vertable[FVersion].totalwords;
  for (std::int32_t i = 0; i < totalwords; ++i)
    for (int bit = 7; bit >= 0; --bit) {
      if ((codeword[i] >> bit) & 1) symbol[ypos][xpos] |= QR_MM_DATA;
      qrNextPosition();
    }
}

void TQRCode::qrSetMaskPattern(std::int32_t mask) {
  const std::int32_t dim = vertable[FVersion].dimension;
  for (std::int32_t i = 0; i < dim; ++i)
    for (std::int32_t j = 0; j < dim; ++j) {
      std::uint8_t& m = symbol[i][j];
      if (m & QR_MM_FUNC) continue;
      bool toggle = false;
      switch (mask) {
        case 0: toggle = (i + j) % 2 == 0; break;
        case 1: toggle = i % 2 == 0; break;
        case 2: toggle = j % 3 == 0; break;
        case 3: toggle = (i + j) % 3 == 0; break;
        case 4: toggle = (i / 2 + j / 3) % 2 == 0; break;
        case 5: toggle = (i * j) % 2 + (i * j) % 3 == 0; break;
        case 6: toggle = ((i * j) % 2 + (i * j) % 3) % 2 == 0; break;
        default: toggle = ((i * j) % 3 + (i + j) % 2) % 2 == 0; break;
      }
      const bool dark = (m & QR_MM_DATA) != toggle;
      m = static_cast<std::uint8_t>((m & ~QR_MM_BLACK) | (dark ? QR_MM_BLACK : 0));
    }
}

std::int32_t TQRCode::qrEvaluateMaskPattern() const {
  const std::int32_t dim = vertable[FVersion].dimension;

  // The colours (1 = dark) of every row and every column, each with a light module beyond both
  // ends, so that the edge counts as light and the loops below need no branches.
  std::uint8_t rows[QR_DIM_MAX][QR_DIM_MAX + 2];
  std::uint8_t cols[QR_DIM_MAX][QR_DIM_MAX + 2];
  std::int32_t dark = 0;
  for (std::int32_t i = 0; i < dim; ++i) {
    rows[i][0] = rows[i][dim + 1] = 0;
    cols[i][0] = cols[i][dim + 1] = 0;
  }
  for (std::int32_t i = 0; i < dim; ++i)
    for (std::int32_t j = 0; j < dim; ++j) {
      const auto b = static_cast<std::uint8_t>((symbol[i][j] & QR_MM_BLACK) >> 1);
      rows[i][j + 1] = b;
      cols[j][i + 1] = b;
      dark += b;
    }

  std::int32_t penalty = 0;

  // N1: a run of L >= 5 modules of one colour scores 3 + (L - 5), that is one point for each of
  // its modules from the fifth on and two more at the fifth.
  // N3: dark, light, dark x 3, light, dark with one light module (or the edge) on each side: the
  // nine modules 0 1011101 0.
  constexpr unsigned FinderLike = 0b010111010;
  const auto scanLine = [dim](const std::uint8_t* c) {
    std::int32_t score = 0;
    std::int32_t same = 0;  // modules before this one in its run
    unsigned window = 0;
    for (std::int32_t k = 1; k <= dim; ++k) {
      same = (same + 1) * (c[k] == c[k - 1] && k > 1);
      score += (same >= 4) + 2 * (same == 4);
      window = ((window << 1) | c[k]) & 0x1FFu;
      score += 40 * (window == FinderLike);
    }
    window = ((window << 1) | c[dim + 1]) & 0x1FFu;
    score += 40 * (window == FinderLike);
    return score;
  };
  for (std::int32_t a = 0; a < dim; ++a) penalty += scanLine(rows[a]) + scanLine(cols[a]);

  // N2: every 2 x 2 block of one colour scores 3.
  for (std::int32_t i = 0; i + 1 < dim; ++i) {
    const std::uint8_t* r0 = rows[i] + 1;
    const std::uint8_t* r1 = rows[i + 1] + 1;
    std::int32_t blocks = 0;
    for (std::int32_t j = 0; j + 1 < dim; ++j)
      blocks += (r0[j] == r0[j + 1]) & (r0[j] == r1[j]) & (r0[j] == r1[j + 1]);
    penalty += 3 * blocks;
  }

  // N4: the dark share, truncated to a whole percent before its distance from 50 is taken.
  const std::int32_t k = std::abs((dark * 100) / (dim * dim) - 50);
  penalty += 10 * (k / 5);
  return penalty;
}

void TQRCode::qrSelectMaskPattern() {
  if (FMasktype >= 0) {
    qrSetMaskPattern(FMasktype);
    return;
  }
  std::int32_t xpenalty = -1;
  std::int32_t xmask = 0;
  for (std::int32_t mask = 0; mask < QR_MPT_MAX; ++mask) {
    qrSetMaskPattern(mask);
    const std::int32_t penalty = qrEvaluateMaskPattern();
    if (xpenalty == -1 || penalty < xpenalty) {  // ties keep the lower mask
      xmask = mask;
      xpenalty = penalty;
    }
  }
  FMasktypeR = xmask;
  qrSetMaskPattern(xmask);
}

void TQRCode::qrFillFormatInfo() {
  const std::int32_t dim = vertable[FVersion].dimension;
  const auto at = [dim](std::int32_t c) { return (c + dim) % dim; };

  const std::int32_t fmt = ((FEclevel ^ 1) << 3) | FMasktypeR;
  std::int32_t modulo = fmt << 10;
  for (int n = 14; n >= 10; --n)
    if (modulo & (1 << n)) modulo ^= FormatGenerator << (n - 10);
  const std::int32_t word = ((fmt << 10) + modulo) ^ FormatMask;
  for (int j = 0; j < QR_FIN_MAX; ++j)
    if (word & (1 << j))
      for (const auto& list : fmtinfopos) symbol[at(list[j].ypos)][at(list[j].xpos)] |= QR_MM_BLACK;

  symbol[at(fmtblackpos.ypos)][at(fmtblackpos.xpos)] |= QR_MM_BLACK;

  const std::int32_t version = verinfo[FVersion];
  if (version != -1)
    for (int j = 0; j < QR_VIN_MAX; ++j)
      if (version & (1 << j))
        for (const auto& list : verinfopos) symbol[at(list[j].ypos)][at(list[j].xpos)] |= QR_MM_BLACK;
}
