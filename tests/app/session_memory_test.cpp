// What a session holds after joining a room stays small whatever the room's name, measured through
// the allocator's own figures; the picture it serves is still the encoder's, byte for byte.
#include <malloc.h>

#include <boost/json.hpp>

#include <cstdio>
#include <string>
#include <vector>

#include "app/RoomList.h"
#include "app/URLEncode.h"
#include "platform/web/page/Router.h"
#include "tests/support/HttpClient.h"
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

// Pages opened on an empty list, as a server's first visitors' are; events go through the router and
// each session's sequencer, which keeps its last answer for a replay.
class KeptAnswerTest : public AppFixture {
protected:
  KeptAnswerTest() : sessions_(module_.Title, module_.ServerMessages, Limits()), router_(sessions_, web::StaticFiles("/nonexistent"), {}) {}
  ~KeptAnswerTest() override { sessions_.EndAll(); }

  static web::ServerLimits Limits() {
    web::ServerLimits limits;
    limits.maxSessionsPerAddress = limits.maxSessions;
    return limits;
  }

  std::string OpenPage() {
    web::HttpResponse page;
    router_.Handle(web::HttpRequest{"GET", "/", {}, {}, {}, {}}, [&](web::HttpResponse r) { page = std::move(r); });
    return testhttp::SessionOf(page.JoinedBody());
  }

  // The answer to the tick, as the connection would send it without gzip.
  std::string Tick(const std::string& session, std::int64_t seq) {
    web::HttpResponse answer;
    const std::string target = "/event?session=" + session + "&seq=" + std::to_string(seq);
    router_.Handle(web::HttpRequest{"POST", target, testhttp::EventBody(session, seq, "UniTimer1", "OnTimer"), {}, {}, {}},
                   [&](web::HttpResponse r) { answer = std::move(r); });
    EXPECT_EQ(answer.status, 200);
    return answer.JoinedBody();
  }

  web::SessionManager sessions_;
  web::Router router_;
};

// Mended: the sequencer kept each session's last answer whole; after 2,000 new rooms every session
// opened on the empty list kept the 2,000 names, about 200 KiB, until it was reaped.
TEST_F(KeptAnswerTest, ASessionKeepsLittleOfTheLongListItWasLastSentAndReplaysItWordForWord) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizer's allocator keeps its own figures";
#endif
  constexpr int kSessions = 40, kRooms = 2000;
  std::vector<std::string> ids;
  for (int i = 0; i < kSessions; ++i) ids.push_back(OpenPage());
  for (const auto& id : ids) ASSERT_EQ(Tick(id, 1), "{\"changes\":[]}");
  for (int i = 0; i < kRooms; ++i)
    ASSERT_EQ(mRoomList->AddIfAbsent(std::u16string(1, static_cast<char16_t>(0x4E00 + i)) + LongCjkName(i).substr(0, 32),
                                     web::ClientAddress::Of(boost::asio::ip::make_address_v4(0x0a000000u + static_cast<unsigned>(i / 100)))),
              TRoomList::TAddResult::Added);
  // The first answer renders the blocks every later one shares.
  const std::string first = Tick(ids[0], 2);
  ASSERT_GT(first.size(), static_cast<std::size_t>(kRooms) * 90);
  const std::size_t before = BytesInUse();
  for (int i = 1; i < kSessions; ++i) ASSERT_EQ(Tick(ids[i], 2), first);
  const std::size_t after = BytesInUse();
  EXPECT_LT((after - std::min(after, before)) / (kSessions - 1), 32u * 1024) << "bytes a session keeps of an answer of " << first.size();
  // A retried tick gets the same bytes again, and the list is applied once.
  for (const int i : {0, kSessions - 1}) EXPECT_EQ(Tick(ids[i], 2), first) << i;
  const json::value answer = json::parse(first);
  EXPECT_EQ(answer.at("changes").at(0).at("props").at("items").as_array().size(), static_cast<std::size_t>(kRooms));
}

}  // namespace
