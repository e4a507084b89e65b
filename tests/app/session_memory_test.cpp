// What a session holds after joining a room stays small whatever the room's name, measured through
// the allocator's own figures; the picture it serves is still the encoder's, byte for byte.
#include <malloc.h>

#include <boost/json.hpp>

#include <cstdio>
#include <string>
#include <vector>

#include "app/RoomList.h"
#include "app/URLEncode.h"
#include "platform/graphics/Jpeg.h"
#include "qrcode/MQRCode.h"
#include "tests/app/app_fixture.h"
#include "tests/qrcode/ZbarOracle.h"

namespace json = boost::json;

namespace {

using SessionMemoryTest = AppFixture;

std::size_t BytesInUse() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

// A name of 100 CJK characters, different for each n: nine address characters each.
std::u16string LongCjkName(int n) {
  std::u16string name;
  for (int i = 0; i < 100; ++i) name += static_cast<char16_t>(0x4E00 + (n * 100 + i) % 0x5000);
  return name;
}

std::string ServedJpeg(web::TUniGUISession& session, const json::value& answer) {
  const auto* set = AppFixture::Change(answer, "set", "QrCodeImage");
  if (!set) return {};
  const std::string src(set->at("props").at("src").as_string());
  const auto jpeg = session.Images().Find("QrCodeImage", std::stoull(src.substr(src.rfind('/') + 1)));
  return jpeg ? *jpeg : std::string();
}

// The JPEG of the address's symbol, made straight from the encoder.
std::string EncodersJpeg(const std::string& address) {
  qrcode::TQRCode symbol;
  symbol.SetAutoVersion(true);
  symbol.SetPxmag(3);
  symbol.SetEmode(qrcode::QR_EM_8BIT);
  symbol.SetSymbolColor(0x000000);
  symbol.SetBackColor(0xFFFFFF);
  symbol.SetCode(address);
  return graphics::SaveJpeg(symbol);
}

// Mended: a session kept its QR picture whole, the bitmap, a copy of the encoder and the JPEG:
// about 565 KiB for a room of 100 CJK characters.
TEST_F(SessionMemoryTest, ARoomOfALongNameCostsItsSessionsLittleAndTheirPicturesStayTheEncoders) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizer's allocator keeps its own figures";
#endif
  constexpr int kSessions = 40;
  std::vector<std::unique_ptr<web::TUniGUISession>> sessions;
  for (int i = 0; i < kSessions; ++i) sessions.push_back(NewSession());
  std::vector<json::value> answers;
  answers.reserve(kSessions);
  const std::size_t before = BytesInUse();
  for (int i = 0; i < kSessions; ++i)
    answers.push_back(Send(*sessions[i], "Create", "OnClick", {{"edRoom", rtl::Utf16ToUtf8(LongCjkName(i))}}));
  // Each picture fetched, as a browser does; what it made for the answer is gone after it.
  for (int i = 0; i < kSessions; ++i) ASSERT_FALSE(ServedJpeg(*sessions[i], answers[i]).empty());
  const std::size_t after = BytesInUse();
  const std::size_t perSession = (after - std::min(after, before)) / kSessions;
  EXPECT_LT(perSession, 64u * 1024) << "bytes a session holds after joining its room";

  // The first, the middle and the last: the served file is the encoder's, and reads as the address.
  for (const int i : {0, kSessions / 2, kSessions - 1}) {
    const std::string address = "https://meet.jit.si/" + rtl::Utf16ToUtf8(URLEncode(LongCjkName(i)));
    const std::string served = ServedJpeg(*sessions[i], answers[i]);
    EXPECT_EQ(served, EncodersJpeg(address)) << i;
    EXPECT_EQ(qrtest::DecodeJpeg(served), std::vector<std::string>{address}) << i;
    // Asked again, the same bytes.
    EXPECT_EQ(ServedJpeg(*sessions[i], answers[i]), served) << i;
  }
}

}  // namespace
