// Data encoding: the worked codeword vectors, the cost-based segmentation, the forced modes and the
// structured-append header.

#include <gtest/gtest.h>

#include <memory>
#include <sstream>

#include "tests/qrcode/QRCodeTestPeer.h"

using namespace qrcode;

namespace {

// Parses whitespace-separated hexadecimal tokens into bytes; for example "10 20 0C" gives {0x10,
// 0x20, 0x0C}. A token that is not hexadecimal makes std::stoi throw.
std::vector<std::uint8_t> Hex(const std::string& text) {
  std::vector<std::uint8_t> out;
  std::istringstream in(text);
  for (std::string h; in >> h;) out.push_back(static_cast<std::uint8_t>(std::stoi(h, nullptr, 16)));
  return out;
}

// The given codewords, then EC 11 alternating up to `total`.
std::vector<std::uint8_t> Padded(const std::string& head, int total) {
  auto out = Hex(head);
  // The fill always starts with 0xEC. For version 1-M, six head codewords and a total of 16 give
  // EC 11 EC 11 EC 11 EC 11 EC 11.
  for (bool first = true; static_cast<int>(out.size()) < total; first = !first) out.push_back(first ? 0xEC : 0x11);
  return out;
}

class EncodingTest : public ::testing::Test {
protected:
  std::unique_ptr<TQRCode> q = std::make_unique<TQRCode>();
  TQRCodeTestPeer peer{*q};

  // Resets version, level, forced mode and qrSingle before every call, so cases do not leak state
  // into each other. Mode -1 takes the automatic path (EncodeA) and any other mode the forced path
  // (EncodeM). 0 means success and -1 means the data did not fit or could not be written.
  int Encode(const std::string& bytes, int version, int level, int emode) {
    peer.Version() = version;
    peer.Level() = level;
    peer.Emode() = emode;
    peer.Mode() = qrSingle;
    peer.SetSource(bytes);
    return emode == -1 ? peer.EncodeA() : peer.EncodeM();
  }
};

TEST_F(EncodingTest, WorkedCodewords) {
  struct Case {
    std::string bytes;
    int level, emode;
    std::string words;
    int emodeR;  // after an automatic encode
  };
  // In "01234567", the header 0001 and the 10-bit count 8 make 10 20. An empty automatic input
  // yields only a terminator byte and no mode, while a forced 8-bit empty input still writes the
  // header 0100 with a zero count.
  const Case cases[] = {
      {"01234567", QR_ECL_M, -1, "10 20 0C 56 61 80", QR_EM_NUMERIC},
      {"AC-42", QR_ECL_L, -1, "20 29 CE E7 21 00", QR_EM_ALNUM},
      {"HELLO world 123", QR_ECL_L, -1, "20 33 0B 78 D1 71 02 5D DB DC 9B 19 08 0C 4C 8C C0", QR_EM_8BIT},
      {"", QR_ECL_L, -1, "00", -1},
      {"", QR_ECL_L, QR_EM_8BIT, "40 00", QR_EM_8BIT},
      {"\x93\x5F\xE4\xAA", QR_ECL_L, -1, "80 26 CF EA A8 00", QR_EM_KANJI},
      {"\xE2\x82\xAC", QR_ECL_L, -1, "80 1C 81 20 0D 60 00", QR_EM_8BIT},
      {"AB", QR_ECL_L, QR_EM_ALNUM, "20 11 CD 00", QR_EM_ALNUM},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    peer.EmodeR() = c.emode;  // as the Emode writer leaves it
    ASSERT_EQ(Encode(c.bytes, 1, c.level, c.emode), 0);
    // The expected words are padded up to the data codeword count of version 1 at the case's
    // level.
    const int total = peer.Table(1).ecl[c.level].datawords;
    EXPECT_EQ(peer.DataWords(), Padded(c.words, total));
    if (c.emode == -1) {
      EXPECT_EQ(peer.EmodeR(), c.emodeR);
    }
  }
}

// Segments returns (mode, length) pairs. Switching mode costs a header, so "abc12345def" stays one
// 8-bit run, while six digits ("abc123456def") are worth their own numeric segment. The byte pair
// EB BF still counts as Kanji, but EB C0 does not.
TEST_F(EncodingTest, SegmentationByCost) {
  using S = std::vector<std::pair<int, int>>;
  struct Case {
    std::string bytes;
    S segments;
  };
  const Case cases[] = {
      {"AC-42", {{QR_EM_ALNUM, 5}}},
      {"HELLO world 123", {{QR_EM_ALNUM, 6}, {QR_EM_8BIT, 9}}},
      {"123ab", {{QR_EM_8BIT, 5}}},
      {"abc123456def", {{QR_EM_8BIT, 3}, {QR_EM_NUMERIC, 6}, {QR_EM_8BIT, 3}}},
      {"abc12345def", {{QR_EM_8BIT, 11}}},
      {"abc12345", {{QR_EM_8BIT, 3}, {QR_EM_NUMERIC, 5}}},
      {"ABCDEF1234567890", {{QR_EM_ALNUM, 6}, {QR_EM_NUMERIC, 10}}},
      {"12345abc", {{QR_EM_NUMERIC, 5}, {QR_EM_8BIT, 3}}},
      {"\x81", {{QR_EM_8BIT, 1}}},
      {"\x81\x20", {{QR_EM_8BIT, 2}}},
      {"\xEB\xC0", {{QR_EM_8BIT, 2}}},
      {"\xEB\xBF", {{QR_EM_KANJI, 2}}},
      {"\xE2\x82\xAC", {{QR_EM_KANJI, 2}, {QR_EM_8BIT, 1}}},
  };
  // Version 1 is fixed because the width of each count field depends on the version.
  peer.Version() = 1;
  for (const Case& c : cases) EXPECT_EQ(peer.Segments(c.bytes), c.segments) << c.bytes;
  // 130 bits for the two segments of «HELLO world 123»
  EXPECT_EQ(peer.EncodedLength(QR_EM_ALNUM, 6) + peer.EncodedLength(QR_EM_8BIT, 9), 130);
}

TEST_F(EncodingTest, CapacityLimitsAndExactFits) {
  // 41 digits take 4 + 10 + 13 × 10 + 7 = 151 bits. Version 1-L holds 19 codewords, or 152 bits,
  // so one bit is left for the terminator.
  EXPECT_EQ(Encode(std::string(41, '7'), 1, QR_ECL_L, -1), 0);
  EXPECT_EQ(peer.EncodedLength(QR_EM_NUMERIC, 41), 151);
  EXPECT_EQ(peer.DataWords().back() & 1, 0);  // a 1-bit terminator, no pad codeword
  EXPECT_NE(peer.DataWords().back(), 0x11);
  // 42 digits need 4 + 10 + 14 × 10 = 154 bits, which is more than 152.
  EXPECT_EQ(Encode(std::string(42, '7'), 1, QR_ECL_L, -1), -1);
  // 17 bytes take 4 + 8 + 136 = 148 bits, and 18 bytes would need 156.
  EXPECT_EQ(Encode(std::string(17, 'x'), 1, QR_ECL_L, QR_EM_8BIT), 0);
  EXPECT_EQ(Encode(std::string(18, 'x'), 1, QR_ECL_L, QR_EM_8BIT), -1);
}

// A forced mode returns -1 as soon as one byte cannot be written in it. Examples are lowercase
// letters in alphanumeric mode, an odd byte count in Kanji mode, and a pair outside the Kanji
// ranges.
TEST_F(EncodingTest, ForcedModesRefuseBytesTheyCannotWrite) {
  struct Case {
    std::string bytes;
    int emode, result;
  };
  const Case cases[] = {
      {"12a", QR_EM_NUMERIC, -1}, {"123", QR_EM_NUMERIC, 0},     {"ab", QR_EM_ALNUM, -1},
      {"AB", QR_EM_ALNUM, 0},     {"\xFF", QR_EM_ALNUM, -1},     {"\x93\x5F\xE4", QR_EM_KANJI, -1},
      {"\xEB\xC0", QR_EM_KANJI, -1}, {"\xEB\xBF", QR_EM_KANJI, 0}, {"\x93\x5F\xE4\xAA", QR_EM_KANJI, 0},
      {"\x20\x41", QR_EM_KANJI, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(Encode(c.bytes, 1, QR_ECL_L, c.emode), c.result) << c.bytes;
}

// Twenty 8-bit bytes need 4 + 8 + 160 bits, more than the 152 available. EmodeR must keep the
// value it had before the call.
TEST_F(EncodingTest, FailedAutomaticEncodeKeepsTheEffectiveMode) {
  peer.EmodeR() = QR_EM_NUMERIC;
  EXPECT_EQ(Encode(std::string(20, 'a'), 1, QR_ECL_L, -1), -1);
  EXPECT_EQ(peer.EmodeR(), QR_EM_NUMERIC);
}

// The header is 0011, then position Icount - 1 = 0, then Count - 1 = 1 in four bits each, then the
// parity 0x5A. This gives 30 15 A, and the alphanumeric header 0010 of "HELLO" completes A2.
TEST_F(EncodingTest, StructuredAppendHeaderComesFirst) {
  peer.Version() = 1;
  peer.Level() = QR_ECL_L;
  peer.Emode() = -1;
  peer.Mode() = qrConnect;
  peer.Icount() = 1;
  peer.Count() = 2;
  peer.Parity() = 0x5A;
  peer.SetSource("HELLO");
  ASSERT_EQ(peer.EncodeA(), 0);
  EXPECT_EQ(peer.DataWords(), Padded("30 15 A2 02 B0 B7 8C C0 00", 19));
}

}  // namespace
