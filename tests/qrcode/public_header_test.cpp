// The encoder as the application sees it, through qrcode/MQRCode.h alone: its names stay in their
// namespace and its internals out of sight, so the application keeps short names of its own.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Picture.h"
#include "qrcode/MQRCode.h"
#include "tests/qrcode/ZbarOracle.h"

// Names of the application's own. Each clashes with a global declaration of the same name: a
// redefinition, or a function that differs only in its result.
constexpr int NAV = -1;
constexpr int F0 = 100;
constexpr int F1 = 101;
constexpr int EN = 200;
constexpr int EA = 201;
constexpr int E8 = 202;
constexpr int EK = 203;
struct COORD {
  double lat, lon;
};
struct TLeadBytes {
  int count;
};
struct TQRPackedRows {
  int rows;
};
int CopyMemory(void*, const void*, std::uint32_t) { return 1; }
int ZeroMemory(void*, std::uint32_t) { return 2; }

namespace qrcode {
// From inside the encoder's namespace, unqualified lookup reaches the application's names only while
// the public header leaves the encoder's own internals out.
constexpr int SeenF0() { return F0; }
constexpr int SeenEK() { return EK; }
constexpr int SeenNAV() { return NAV; }
}  // namespace qrcode
static_assert(qrcode::SeenF0() == 100 && qrcode::SeenEK() == 203 && qrcode::SeenNAV() == -1,
              "qrcode/MQRCode.h brings in the encoder's internal names");

namespace {

// An application that names the encoder's things by their namespace draws, copies and reads its
// symbol as before.
TEST(EncoderPublicHeader, SymbolThroughQualifiedNames) {
  const std::string address = "https://meet.example.org/CONFERENCE-ROOM";
  auto Qr = std::make_unique<qrcode::TQRCode>();
  Qr->SetAutoVersion(true);
  Qr->SetPxmag(3);
  Qr->SetEmode(qrcode::QR_EM_8BIT);
  Qr->SetCode(address);
  EXPECT_EQ(Qr->Version(), 3);  // 40 bytes: version 3 holds 53 at level L
  graphics::TPicture picture;
  picture.Assign(Qr.get());
  const auto* copy = dynamic_cast<const qrcode::TQRCode*>(picture.Graphic());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(qrtest::DecodeBitmap(*copy), std::vector<std::string>{address});
}

}  // namespace
