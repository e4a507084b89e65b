// New rooms per client address: the share of one address in a rolling window, through the form and
// under concurrent creators; and the control characters that a room name never holds.
#include <boost/asio/ip/address.hpp>
#include <boost/json.hpp>

#include <barrier>
#include <chrono>
#include <thread>
#include <vector>

#include "app/NewRoomRate.h"
#include "app/RoomList.h"
#include "tests/app/NewRoomRateTestPeer.h"
#include "tests/app/app_fixture.h"

namespace json = boost::json;

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::hours;
using std::chrono::minutes;
using std::chrono::seconds;

web::ClientAddress Address(const char* text) { return web::ClientAddress::Of(boost::asio::ip::make_address(text)); }

constexpr int kShare = MaxNewRoomsPerAddress;
constexpr auto kWindow = NewRoomsWindow;

// A window that rolls: each room stops counting exactly one window after it was made.
TEST(NewRoomRate, EachRoomCountsForOneWindowFromItsOwnTime) {
  TNewRoomRate rate(3, hours(1));
  const auto a = Address("192.0.2.1"), b = Address("192.0.2.2");
  const Clock::time_point t0{};
  struct Step {
    Clock::duration at;
    const web::ClientAddress* client;
    bool allowed;
  };
  // a makes rooms at 0, 10 and 20 minutes: full until 60 minutes, one free again at each of 60, 70, 80.
  const Step steps[] = {
      {minutes(0), &a, true},   {minutes(10), &a, true},  {minutes(20), &a, true},
      {minutes(30), &a, false}, {minutes(30), &b, true},  {minutes(59), &a, false},
      {minutes(60), &a, true},  {minutes(60), &a, false}, {minutes(69), &a, false},
      {minutes(70), &a, true},  {minutes(80), &a, true},  {minutes(80), &a, false},
  };
  for (const Step& step : steps) {
    const bool allowed = rate.Allows(*step.client, t0 + step.at);
    ASSERT_EQ(allowed, step.allowed) << "at minute " << std::chrono::duration_cast<minutes>(step.at).count() << " for "
                                     << step.client->ToString();
    if (allowed) rate.Record(*step.client, t0 + step.at);
  }
}

// What it keeps is the rooms made within the window: addresses seen long ago are forgotten.
TEST(NewRoomRate, ForgetsWhatLeftTheWindow) {
  TNewRoomRate rate(kShare, kWindow);
  const Clock::time_point t0{};
  for (unsigned i = 0; i < 5000; ++i) {
    const auto client = web::ClientAddress::Of(boost::asio::ip::make_address_v4(0x0a000000u + i));
    ASSERT_TRUE(rate.Allows(client, t0 + seconds(i % 60)));
    rate.Record(client, t0 + seconds(i % 60));
  }
  EXPECT_EQ(NewRoomRateTestPeer::Records(rate), 5000u);
  EXPECT_EQ(NewRoomRateTestPeer::Addresses(rate), 5000u);
  const auto late = Address("192.0.2.9");
  EXPECT_TRUE(rate.Allows(late, t0 + kWindow + minutes(1)));
  rate.Record(late, t0 + kWindow + minutes(1));
  EXPECT_EQ(NewRoomRateTestPeer::Records(rate), 1u);
  EXPECT_EQ(NewRoomRateTestPeer::Addresses(rate), 1u);
}

TEST(NewRoomRate, AnIpv6ClientCountsByItsSlash64) {
  TNewRoomRate rate(1, kWindow);
  const Clock::time_point t0{};
  rate.Record(Address("2001:db8:1:2::1"), t0);
  EXPECT_FALSE(rate.Allows(Address("2001:db8:1:2:ffff::9"), t0));
  EXPECT_TRUE(rate.Allows(Address("2001:db8:1:3::1"), t0));
}

class NewRoomsTest : public AppFixture {
protected:
  NewRoomsTest() {
    mRoomList = std::make_shared<TRoomList>(TRoomListLimits{.now = [this] { return now_; }});
  }

  // Creates a room of that (upper-case) name in the session; the answer's JSON.
  json::value Create(web::TUniGUISession& session, const std::string& name) {
    return Send(session, "Create", "OnClick", {{"edRoom", name}});
  }

  Clock::time_point now_{hours(1000)};
};

// The share's last room is made; the next new name gets the toast and the focus and nothing else;
// rooms in the list are still joined; another address still creates; an hour later the first does.
TEST_F(NewRoomsTest, BeyondItsShareAnAddressGetsTheToastAndStillJoins) {
  const auto home = Address("198.51.100.7");
  auto session = NewSession(home);
  TMainForm& form = Form(*session);
  for (int i = 0; i < kShare; ++i) {
    Create(*session, "ROOM " + std::to_string(i));
    ASSERT_EQ(form.ActualRoom, u"ROOM " + rtl::IntToStr(i));
    now_ += seconds(1);
  }
  ASSERT_EQ(mRoomList->Count(), kShare);
  const std::u16string frame = form.ChatRoom->HTML().Text();
  const std::u16string address = form.edRoomAddress->Text();

  json::value answer = Create(*session, "ONE MORE");
  EXPECT_EQ(answer, json::parse(R"({"changes":[{"do":"toast","text":"Too many new rooms from your address: try again later"},
                                              {"do":"focus","control":"edRoom"}]})"));
  EXPECT_EQ(mRoomList->Count(), kShare);
  EXPECT_EQ(mRoomList->IndexOf(u"ONE MORE"), -1);
  EXPECT_EQ(form.ActualRoom, u"ROOM 99");
  EXPECT_EQ(form.ChatRoom->HTML().Text(), frame);
  EXPECT_EQ(form.edRoomAddress->Text(), address);
  EXPECT_EQ(form.edRoom->Text(), u"ONE MORE");

  // A listed room is still offered and joined, by Create and by double-click.
  Send(*session, "UniTimer1", "OnTimer");
  answer = Create(*session, "ROOM 5");
  const json::object* ask = Change(answer, "confirm");
  ASSERT_NE(ask, nullptr);
  EXPECT_EQ(ask->at("text").as_string(), "Room already exists. Join ?");
  Send(*session, "", "OnDialog", {}, ask->at("id").as_int64(), web::mrYes);
  EXPECT_EQ(form.ActualRoom, u"ROOM 5");
  answer = Send(*session, "lsRoomList", "OnDblClick", {{"lsRoomList", 7}});
  Send(*session, "", "OnDialog", {{"lsRoomList", 7}}, Change(answer, "confirm")->at("id").as_int64(), web::mrYes);
  EXPECT_EQ(form.ActualRoom, u"ROOM 7");

  // Another address, and another page of the same address.
  auto neighbour = NewSession(Address("198.51.100.8"));
  Create(*neighbour, "NEIGHBOUR");
  EXPECT_EQ(Form(*neighbour).ActualRoom, u"NEIGHBOUR");
  auto sameAddress = NewSession(home);
  EXPECT_NE(Change(Create(*sameAddress, "SECOND PAGE"), "toast"), nullptr);
  EXPECT_EQ(mRoomList->Count(), kShare + 1);

  // One window after the first room, one room is free again, and only one.
  now_ = Clock::time_point(hours(1000) + kWindow);
  Create(*session, "ONE MORE");
  EXPECT_EQ(form.ActualRoom, u"ONE MORE");
  EXPECT_NE(Change(Create(*session, "AND ANOTHER"), "toast"), nullptr);
  EXPECT_EQ(mRoomList->Count(), kShare + 2);
}

// Four pages of one address creating as fast as they can: the check and the append are one step,
// so the list grows by the share and no more; another address then creates at once.
TEST_F(NewRoomsTest, FourConcurrentCreatorsOfOneAddressGetItsShareAndNoMore) {
  mRoomList = std::make_shared<TRoomList>();
  constexpr int kCreators = 4, kTries = kShare;
  const auto home = Address("203.0.113.5");
  std::vector<std::unique_ptr<web::TUniGUISession>> sessions;
  for (int c = 0; c < kCreators; ++c) sessions.push_back(NewSession(home));
  std::barrier start(kCreators);
  std::vector<int> toasts(kCreators, 0);
  std::vector<std::thread> creators;
  for (int c = 0; c < kCreators; ++c) {
    creators.emplace_back([&, c] {
      web::TUniGUISession& session = *sessions[static_cast<size_t>(c)];
      start.arrive_and_wait();
      for (int i = 0; i < kTries; ++i) {
        json::object body{{"session", session.Id()}, {"seq", i + 1}, {"control", "Create"}, {"event", "OnClick"},
                          {"values", json::object{{"edRoom", "C" + std::to_string(c) + " " + std::to_string(i)}}}};
        const json::value answer = json::parse(web::RunEvent(session, *web::DecodeEvent(json::serialize(body))).JoinedBody());
        if (FindChange(answer, "toast")) ++toasts[static_cast<size_t>(c)];
      }
    });
  }
  for (auto& creator : creators) creator.join();
  EXPECT_EQ(mRoomList->Count(), kShare);
  int refused = 0;
  for (int t : toasts) refused += t;
  EXPECT_EQ(refused, kCreators * kTries - kShare);

  auto other = NewSession(Address("203.0.113.6"));
  Send(*other, "Create", "OnClick", {{"edRoom", "ELSEWHERE"}});
  EXPECT_EQ(Form(*other).ActualRoom, u"ELSEWHERE");
  EXPECT_EQ(mRoomList->Count(), kShare + 1);
}

// The name field drops every control character (C0 and DEL) before upper-casing and its length
// limit, wherever it stands; the browser gets the cleaned name back.
TEST_F(NewRoomsTest, ControlCharactersAreDroppedFromTheRoomName) {
  struct Case {
    std::string sent;
    std::u16string stored;
  };
  const Case cases[] = {
      {std::string("NUL\0NAME", 8), u"NULNAME"},
      {"TAB\tROOM", u"TABROOM"},
      {"DEL\x7FROOM", u"DELROOM"},
      {"\x1B[31mred", u"[31MRED"},
      {"\x01room\x1F one\r\n\x0B", u"ROOM ONE"},
      {"caf\xC3\xA9\x07 \x08" "bar", u"CAFÉ BAR"},
      // Dropped before the cut: 50 controls and 100 letters keep the 100 letters.
      {std::string(50, '\x02') + std::string(100, 'z'), std::u16string(100, u'Z')},
  };
  for (const Case& c : cases) {
    auto session = NewSession();
    const json::value answer = Create(*session, c.sent);
    const std::string label = json::serialize(json::value(c.sent));
    EXPECT_EQ(Form(*session).edRoom->Text(), c.stored) << label;
    EXPECT_EQ(mRoomList->Item(mRoomList->Count() - 1), c.stored) << label;
    EXPECT_EQ(Form(*session).ActualRoom, c.stored) << label;
    ASSERT_NE(Change(answer, "set", "edRoom"), nullptr) << label;
    EXPECT_EQ(Change(answer, "set", "edRoom")->at("props").at("text").as_string(), rtl::Utf16ToUtf8(c.stored)) << label;
  }
  // Nothing but blanks and controls is a blank name.
  auto session = NewSession();
  const json::value answer = Create(*session, " \t\x01 \x7F");
  EXPECT_EQ(Change(answer, "toast")->at("text").as_string(), "Define a room name");
  EXPECT_EQ(Form(*session).edRoom->Text(), u"  ");
  EXPECT_EQ(mRoomList->Count(), static_cast<int>(std::size(cases)));
}

}  // namespace
