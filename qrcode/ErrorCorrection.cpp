// Error correction and interleaving: Reed-Solomon codewords of every block over GF(256) with the
// field polynomial 0x11D, through log and antilog tables and generator polynomials held as
// exponents, then the column-wise interleaving of all blocks.

#include <array>

#include "qrcode/MQRCodeInternal.h"

namespace qrcode {

namespace {

constexpr int FieldPolynomial = 0x11D;  // x^8 + x^4 + x^3 + x^2 + 1

// exp2fac[i] = alpha^i; entry 255 is alpha^0 again.
constexpr std::array<std::uint8_t, 256> MakeExp2Fac() {
  std::array<std::uint8_t, 256> t{};
  int x = 1;
  for (int i = 0; i < 256; ++i) {
    t[i] = static_cast<std::uint8_t>(x);
    x <<= 1;
    if (x & 0x100) x ^= FieldPolynomial;
  }
  return t;
}
constexpr auto exp2fac = MakeExp2Fac();

// fac2exp[x] = i with alpha^i = x; entry 0 is unused.
constexpr std::array<std::uint8_t, 256> MakeFac2Exp() {
  std::array<std::uint8_t, 256> t{};
  for (int i = 0; i < 255; ++i) t[exp2fac[i]] = static_cast<std::uint8_t>(i);
  return t;
}
constexpr auto fac2exp = MakeFac2Exp();

constexpr bool IsGeneratorRow(int n) { return n == 7 || n == 10 || n == 13 || n == 15 || n == 16 || n == 17 || n == 18 || (n >= 20 && n % 2 == 0); }

// Row n: exponents of the coefficients of (x - alpha^0)...(x - alpha^(n-1)) below the leading one,
// highest power first. Built by the compiler: the program holds only the finished constants.
using GfTable = std::array<std::array<std::uint8_t, QR_RSW_MAX>, QR_RSW_MAX + 1>;
constexpr GfTable MakeGfTable() {
  GfTable t{};
  for (int n = 1; n <= QR_RSW_MAX; ++n) {
    if (!IsGeneratorRow(n)) continue;
    // coef[k] is the coefficient of x^k.
    std::array<int, QR_RSW_MAX + 1> coef{};
    coef[0] = 1;
    for (int i = 0; i < n; ++i) {
      // multiply by (x + alpha^i): subtraction is addition in GF(2^8)
      for (int k = i + 1; k >= 0; --k) {
        int product = 0;
        if (k <= i && coef[k] != 0) product = exp2fac[(fac2exp[coef[k]] + i) % 255];
        coef[k] = (k > 0 ? coef[k - 1] : 0) ^ product;
      }
    }
    for (int j = 0; j < n; ++j) t[n][j] = fac2exp[coef[n - 1 - j]];
  }
  return t;
}
constexpr GfTable gftable = MakeGfTable();

static_assert(exp2fac[8] == 29 && exp2fac[254] == 142 && fac2exp[29] == 8);
static_assert(gftable[7][0] == 87 && gftable[7][6] == 21 && gftable[10][0] == 251 && gftable[13][12] == 78);

}  // namespace

void TQRCode::qrComputeECWord() {
  const QR_ECLEVEL& level = vertable[FVersion].ecl[FEclevel];
  std::int32_t dwtop = 0;
  std::int32_t ecwtop = 0;
  for (std::int32_t i = 0; i < level.nrsb; ++i) {
    const std::int32_t dwlen = level.rsb[i].datawords;
    const std::int32_t ecwlen = level.rsb[i].totalwords - level.rsb[i].datawords;
    const auto& generator = gftable[ecwlen];
    for (std::int32_t block = 0; block < level.rsb[i].rsbnum; ++block) {
      ZeroMemory(rswork, sizeof rswork);
      CopyMemory(rswork, dataword + dwtop, static_cast<std::uint32_t>(dwlen));
      for (std::int32_t step = 0; step < dwlen; ++step) {
        const std::uint8_t lead = rswork[0];
        for (int m = 0; m < QR_RSD_MAX - 1; ++m) rswork[m] = rswork[m + 1];
        rswork[QR_RSD_MAX - 1] = 0;
        if (lead == 0) continue;  // a zero leading coefficient only shifts
        const int e = fac2exp[lead];
        for (std::int32_t j = 0; j < ecwlen; ++j) rswork[j] ^= exp2fac[(generator[j] + e) % 255];
      }
      CopyMemory(ecword + ecwtop, rswork, static_cast<std::uint32_t>(ecwlen));
      dwtop += dwlen;
      ecwtop += ecwlen;
    }
  }
}

void TQRCode::qrMakeCodeWord() {
  const QR_ECLEVEL& level = vertable[FVersion].ecl[FEclevel];
  const QR_RSBLOCK& last = level.rsb[level.nrsb - 1];
  const std::int32_t dwlenmax = last.datawords;
  const std::int32_t ecwlenmax = last.totalwords - last.datawords;
  std::int32_t cwtop = 0;
  for (std::int32_t j = 0; j < dwlenmax; ++j) {
    std::int32_t pos = j;
    for (std::int32_t k = 0; k < level.nrsb; ++k) {
      const std::int32_t dwlen = level.rsb[k].datawords;
      for (std::int32_t b = 0; b < level.rsb[k].rsbnum; ++b) {
        if (j < dwlen) codeword[cwtop++] = dataword[pos];
        pos += dwlen;
      }
    }
  }
  for (std::int32_t j = 0; j < ecwlenmax; ++j) {
    std::int32_t pos = j;
    for (std::int32_t k = 0; k < level.nrsb; ++k) {
      const std::int32_t ecwlen = level.rsb[k].totalwords - level.rsb[k].datawords;
      for (std::int32_t b = 0; b < level.rsb[k].rsbnum; ++b) {
        if (j < ecwlen) codeword[cwtop++] = ecword[pos];
        pos += ecwlen;
      }
    }
  }
}

}  // namespace qrcode
