// The module matrix of one symbol: function patterns, codeword placement, the eight data masks with
// the penalty that chooses among them, and the format and version information.

#include <algorithm>
#include <array>
#include <cstdlib>

#include "qrcode/MQRCodeInternal.h"

namespace qrcode {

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

// The data masks: whether mask `mask` toggles the module in row i, column j.
constexpr bool MaskToggles(int mask, int i, int j) {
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

// Every mask repeats itself every 12 rows (i div 2, and the remainders of i by 2 and 3), so rows 0 to
// 11 of it, at full width, hold all of it.
constexpr int MaskPeriod = 12;
using PackedLine = std::array<std::uint64_t, QR_LINE_WORDS>;
using MaskRows = std::array<std::array<PackedLine, MaskPeriod>, QR_MPT_MAX>;

// maskrows[mask][i mod 12]: the modules of row i that the mask toggles, one bit each.
constexpr MaskRows MakeMaskRows() {
  MaskRows t{};
  for (int mask = 0; mask < QR_MPT_MAX; ++mask)
    for (int i = 0; i < MaskPeriod; ++i)
      for (int j = 0; j < QR_DIM_MAX; ++j)
        if (MaskToggles(mask, i, j)) t[mask][i][j / 64] |= std::uint64_t{1} << (j % 64);
  return t;
}
constexpr MaskRows maskrows = MakeMaskRows();

// maskmodules[mask][i mod 12][j]: QR_MM_BLACK where the mask toggles module (i, j), for colouring the
// matrix itself a whole row at a time.
using MaskModules = std::array<std::array<std::array<std::uint8_t, QR_DIM_MAX>, MaskPeriod>, QR_MPT_MAX>;
constexpr MaskModules MakeMaskModules() {
  MaskModules t{};
  for (int mask = 0; mask < QR_MPT_MAX; ++mask)
    for (int i = 0; i < MaskPeriod; ++i)
      for (int j = 0; j < QR_DIM_MAX; ++j) t[mask][i][j] = MaskToggles(mask, i, j) ? QR_MM_BLACK : 0;
  return t;
}
constexpr MaskModules maskmodules = MakeMaskModules();

// The packed rows: what each module shows unmasked, what a mask may toggle, and the mask.
struct MaskedRows {
  const TQRPackedRows& rows;
  const std::array<PackedLine, MaskPeriod>& mask;
};

// A line of up to 64 x W modules, module k in bit k % 64 of word k / 64.
template <int W>
struct Bits {
  std::uint64_t w[W];
};

// Row i in its colours under the mask.
template <int W>
Bits<W> Load(const MaskedRows& m, std::int32_t i) {
  Bits<W> x;
  const PackedLine& toggles = m.mask[i % MaskPeriod];
  for (int n = 0; n < W; ++n) x.w[n] = m.rows.base[i][n] ^ (m.rows.free[i][n] & toggles[n]);
  return x;
}

// Module k + s in bit k (s = 1 to 63); zeros come in from the far end.
template <int W>
Bits<W> Next(const Bits<W>& x, int s) {
  Bits<W> y;
  for (int n = 0; n < W; ++n) y.w[n] = (x.w[n] >> s) | (n + 1 < W ? x.w[n + 1] << (64 - s) : 0);
  return y;
}

// Module k - 1 in bit k; a zero (a light module) comes in at bit 0.
template <int W>
Bits<W> Previous(const Bits<W>& x) {
  Bits<W> y;
  for (int n = 0; n < W; ++n) y.w[n] = (x.w[n] << 1) | (n > 0 ? x.w[n - 1] >> 63 : 0);
  return y;
}

template <int W>
Bits<W> FirstBits(std::int32_t count) {
  Bits<W> y;
  for (int n = 0; n < W; ++n) {
    const std::int32_t here = std::clamp(count - 64 * n, 0, 64);
    y.w[n] = here == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << here) - 1;
  }
  return y;
}

// Set bits of the line. Counted by halves, nibbles and bytes, summed over the words before the
// bytes are added up: the build targets processors without a population count instruction.
template <int W>
std::int32_t Ones(const Bits<W>& x) {
  std::uint64_t bytes = 0;
  for (int n = 0; n < W; ++n) {
    std::uint64_t v = x.w[n];
    v -= (v >> 1) & 0x5555555555555555u;
    v = (v & 0x3333333333333333u) + ((v >> 2) & 0x3333333333333333u);
    bytes += (v + (v >> 4)) & 0x0F0F0F0F0F0F0F0Fu;  // at most 8 per byte and word
  }
  return static_cast<std::int32_t>((bytes * 0x0101010101010101u) >> 56);
}

template <int W>
Bits<W> operator&(const Bits<W>& a, const Bits<W>& b) {
  Bits<W> y;
  for (int n = 0; n < W; ++n) y.w[n] = a.w[n] & b.w[n];
  return y;
}

template <int W>
Bits<W> operator^(const Bits<W>& a, const Bits<W>& b) {
  Bits<W> y;
  for (int n = 0; n < W; ++n) y.w[n] = a.w[n] ^ b.w[n];
  return y;
}

template <int W>
Bits<W> operator~(const Bits<W>& a) {
  Bits<W> y;
  for (int n = 0; n < W; ++n) y.w[n] = ~a.w[n];
  return y;
}

template <int W>
Bits<W> operator|(const Bits<W>& a, const Bits<W>& b) {
  Bits<W> y;
  for (int n = 0; n < W; ++n) y.w[n] = a.w[n] | b.w[n];
  return y;
}

template <int W>
bool Any(const Bits<W>& x) {
  std::uint64_t any = 0;
  for (int n = 0; n < W; ++n) any |= x.w[n];
  return any != 0;
}

// N1 of the runs across a line or down a column, from `five`: bit k set where modules k to k + 4 have
// one colour. A run of L >= 5 from module s sets the L - 4 bits s to s + L - 5; those with one more
// on each side are its 3 + (L - 5) points, and the neighbours of two runs never meet, as a run starts
// no sooner than 5 modules after the last one's bits.
//
// N3 at module k: dark, light, dark x 3, light, dark from k, with a light module or the edge at k - 1
// and at k + 7: past both ends of a line the modules read light.

// N1 and N3 along one row (1 = dark); `same` has bit k set where modules k and k + 1 share a colour.
template <int W>
std::int32_t RowRunsAndFinders(const Bits<W>& x, const Bits<W>& same) {
  const Bits<W> five = same & Next(same, 1) & Next(same, 2) & Next(same, 3);
  // The bit before module 0 falls off the line and is counted by hand.
  std::int32_t score = Ones(five | Previous(five) | Next(five, 1)) + static_cast<std::int32_t>(five.w[0] & 1u);
  const Bits<W> finder = ~Previous(x) & x & ~Next(x, 1) & Next(x, 2) & Next(x, 3) & Next(x, 4) & ~Next(x, 5) &
                         Next(x, 6) & ~Next(x, 7);
  if (Any(finder)) score += 40 * Ones(finder);  // rare outside the finder patterns' own lines
  return score;
}

// The four terms over the dim x dim modules; W words hold one row of dim modules. Each row is scored
// along its length by shifts; the columns are scored all at once, bit j of a row word standing for
// column j, by walking down the rows: a window of the last rows, the `same` and `five` words between
// them, kept in small rings.
template <int W>
std::int32_t Penalty(const MaskedRows& masked, std::int32_t dim) {
  const Bits<W> pairs = FirstBits<W>(dim - 1);  // module k and module k + 1 both lie in the row
  const Bits<W> columns = FirstBits<W>(dim);
  constexpr Bits<W> none{};
  Bits<W> rows[16] = {};  // row t at t % 16; rows past the last read light
  Bits<W> sameDown[4] = {};  // rows t and t + 1 agree, at t % 4
  // Rows t - 4 to t agree, at t % 4; nothing where t - 4 lies outside 0 to dim - 5.
  Bits<W> fiveDown[4] = {};

  std::int32_t penalty = 0;
  std::int32_t dark = 0;
  std::int32_t blocks = 0;
  for (std::int32_t t = 0; t <= dim + 1; ++t) {
    const Bits<W> x = t < dim ? Load<W>(masked, t) : none;
    rows[t % 16] = x;
    if (t < dim) {
      const Bits<W> same = ~(x ^ Next(x, 1)) & pairs;
      penalty += RowRunsAndFinders(x, same);
      dark += Ones(x);
      if (t > 0) {
        // N2: the 2 x 2 block at (t - 1, k) has one colour.
        const Bits<W>& above = rows[(t - 1) % 16];
        const Bits<W> vertical = ~(above ^ x);
        blocks += Ones(~(above ^ Next(above, 1)) & pairs & vertical & Next(vertical, 1));
        sameDown[(t - 1) % 4] = vertical & columns;
      }
    }
    fiveDown[t % 4] = t >= 4 && t < dim ? sameDown[0] & sameDown[1] & sameDown[2] & sameDown[3] : none;
    // N1 down the columns, by the bits of row t - 5 and its neighbours (from row -1 on: the bit before
    // row 0 counts too).
    if (t >= 4) penalty += Ones(fiveDown[(t - 2) % 4] | fiveDown[(t - 1) % 4] | fiveDown[t % 4]);
    // N3 down the columns from row m = t - 7 (row -1, before the first, reads light).
    const std::int32_t m = t - 7;
    if (m >= 0 && m + 7 <= dim) {
      const auto row = [&](std::int32_t r) -> const Bits<W>& { return r < 0 ? none : rows[r % 16]; };
      const Bits<W> finder = ~row(m - 1) & row(m) & ~row(m + 1) & row(m + 2) & row(m + 3) & row(m + 4) &
                             ~row(m + 5) & row(m + 6) & ~row(m + 7);
      if (Any(finder)) penalty += 40 * Ones(finder);
    }
  }
  penalty += 3 * blocks;

  // N4: the dark share, truncated to a whole percent before its distance from 50 is taken.
  const std::int32_t k = std::abs((dark * 100) / (dim * dim) - 50);
  return penalty + 10 * (k / 5);
}

// Eight module bytes from p[0] (lowest) to p[7] (highest).
std::uint64_t EightModules(const std::uint8_t* p) {
  std::uint64_t v = 0;
  for (int k = 7; k >= 0; --k) v = (v << 8) | p[k];
  return v;
}

constexpr std::uint64_t LowBits = 0x0101010101010101u;  // bit 0 of each of eight bytes

// Bit 0 of byte k to bit k: the eight products land on distinct bits, the wanted ones in the top byte.
std::uint64_t GatherLowBits(std::uint64_t v) { return ((v & LowBits) * 0x0102040810204080u) >> 56; }

// Packs the rows of the matrix, eight modules at a time: `Split` turns eight module bytes into the
// bytes of `base` and of `free` (bit 0 of each byte). Only the dim rows are packed; within them
// the bits from dim on are zero.
template <typename Split>
void PackRows(const std::uint8_t (*symbol)[QR_DIM_MAX], std::int32_t dim, TQRPackedRows& packed, Split split) {
  for (std::int32_t i = 0; i < dim; ++i) {
    std::uint64_t b[QR_LINE_WORDS] = {}, f[QR_LINE_WORDS] = {};
    const std::uint8_t* row = symbol[i];
    std::int32_t j = 0;
    for (; j + 8 <= dim; j += 8) {
      std::uint64_t baseBytes = 0, freeBytes = 0;
      split(EightModules(row + j), baseBytes, freeBytes);
      b[j / 64] |= GatherLowBits(baseBytes) << (j % 64);
      f[j / 64] |= GatherLowBits(freeBytes) << (j % 64);
    }
    for (; j < dim; ++j) {  // the last few modules one at a time: no byte past the row is read
      std::uint64_t baseBytes = 0, freeBytes = 0;
      split(row[j], baseBytes, freeBytes);
      b[j / 64] |= (baseBytes & 1u) << (j % 64);
      f[j / 64] |= (freeBytes & 1u) << (j % 64);
    }
    for (int w = 0; w < QR_LINE_WORDS; ++w) {
      packed.base[i][w] = b[w];
      packed.free[i][w] = f[w];
    }
  }
}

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
  for (std::int32_t i = 0; i < dim; ++i) {
    const std::uint8_t* toggles = maskmodules[mask][i % MaskPeriod].data();
    std::uint8_t* row = symbol[i];
    for (std::int32_t j = 0; j < dim; ++j) {
      const std::uint8_t m = row[j];
      const auto colour = static_cast<std::uint8_t>(((m << 1) ^ toggles[j]) & QR_MM_BLACK);
      row[j] = (m & QR_MM_FUNC) ? m : static_cast<std::uint8_t>((m & ~QR_MM_BLACK) | colour);
    }
  }
}

void qrPackMaskSource(const std::uint8_t (*symbol)[QR_DIM_MAX], std::int32_t dim, TQRPackedRows& packed) {
  // A function module shows its own colour; any other module its data bit, which a mask may toggle.
  PackRows(symbol, dim, packed, [](std::uint64_t m, std::uint64_t& base, std::uint64_t& free) {
    const std::uint64_t func = m >> 2;
    base = m ^ (func & ((m >> 1) ^ m));  // QR_MM_BLACK of function modules, else QR_MM_DATA
    free = ~func;
  });
}

std::int32_t qrScoreMask(const TQRPackedRows& packed, std::int32_t dim, std::int32_t mask) {
  const MaskedRows masked{packed, maskrows[mask]};
  switch ((dim + 63) / 64) {
    case 1: return Penalty<1>(masked, dim);
    case 2: return Penalty<2>(masked, dim);
    default: return Penalty<3>(masked, dim);
  }
}

std::int32_t TQRCode::qrEvaluateMaskPattern() {
  const std::int32_t dim = vertable[FVersion].dimension;
  TQRPackedRows packed;  // rows 0 to dim - 1 are written before they are read
  // Nothing is free to toggle: the colours score as they stand.
  PackRows(symbol, dim, packed, [](std::uint64_t m, std::uint64_t& base, std::uint64_t& free) {
    base = m >> 1;  // QR_MM_BLACK
    free = 0;
  });
  return qrScoreMask(packed, dim, 0);
}

void TQRCode::qrSelectMaskPattern() {
  if (FMasktype >= 0) {
    qrSetMaskPattern(FMasktype);
    return;
  }
  // Each trial mask is scored on a packed copy; the matrix itself is coloured once, by the winner.
  const std::int32_t dim = vertable[FVersion].dimension;
  TQRPackedRows packed;  // rows 0 to dim - 1 are written before they are read
  qrPackMaskSource(symbol, dim, packed);
  std::int32_t xpenalty = -1;
  std::int32_t xmask = 0;
  for (std::int32_t mask = 0; mask < QR_MPT_MAX; ++mask) {
    const std::int32_t penalty = qrScoreMask(packed, dim, mask);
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

}  // namespace qrcode
