// Data encoding: the bytes of one symbol into its data codewords, either in one forced mode or cut
// into segments by a cost rule, with the structured-append header, terminator and pad codewords.

#include <array>

#include "qrcode/MQRCodeInternal.h"

namespace qrcode {

namespace {

// Mode indicators, by mode.
constexpr std::uint16_t modeid[QR_EM_MAX] = {1, 2, 4, 8};

// Values of the 45 characters of the alphanumeric mode; -1 for every other byte below 0x80.
constexpr std::array<std::int8_t, 128> MakeAlnumTable() {
  std::array<std::int8_t, 128> t{};
  // Every byte starts at -1, so any byte not set below reads as outside the alphanumeric set.
  for (auto& v : t) v = -1;
  for (int c = '0'; c <= '9'; ++c) t[c] = static_cast<std::int8_t>(c - '0');
  for (int c = 'A'; c <= 'Z'; ++c) t[c] = static_cast<std::int8_t>(c - 'A' + 10);
  const char others[] = " $%*+-./:";
  // The nine symbols take the values 36 to 44 in the order of this string, so ':' gets 44.
  for (int i = 0; i < 9; ++i) t[static_cast<unsigned char>(others[i])] = static_cast<std::int8_t>(36 + i);
  return t;
}
constexpr auto alnumtable = MakeAlnumTable();

// Class of each byte taken by itself.
constexpr std::array<std::uint8_t, 256> MakeCharClass() {
  std::array<std::uint8_t, 256> t{};
  for (int b = 0; b < 256; ++b) {
    // Digits are tested first, so they are classed EN even though alnumtable also gives them the
    // values 0 to 9.
    if (b >= 0x30 && b <= 0x39)
      t[b] = EN;
    else if (b < 0x80 && alnumtable[b] >= 0)
      t[b] = EA;
    else if ((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xEB))
      t[b] = EK;
    else
      t[b] = E8;
  }
  return t;
}
constexpr auto charclass = MakeCharClass();

bool IsKanjiLead(std::uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xEB); }

// A valid trail byte for this lead byte (0xEB ends the Kanji range at 0xEBBF).
bool IsKanjiTrail(std::uint8_t lead, std::uint8_t trail) {
  return InKanji2Data(trail) && (lead != 0xEB || trail <= 0xBF);
}

std::uint32_t KanjiValue(std::uint8_t lead, std::uint8_t trail) {
  // Lead bytes up to 0x9F count from 0x81 and the rest from 0xC1, and each lead step spans 0xC0
  // values. For example, 0x93 0x5F gives 18 * 192 + 31 = 3487.
  const std::uint32_t base = lead <= 0x9F ? 0x81 : 0xC1;
  return (lead - base) * 0xC0 + (trail - 0x40u);
}

}  // namespace

std::int8_t TQRCode::CharClassOf(const std::uint8_t* src, std::int32_t len) const {
  if (src == nullptr || len < 1) return -1;
  const auto c = static_cast<std::int8_t>(charclass[*src]);
  // A Kanji lead byte counts as Kanji only together with a valid trail byte; alone, or as the last
  // byte of the data, it falls back to E8.
  if (c != EK) return c;
  if (len == 1 || !IsKanjiTrail(src[0], src[1])) return E8;
  return EK;
}

// Bits go in most significant first, at bit dwbit of dataword[dwpos]; only 1 bits are ORed in, so
// the buffer must first be zeroed by qrInitDataWord.
void TQRCode::qrAddDataBits(std::int32_t n, std::uint32_t w) {
  for (std::int32_t k = n - 1; k >= 0; --k) {
    if ((w >> k) & 1u) dataword[dwpos] |= static_cast<std::uint8_t>(1u << dwbit);
    if (--dwbit < 0) {
      ++dwpos;
      dwbit = 7;
    }
  }
}

void TQRCode::qrInitDataWord() {
  ZeroMemory(dataword, sizeof dataword);
  dwpos = 0;
  dwbit = 7;
  // With structured append a 20-bit header comes before any segment: mode 3, this symbol's index
  // from 0, the last index, then the parity byte.
  if (FMode == qrConnect) {
    qrAddDataBits(4, 3);  // structured-append mode indicator
    qrAddDataBits(4, static_cast<std::uint32_t>(icount - 1));
    qrAddDataBits(4, static_cast<std::uint32_t>(FCount - 1));
    qrAddDataBits(8, static_cast<std::uint32_t>(FParity));
  }
}

std::int32_t TQRCode::qrRemainedDataBits() const {
  const std::int32_t datawords = vertable[FVersion].ecl[FEclevel].datawords;
  // For example, with 19 data codewords, dwpos 2 and dwbit 5, there are 17 * 8 - 2 = 134 bits
  // still free.
  return (datawords - dwpos) * 8 - (7 - dwbit);
}

std::int32_t TQRCode::qrGetEncodedLength(std::int32_t mode, std::int32_t len) const {
  // Four bits of mode indicator plus the count field. len is in bytes, so Kanji costs 13 bits per
  // two bytes; 8 digits cost 2 * 10 + 7 = 27 data bits.
  std::int32_t bits = 4 + vertable[FVersion].nlen[mode];
  switch (mode) {
    case QR_EM_NUMERIC:
      bits += (len / 3) * 10 + (len % 3 == 1 ? 4 : len % 3 == 2 ? 7 : 0);
      break;
    case QR_EM_ALNUM:
      bits += (len / 2) * 11 + (len % 2 ? 6 : 0);
      break;
    case QR_EM_8BIT:
      bits += len * 8;
      break;
    default:
      bits += (len / 2) * 13;
      break;
  }
  return bits;
}

std::int32_t TQRCode::qrGetSourceRegion(const std::uint8_t* src, std::int32_t len, std::int32_t& mode) const {
  if (len <= 0) return 0;
  const auto cost = [this](std::int32_t m, std::int32_t k) { return qrGetEncodedLength(m, k); };
  const std::uint8_t* p = src;
  std::int32_t left = len;
  const std::int8_t cclass = CharClassOf(p, left);
  if (cclass < 0) return 0;
  std::int32_t n = 0;
  for (;;) {
    // Kanji advances two bytes at a time; CharClassOf gives EK only when a trail byte follows, so
    // left cannot drop below zero.
    while (left > 0 && CharClassOf(p, left) == cclass) {
      const std::int32_t step = cclass == EK ? 2 : 1;
      p += step;
      left -= step;
      n += step;
    }
    if (left == 0) {
      // The class value is returned as the mode index, so class and mode numbering must agree.
      mode = cclass;
      return n;
    }
    const std::int8_t ccnext = CharClassOf(p, left);
    if (cclass == EK || ccnext == EK) {  // a Kanji run is always a segment of its own
      mode = cclass;
      return n;
    }
    // This measures how far the next run of class ccnext reaches, one byte at a time since that
    // run is not Kanji.
    const std::uint8_t* q = p;
    std::int32_t qleft = left;
    std::int32_t m = 0;
    while (qleft > 0 && CharClassOf(q, qleft) == ccnext) {
      ++q;
      --qleft;
      ++m;
    }
    if (cclass > ccnext) {
      // A narrower run: split it off only when that is strictly cheaper; going back to cclass after
      // it costs one more segment header.
      const bool enclosed = qleft > 0 && CharClassOf(q, qleft) == cclass;
      // For example, with count fields of 8 bits for 8-bit and 10 for numeric, take 5 bytes, 3
      // digits, then bytes again. Splitting costs 52 + 24 + 12 = 88 bits against 76 merged, so the
      // digits are absorbed and the scan goes on.
      const std::int32_t split = cost(cclass, n) + cost(ccnext, m) + (enclosed ? cost(cclass, 0) : 0);
      if (split < cost(cclass, n + m)) {
        mode = cclass;
        return n;
      }
      n += m;
      p = q;
      left = qleft;
      continue;
    }
    // A wider run: merge into it unless keeping the narrower segment is strictly cheaper.
    if (cost(cclass, n) + cost(ccnext, m) < cost(ccnext, n + m)) {
      mode = cclass;
      return n;
    }
    mode = ccnext;
    return n + m;
  }
}

void TQRCode::qrAddSegmentData(std::int32_t mode, const std::uint8_t* p, std::int32_t n) {
  switch (mode) {
    case QR_EM_NUMERIC: {
      std::int32_t i = 0;
      for (; i + 3 <= n; i += 3)
        qrAddDataBits(10, static_cast<std::uint32_t>((p[i] - '0') * 100 + (p[i + 1] - '0') * 10 + (p[i + 2] - '0')));
      // Two leftover digits take 7 bits and one leftover digit takes 4, matching
      // qrGetEncodedLength.
      if (n - i == 2) qrAddDataBits(7, static_cast<std::uint32_t>((p[i] - '0') * 10 + (p[i + 1] - '0')));
      if (n - i == 1) qrAddDataBits(4, static_cast<std::uint32_t>(p[i] - '0'));
      break;
    }
    case QR_EM_ALNUM: {
      std::int32_t i = 0;
      for (; i + 2 <= n; i += 2)
        qrAddDataBits(11, static_cast<std::uint32_t>(alnumtable[p[i]] * 45 + alnumtable[p[i + 1]]));
      if (i < n) qrAddDataBits(6, static_cast<std::uint32_t>(alnumtable[p[i]]));
      break;
    }
    case QR_EM_8BIT:
      for (std::int32_t i = 0; i < n; ++i) qrAddDataBits(8, p[i]);
      break;
    default:
      for (std::int32_t i = 0; i + 1 < n; i += 2) qrAddDataBits(13, KanjiValue(p[i], p[i + 1]));
      break;
  }
}

void TQRCode::qrAddTerminator() {
  std::int32_t r = qrRemainedDataBits();
  // When fewer than 4 bits remain, the terminator is only as long as the free space.
  if (r < 4) {
    qrAddDataBits(r, 0);  // the terminator is cut short
    r = 0;
  } else {
    qrAddDataBits(4, 0);
    r -= 4;
  }
  // r counts whole free codewords plus the bits left in the current one, so r % 8 zero bits reach
  // the byte boundary. For example, r = 23 gives 7 zero bits, then PADWORD1 and PADWORD2.
  qrAddDataBits(r % 8, 0);
  r -= r % 8;
  for (bool first = true; r >= 8; r -= 8, first = !first) qrAddDataBits(8, first ? PADWORD1 : PADWORD2);
}

std::int32_t TQRCode::qrEncodeDataWordA() {
  std::int32_t mode = -1;
  qrInitDataWord();
  const std::uint8_t* p = source;
  const std::uint8_t* end = source + srclen;
  std::int32_t n = qrGetSourceRegion(p, srclen, mode);
  while (n > 0 && mode >= 0) {
    // Fit is checked one segment at a time; a segment that does not fit ends the encoding with -1.
    if (qrGetEncodedLength(mode, n) > qrRemainedDataBits()) return -1;
    qrAddDataBits(4, modeid[mode]);
    qrAddDataBits(vertable[FVersion].nlen[mode], static_cast<std::uint32_t>(mode == QR_EM_KANJI ? n / 2 : n));
    qrAddSegmentData(mode, p, n);
    p += n;
    // At the end of the source qrGetSourceRegion returns 0 without touching mode, so FEmodeR gets
    // the last segment's mode, or -1 for an empty source.
    n = qrGetSourceRegion(p, static_cast<std::int32_t>(end - p), mode);
  }
  qrAddTerminator();
  FEmodeR = mode;
  return 0;
}

std::int32_t TQRCode::qrEncodeDataWordM() {
  const std::int32_t e = FEmode;
  qrInitDataWord();
  if (qrGetEncodedLength(e, srclen) > qrRemainedDataBits()) return -1;
  qrAddDataBits(4, modeid[e]);
  qrAddDataBits(vertable[FVersion].nlen[e], static_cast<std::uint32_t>(e == QR_EM_KANJI ? srclen / 2 : srclen));

  const std::uint8_t* p = source;
  // The header is already written when the bytes are checked; any byte the forced mode cannot hold
  // returns -1.
  switch (e) {
    case QR_EM_NUMERIC:
      for (std::int32_t i = 0; i < srclen; ++i)
        if (p[i] < 0x30 || p[i] > 0x39) return -1;
      break;
    case QR_EM_ALNUM:
      for (std::int32_t i = 0; i < srclen; ++i)
        if (p[i] >= 0x80 || alnumtable[p[i]] < 0) return -1;
      break;
    case QR_EM_KANJI:
      for (std::int32_t i = 0; i < srclen; i += 2)
        if (i + 1 >= srclen || !IsKanjiLead(p[i]) || !IsKanjiTrail(p[i], p[i + 1])) return -1;
      break;
    // 8-bit mode takes any byte, so nothing is checked.
    default:
      break;
  }
  qrAddSegmentData(e, p, srclen);
  qrAddTerminator();
  return 0;
}

}  // namespace qrcode
