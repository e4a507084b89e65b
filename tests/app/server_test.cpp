// The whole server in this process on a port the system chose: two sessions over HTTP share the
// room list.
#include <gtest/gtest.h>

#include <boost/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <thread>
#include <vector>
#include <unistd.h>

#include "app/RoomList.h"
#include "app/ServerModule.h"
#include "platform/web/controls/PictureJpegCache.h"
#include "platform/web/session/Session.h"
#include "platform/web/session/SessionManager.h"
#include "platform/rtl/UString.h"
#include "tests/support/HttpClient.h"
#include "tests/support/OpenerRecord.h"
#include "tests/qrcode/ZbarOracle.h"
#include "tests/support/WaitFor.h"
#include "tests/web/Inflate.h"
#include "tests/web/PictureJpegCacheTestPeer.h"

namespace fs = std::filesystem;
namespace json = boost::json;

namespace {

class ServerTest : public testing::Test {
protected:
  void SetUp() override {
    // A fake opener first on PATH records the start page instead of opening a browser.
    folder_ = fs::temp_directory_path() / ("tessaly-server-" + std::to_string(::getpid()));
    fs::create_directories(folder_);
    std::ofstream(folder_ / "xdg-open") << "#!/bin/sh\n" << testopener::RecordingScript(folder_ / "opened");
    fs::permissions(folder_ / "xdg-open", fs::perms::owner_all);
    savedPath_ = std::getenv("PATH");
    setenv("PATH", (folder_.string() + ":" + savedPath_).c_str(), 1);
    module_ = std::make_unique<TUniServerModule>();
    module_->Prepare({});
    // Port 0: the system picks a free port as the server binds it, so no other process can take it
    // between a probe and the bind.
    module_->Port = 0;
    module_->Limits = limits_;
    module_->Start();
    port_ = module_->ListeningPort();
    ASSERT_NE(port_, 0);
  }
  void TearDown() override {
    module_->Shutdown();
    module_.reset();
    setenv("PATH", savedPath_.c_str(), 1);
    // The opener runs in the background; its folder goes once it has written its record.
    testopener::WaitForRecord(folder_ / "opened");
    fs::remove_all(folder_);
  }

  struct Page {
    std::unique_ptr<testhttp::Client> client;
    std::string session;
    std::int64_t seq = 0;
  };

  Page Open(const char* source = "127.0.0.1") {
    Page page{std::make_unique<testhttp::Client>(port_, source), {}, 0};
    const auto reply = page.client->Get("/?RefreshTime=20240326143005");
    EXPECT_EQ(reply.status, 200);
    // The application title is the HTTP server's name too.
    EXPECT_EQ(reply.headers[testhttp::http::field::server], "Tessaly Video Conference");
    EXPECT_NE(reply.body.find("<title>Tessaly Video Conference</title>"), std::string::npos);
    page.session = testhttp::SessionOf(reply.body);
    EXPECT_FALSE(page.session.empty());
    return page;
  }

  json::value Event(Page& page, const std::string& control, const std::string& event, json::object values = {}) {
    const auto reply = page.client->Post("/event", testhttp::EventBody(page.session, ++page.seq, control, event, std::move(values)));
    EXPECT_EQ(reply.status, 200) << reply.body;
    return reply.contentType.starts_with("application/json") ? json::parse(reply.body) : json::value();
  }

  static const json::value* Prop(const json::value& answer, std::string_view control, std::string_view prop) {
    for (const auto& change : answer.at("changes").as_array())
      if (change.at("do").as_string() == "set" && change.at("control").as_string() == control)
        if (const auto* value = change.at("props").as_object().if_contains(prop)) return value;
    return nullptr;
  }

  web::ServerLimits limits_;  // a derived fixture makes them small
  fs::path folder_;
  std::string savedPath_;
  std::uint16_t port_ = 0;
  std::unique_ptr<TUniServerModule> module_;
};

TEST_F(ServerTest, TwoSessionsSeeARoomOfTheSharedListAtTheirNextTick) {
  ASSERT_NE(mRoomList, nullptr);
  Page first = Open(), second = Open();
  EXPECT_NE(first.session, second.session);
  mRoomList->AddIfAbsent(u"ROOM A", {});
  mRoomList->AddIfAbsent(u"ROOM B", {});
  for (Page* page : {&first, &second}) {
    const json::value answer = Event(*page, "UniTimer1", "OnTimer");
    const json::value* items = Prop(answer, "lsRoomList", "items");
    ASSERT_NE(items, nullptr);
    EXPECT_EQ(*items, json::parse(R"(["ROOM A","ROOM B"])"));
  }
  // A selection in one session survives its ticks and belongs to it alone.
  json::value answer = Event(first, "lsRoomList", "OnClick", {{"lsRoomList", 1}});
  EXPECT_EQ(*Prop(answer, "edRoomAddress", "text"), "ROOM B");
  answer = Event(first, "UniTimer1", "OnTimer", {{"lsRoomList", 1}});
  EXPECT_EQ(Prop(answer, "lsRoomList", "itemIndex"), nullptr);
  answer = Event(second, "lsRoomList", "OnClick", {{"lsRoomList", -1}});
  EXPECT_EQ(Prop(answer, "edRoomAddress", "text"), nullptr);
  // The start page went to the opener.
  const std::string address = testopener::WaitForRecord(folder_ / "opened");
  // It names the port in use, given before the server listens.
  EXPECT_TRUE(std::regex_match(address, std::regex("http://localhost:" + std::to_string(module_->GetTcpPort()) +
                                                   "\\?RefreshTime=[0-9]{14}")))
      << address;
}

// Over HTTP the share of new rooms is counted by the address that loaded the page.
TEST_F(ServerTest, EachAddressHasItsOwnShareOfNewRooms) {
  Page first = Open(), second = Open(), elsewhere = Open("127.0.0.2");
  for (int i = 0; i < MaxNewRoomsPerAddress; ++i) {
    Page& page = i % 2 ? second : first;
    ASSERT_NE(Prop(Event(page, "Create", "OnClick", {{"edRoom", "R" + std::to_string(i)}}), "ChatRoom", "html"), nullptr);
  }
  const json::value refused = Event(second, "Create", "OnClick", {{"edRoom", "ONE MORE"}});
  EXPECT_EQ(Prop(refused, "ChatRoom", "html"), nullptr);
  EXPECT_EQ(refused.at("changes").at(0).at("text"), "Too many new rooms from your address: try again later");
  EXPECT_NE(Prop(Event(elsewhere, "Create", "OnClick", {{"edRoom", "ONE MORE"}}), "ChatRoom", "html"), nullptr);
  EXPECT_EQ(mRoomList->Count(), MaxNewRoomsPerAddress + 1);
}

// Mended: a value holding an unpaired UTF-16 surrogate, as JSON.stringify writes one, was refused
// whole (400), and so was every tick the page sent with it after. It is taken with U+FFFD in its
// place, as a browser encodes such text; a whole pair and an escaped backslash stay what they are.
TEST_F(ServerTest, AnUnpairedSurrogateIsTakenAsTheReplacementCharacter) {
  struct Case {
    const char* escaped;   // the room name as the browser's JSON has it
    std::u16string named;  // the room made
  };
  const Case cases[] = {
      {"A\\ud83dB", u"A\uFFFDB"},
      {"B\\uDE00", u"B\uFFFD"},
      {"\\ude00\\ud83dC", u"\uFFFD\uFFFDC"},
      {"D\\ud83d\\ud83d\\ude00", u"D\uFFFD\U0001F600"},
      {"E\\ud83d\\u0041", u"E\uFFFDA"},
      {"F\\\\ud83d", u"F\\UD83D"},
  };
  Page page = Open();
  for (const Case& c : cases) {
    std::string body = testhttp::EventBody(page.session, ++page.seq, "Create", "OnClick", {{"edRoom", "@NAME@"}});
    body.replace(body.find("@NAME@"), 6, c.escaped);
    const auto answer = page.client->Post("/event", body);
    EXPECT_EQ(answer.status, 200) << c.escaped << ": " << answer.body;
    EXPECT_NE(mRoomList->IndexOf(c.named), -1) << c.escaped;
    EXPECT_EQ(Event(page, "UniTimer1", "OnTimer").as_object().count("error"), 0u) << c.escaped;
  }
}

// A QR picture, kept compact and its file made when asked, is served at its own session's address
// alone, the same bytes each time.
TEST_F(ServerTest, AQrPictureIsServedAtItsOwnSessionsAddressAlone) {
  Page owner = Open(), other = Open();
  const json::value answer = Event(owner, "Create", "OnClick", {{"edRoom", "ROOM OF ITS OWN"}});
  const json::value* src = Prop(answer, "QrCodeImage", "src");
  ASSERT_NE(src, nullptr);
  const std::string address(src->as_string());
  const auto first = owner.client->Get(address);
  EXPECT_EQ(first.status, 200);
  EXPECT_EQ(first.contentType, "image/jpeg");
  EXPECT_EQ(qrtest::DecodeJpeg(first.body), std::vector<std::string>{"https://meet.jit.si/ROOM+OF+ITS+OWN"});
  EXPECT_EQ(other.client->Get(address).body, first.body);
  std::string elsewhere = address;
  elsewhere.replace(elsewhere.find(owner.session), owner.session.size(), other.session);
  EXPECT_EQ(other.client->Get(elsewhere).status, 404);
}

// Mended: every GET and HEAD of a QR picture made its JPEG again (about 1 ms for a long room name).
// The file is made once and kept for the whole server: fetched again, or asked for by HEAD (which
// gets the GET's length and no body), it is not made again; a new picture of the session gets a new
// address, and the old one finds nothing.
TEST_F(ServerTest, APictureFetchedAgainIsNotMadeAgainAndANewOneIsNeverAnsweredWithTheOld) {
  const web::TPictureJpegCache& made = web::PictureJpegCacheTestPeer::Of(*module_->Sessions());
  Page page = Open();
  const auto create = [&](const char* room) {
    const json::value answer = Event(page, "Create", "OnClick", {{"edRoom", room}});
    const json::value* src = Prop(answer, "QrCodeImage", "src");
    return src ? std::string(src->as_string()) : std::string();
  };
  const auto head = [&](const std::string& address) { return page.client->Send(testhttp::http::verb::head, address); };
  const std::string first = create("FIRST ROOM");
  ASSERT_FALSE(first.empty());
  const std::uint64_t before = web::PictureJpegCacheTestPeer::Made(made);
  const auto got = page.client->Get(first);
  ASSERT_EQ(got.status, 200);
  EXPECT_EQ(qrtest::DecodeJpeg(got.body), std::vector<std::string>{"https://meet.jit.si/FIRST+ROOM"});
  EXPECT_EQ(web::PictureJpegCacheTestPeer::Made(made), before + 1);
  EXPECT_EQ(page.client->Get(first).body, got.body);
  const auto asked = head(first);
  EXPECT_EQ(asked.status, 200);
  EXPECT_EQ(asked.contentType, "image/jpeg");
  EXPECT_EQ(asked.headers[testhttp::http::field::content_length], std::to_string(got.body.size()));
  EXPECT_EQ(web::PictureJpegCacheTestPeer::Made(made), before + 1) << "fetched again or asked for by HEAD, the picture was made again";
  // A HEAD first makes the file once; the GET after it is the same file.
  const std::string second = create("SECOND ROOM");
  ASSERT_NE(second, first);
  const auto headFirst = head(second);
  EXPECT_EQ(headFirst.status, 200);
  const auto secondGot = page.client->Get(second);
  EXPECT_EQ(web::PictureJpegCacheTestPeer::Made(made), before + 2);
  EXPECT_EQ(headFirst.headers[testhttp::http::field::content_length], std::to_string(secondGot.body.size()));
  EXPECT_EQ(qrtest::DecodeJpeg(secondGot.body), std::vector<std::string>{"https://meet.jit.si/SECOND+ROOM"});
  EXPECT_EQ(page.client->Get(first).status, 404);
  EXPECT_EQ(head(first).status, 404);
}

// Mended: a dialog's result of 4294967302 was cut to 6 and taken as Yes. It is refused as any
// malformed event is (400), in its place in the page's order, and the dialog still waits for its
// answer.
TEST_F(ServerTest, ADialogResultOutOfRangeIsRefusedInItsPlace) {
  mRoomList->AddIfAbsent(u"MY ROOM", {});
  Page page = Open();
  const json::value asked = Event(page, "Create", "OnClick", {{"edRoom", "MY ROOM"}});
  const json::value* confirm = nullptr;
  for (const auto& change : asked.at("changes").as_array())
    if (change.at("do") == "confirm") confirm = &change;
  ASSERT_NE(confirm, nullptr) << json::serialize(asked);
  const std::string id = std::to_string(confirm->at("id").as_int64());
  const std::string seq = std::to_string(++page.seq);
  const auto refused = page.client->Post("/event?session=" + page.session + "&seq=" + seq,
                                         R"({"session":")" + page.session + R"(","seq":)" + seq +
                                             R"(,"control":"","event":"OnDialog","dialog":)" + id + R"(,"result":4294967302})");
  EXPECT_EQ(refused.status, 400);
  EXPECT_EQ(refused.body, "Malformed event");
  // The events after it run, and Yes still joins.
  EXPECT_EQ(Prop(Event(page, "UniTimer1", "OnTimer"), "ChatRoom", "html"), nullptr);
  const auto yes = page.client->Post("/event", R"({"session":")" + page.session + R"(","seq":)" + std::to_string(++page.seq) +
                                                   R"(,"control":"","event":"OnDialog","dialog":)" + id + R"(,"result":6})");
  ASSERT_EQ(yes.status, 200);
  EXPECT_NE(Prop(json::parse(yes.body), "ChatRoom", "html"), nullptr);
}

TEST_F(ServerTest, ShutdownEndsTheSessionsBeforeTheRoomListIsFreed) {
  Page page = Open();
  EXPECT_EQ(module_->Sessions()->Count(), 1u);
  module_->Shutdown();
  EXPECT_EQ(mRoomList, nullptr);
  EXPECT_EQ(module_->Sessions(), nullptr);
}

class SmallServerTest : public ServerTest {
protected:
  SmallServerTest() {
    limits_.maxSessionsPerAddress = 3;
    limits_.stopDrain = std::chrono::seconds(3);
  }
};

TEST_F(SmallServerTest, OneAddressFillsOnlyItsShareOfSessions) {
  std::vector<Page> pages;
  for (int i = 0; i < 3; ++i) pages.push_back(Open());
  testhttp::Client more(port_);
  const auto full = more.Get("/");
  EXPECT_EQ(full.status, 503);
  EXPECT_EQ(full.headers["Retry-After"], std::to_string(limits_.retryAfter.count()));
  // Another address gets its page and ticks; the full one still ticks.
  Page other = Open("127.0.0.2");
  mRoomList->AddIfAbsent(u"ROOM A", {});
  EXPECT_NE(Prop(Event(other, "UniTimer1", "OnTimer"), "lsRoomList", "items"), nullptr);
  EXPECT_NE(Prop(Event(pages.front(), "UniTimer1", "OnTimer"), "lsRoomList", "items"), nullptr);
  EXPECT_EQ(module_->Sessions()->Count(), 4u);
}

// Mended: every HEAD / made a whole session, so an address's health checks filled its share and
// its next page got 503.
TEST_F(SmallServerTest, HeadOfThePageMakesNoSessionAndSaysWhatAPageWouldBe) {
  testhttp::Client checker(port_);
  const auto page = checker.Get("/");
  ASSERT_EQ(page.status, 200);
  auto& sessions = *module_->Sessions();
  ASSERT_EQ(sessions.Count(), 1u);
  for (const bool gzip : {false, true}) {
    for (int i = 0; i < 5; ++i) {
      const std::string request = std::string("HEAD / HTTP/1.1\r\nHost: x\r\n") +
                                  (gzip ? "Accept-Encoding: gzip\r\n" : "") + "\r\n";
      const auto head = checker.Raw(request, true);
      EXPECT_EQ(head.status, 200);
      EXPECT_EQ(head.body, "");
      EXPECT_EQ(head.headers[testhttp::http::field::content_type], page.headers[testhttp::http::field::content_type]);
      EXPECT_EQ(head.headers[testhttp::http::field::vary], "Accept-Encoding");
      EXPECT_EQ(head.headers[testhttp::http::field::content_encoding], gzip ? "gzip" : "");
      EXPECT_EQ(head.headers[testhttp::http::field::content_length], "");
    }
  }
  EXPECT_EQ(sessions.Count(), 1u);
  // The address's share is whole: two more pages open.
  std::vector<Page> pages;
  for (int i = 0; i < 2; ++i) pages.push_back(Open());
  EXPECT_EQ(sessions.Count(), 3u);
  // The connection reads cleanly after the bodiless answers.
  EXPECT_EQ(checker.Get("/nothing").status, 404);
}

TEST_F(SmallServerTest, ReapingGivesAnAddressItsShareBack) {
  // Every session below is heard from after this, however long making them takes.
  const auto started = std::chrono::steady_clock::now();
  std::vector<Page> pages;
  for (int i = 0; i < 3; ++i) pages.push_back(Open());
  testhttp::Client more(port_);
  EXPECT_EQ(more.Get("/").status, 503);
  // Enough sessions of other clients that the reaper walks the table in several slices.
  auto& sessions = *module_->Sessions();
  for (int i = 0; i < 3000; ++i) {
    const auto other = web::ClientAddress::Of(boost::asio::ip::make_address_v4(0x0a000000u + static_cast<unsigned>(i)));
    ASSERT_NE(sessions.Create(other), nullptr);
  }
  const auto later = std::chrono::steady_clock::now() + limits_.sessionIdle;
  sessions.ReapIdle(started + limits_.sessionIdle - std::chrono::seconds(1));
  EXPECT_EQ(sessions.Count(), 3003u);
  // One page is heard from after the others: it alone stays.
  sessions.Find(pages.front().session)->Touch(later);
  sessions.ReapIdle(later + std::chrono::seconds(1));
  EXPECT_EQ(sessions.Count(), 1u);
  EXPECT_NE(sessions.Find(pages.front().session), nullptr);
  EXPECT_EQ(sessions.CountOf(web::ClientAddress::Of(boost::asio::ip::make_address("127.0.0.1"))), 1u);
  EXPECT_EQ(more.Get("/").status, 200);
}

TEST_F(SmallServerTest, StopAnswersTheRequestInFlightAndClosesTheIdle) {
  Page busy = Open(), idle = Open();
  mRoomList->AddIfAbsent(u"ROOM A", {});
  auto session = module_->Sessions()->Find(busy.session);
  ASSERT_NE(session, nullptr);
  const std::string body = testhttp::EventBody(busy.session, ++busy.seq, "UniTimer1", "OnTimer");
  std::thread stopping;
  boost::system::error_code idleEnd;
  // The session's lock held here keeps the tick in flight on the server while the stop begins.
  session->Sequencer().Locked([&] {
    // The server marks the session heard from once it has read the tick, just before the tick
    // waits for this lock.
    const auto unheard = std::chrono::steady_clock::time_point{};
    session->Touch(unheard);
    testhttp::net::write(busy.client->Socket(),
                         testhttp::net::buffer("POST /event HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
                                               "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body));
    ASSERT_TRUE(testwait::WaitFor([&] { return session->LastSeen() != unheard; }));
    stopping = std::thread([this] { module_->Shutdown(); });
    // The stop has begun once it has closed the idle connection.
    char byte;
    idle.client->Socket().read_some(testhttp::net::buffer(&byte, 1), idleEnd);
  });
  session.reset();
  const auto answer = busy.client->Read();
  stopping.join();
  EXPECT_EQ(answer.status, 200);
  EXPECT_EQ(answer.headers[testhttp::http::field::connection], "close");
  EXPECT_NE(answer.body.find("lsRoomList"), std::string::npos);
  EXPECT_EQ(mRoomList, nullptr);
  EXPECT_EQ(idleEnd, testhttp::net::error::eof);
}

}  // namespace

namespace {

// A page and its events in gzip for a client that accepts it, with a long list: the page joins the
// list's shared rendering, a tick that sends the list is compressed, a small answer is not.
TEST_F(ServerTest, AnswersGoInGzipToAClientThatAcceptsIt) {
  std::vector<std::string> names;
  for (int i = 0; i < 40; ++i) {
    names.push_back("ROOM " + std::to_string(i) + " " + std::string(90, static_cast<char>('A' + i % 26)));
    mRoomList->AddIfAbsent(rtl::Utf8ToUtf16(names.back()), {});
  }
  testhttp::Client client(port_);
  auto get = [&](const std::string& encoding) {
    return client.Raw("GET / HTTP/1.1\r\nHost: x\r\n" + encoding + "\r\n");
  };
  const auto page = get("Accept-Encoding: gzip\r\n");
  ASSERT_EQ(page.status, 200);
  EXPECT_EQ(page.headers[testhttp::http::field::content_encoding], "gzip");
  EXPECT_EQ(page.headers[testhttp::http::field::vary], "Accept-Encoding");
  const std::string html = testgzip::Gunzip(page.body).value_or("");
  std::smatch match;
  ASSERT_TRUE(std::regex_search(html, match, std::regex("\"session\":\"([0-9a-f]{32})\"")));
  const std::string session = match[1];
  for (const auto& name : names) EXPECT_NE(html.find("\"" + name + "\""), std::string::npos) << name;
  const auto plain = get("");
  EXPECT_EQ(plain.headers[testhttp::http::field::content_encoding], "");
  EXPECT_NE(plain.body.find("\"" + names.back() + "\""), std::string::npos);

  std::int64_t seq = 0;
  auto tick = [&](const std::string& encoding) {
    const std::string body = json::serialize(json::object{{"session", session}, {"seq", ++seq}, {"control", "UniTimer1"}, {"event", "OnTimer"}});
    return client.Raw("POST /event HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n" + encoding +
                      "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
  };
  // Rooms made since the page: the tick sends them, in gzip.
  std::vector<std::string> later;
  for (int i = 0; i < 40; ++i) {
    later.push_back("LATER " + std::to_string(i) + " " + std::string(90, static_cast<char>('a' + i % 26)));
    mRoomList->AddIfAbsent(rtl::Utf8ToUtf16(later.back()), {});
  }
  const auto full = tick("Accept-Encoding: gzip, br\r\n");
  ASSERT_EQ(full.status, 200);
  EXPECT_EQ(full.headers[testhttp::http::field::content_encoding], "gzip");
  EXPECT_EQ(full.headers[testhttp::http::field::vary], "Accept-Encoding");
  const json::value answer = json::parse(testgzip::Gunzip(full.body).value_or("null"));
  const json::value* append = Prop(answer, "lsRoomList", "append");
  ASSERT_NE(append, nullptr) << json::serialize(answer);
  EXPECT_EQ(append->at("from"), 40);
  EXPECT_EQ(append->at("items").as_array().size(), later.size());
  EXPECT_EQ(append->at("items").as_array().back().as_string(), later.back());
  const auto small = tick("Accept-Encoding: gzip\r\n");
  EXPECT_EQ(small.status, 200);
  EXPECT_EQ(small.headers[testhttp::http::field::content_encoding], "");
  EXPECT_NO_THROW(json::parse(small.body));

  // The QR code's JPEG goes as it is, whatever the client accepts.
  const std::string create = json::serialize(json::object{{"session", session}, {"seq", ++seq}, {"control", "Create"},
                                                          {"event", "OnClick"}, {"values", {{"edRoom", "GZIP ROOM"}}}});
  const auto made = client.Raw("POST /event HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\nContent-Length: " +
                               std::to_string(create.size()) + "\r\n\r\n" + create);
  const json::value madeAnswer = json::parse(made.body);
  const json::value* src = Prop(madeAnswer, "QrCodeImage", "src");
  ASSERT_NE(src, nullptr) << made.body;
  const auto jpeg = client.Raw("GET " + std::string(src->as_string()) + " HTTP/1.1\r\nHost: x\r\nAccept-Encoding: gzip\r\n\r\n");
  EXPECT_EQ(jpeg.status, 200);
  EXPECT_EQ(jpeg.contentType, "image/jpeg");
  EXPECT_GT(jpeg.body.size(), 1024u);
  EXPECT_TRUE(jpeg.body.starts_with("\xFF\xD8"));
  EXPECT_EQ(jpeg.headers[testhttp::http::field::content_encoding], "");
}

}  // namespace
