// The independent oracle: symbols of every version and level drawn into a grayscale picture and read
// back by libzbar. zbar is asked for raw bytes (its binary option), which it also gives for Kanji
// segments (the Shift-JIS bytes), so every comparison is byte for byte with the encoded input.

#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "tests/qrcode/QRCodeTestPeer.h"
#include "tests/qrcode/ZbarOracle.h"

using namespace qrcode;

namespace {

class DecodeSweep : public ::testing::Test {
protected:
  std::unique_ptr<TQRCode> q = std::make_unique<TQRCode>();
  TQRCodeTestPeer peer{*q};
  std::mt19937 random{12345};

  std::vector<std::string> Decode() {
    return qrtest::DecodeMatrix([this](int i, int j) { return peer.Dark(i, j); }, peer.Dimension());
  }

  // Builds and decodes one symbol; the decoded data must be the input.
  void Check(const std::string& data, int version, int level, int emode) {
    SCOPED_TRACE("version " + std::to_string(version) + "-" + "LMQH"[level] + " mode " + std::to_string(emode) +
                 ", " + std::to_string(data.size()) + " bytes");
    ASSERT_EQ(peer.Build(data, version, level, emode), 0);
    const auto found = Decode();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_TRUE(found[0] == data) << "decoded " << found[0].size() << " bytes";
  }

  std::string Bytes(int n) {
    std::string s(static_cast<size_t>(n), '\0');
    for (auto& c : s) c = static_cast<char>(random() & 0xFF);
    return s;
  }
  std::string From(const std::string& alphabet, int n) {
    std::string s(static_cast<size_t>(n), '\0');
    for (auto& c : s) c = alphabet[random() % alphabet.size()];
    return s;
  }
  // n Shift-JIS Kanji characters (lead 0x88-0x9F, trail 0x40-0xFC without 0x7F).
  std::string Kanji(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) {
      s += static_cast<char>(0x88 + random() % 0x18);
      int trail = 0x40 + static_cast<int>(random() % 0xBC);
      if (trail == 0x7F) trail = 0x80;
      s += static_cast<char>(trail);
    }
    return s;
  }
  // Mixed text that makes the automatic encoder switch modes; as long as fits the version.
  std::string Mixed(int version, int level) {
    const std::string pattern = "HTTPS://ROOM.EXAMPLE/ABC/1234567890123456789/room?name=caf\xC3\xA9&n=9876543210;";
    std::string s;
    while (static_cast<int>(s.size()) < peer.Table(version).ecl[level].capacity[QR_EM_8BIT]) s += pattern;
    for (s.resize(static_cast<size_t>(peer.Table(version).ecl[level].capacity[QR_EM_8BIT]));
         peer.Build(s, version, level) != 0; s.pop_back()) {
    }
    return s;
  }
};

TEST_F(DecodeSweep, EveryVersionAndLevel) {
  const std::string digits = "0123456789";
  const std::string alnum = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ $%*+-./:";
  for (int v = 1; v <= QR_VER_MAX; ++v)
    for (int l = 0; l < QR_ECL_MAX; ++l) {
      const auto& cap = peer.Table(v).ecl[l].capacity;
      Check(Bytes(cap[QR_EM_8BIT]), v, l, QR_EM_8BIT);
      Check(From(digits, cap[QR_EM_NUMERIC]), v, l, QR_EM_NUMERIC);
      Check(From(alnum, cap[QR_EM_ALNUM]), v, l, QR_EM_ALNUM);
      Check(Mixed(v, l), v, l, -1);
      Check(Kanji(cap[QR_EM_KANJI]), v, l, -1);
      if (HasFatalFailure()) return;
    }
}

TEST_F(DecodeSweep, AutomaticEncodingUsesSeveralModes) {
  // The sweep's mixed text really is cut into segments of different modes.
  peer.Version() = 10;
  const auto segments = peer.Segments("HTTPS://ROOM.EXAMPLE/ABC/1234567890123456789/room?name=caf\xC3\xA9");
  const std::vector<std::pair<int, int>> expected = {{QR_EM_ALNUM, 25}, {QR_EM_NUMERIC, 19}, {QR_EM_8BIT, 16}};
  EXPECT_EQ(segments, expected);
}

// A structured append of three symbols, drawn side by side in one picture. zbar joins the symbols
// of one set found in the same picture into one result, in the order of their position numbers, and
// checks that they share count and parity; so one result equal to the whole data shows that the
// headers are right. (Decoded one by one, zbar gives no usable data for the later pieces.)
TEST_F(DecodeSweep, StructuredAppendSetOfThree) {
  for (int version : {1, 5, 20}) {
    const std::string data = From("abcdefghijklmnopqrstuvwxyz0123456789", 3 * (version == 1 ? 10 : 60));
    q->SetCode(data);
    q->SetMode(qrConnect);
    q->SetCount(3);  // the repaint splits the data and computes the parity
    ASSERT_EQ(q->Count(), 3);
    ASSERT_EQ(q->Mode(), qrConnect);

    const int dim = peer.Table(version).dimension;
    const int scale = 2;
    const int side = (dim + 8) * scale;
    std::vector<unsigned char> picture(static_cast<size_t>(side) * 3 * side, 255);
    for (int k = 1; k <= 3; ++k) {
      peer.Icount() = k;
      const std::string piece = data.substr(q->GetOffset(k - 1), q->GetOffset(k) - q->GetOffset(k - 1));
      ASSERT_EQ(peer.Build(piece, version, QR_ECL_M), 0);
      int s = 0;
      const auto one = qrtest::RasterizeMatrix([this](int i, int j) { return peer.Dark(i, j); }, dim, scale, s);
      for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) picture[static_cast<size_t>(y) * side * 3 + (k - 1) * side + x] = one[y * side + x];
    }
    const auto found = qrtest::DecodeGray(picture, side * 3, side);
    ASSERT_EQ(found.size(), 1u) << version;
    EXPECT_EQ(found[0], data) << version;
  }
}

}  // namespace
