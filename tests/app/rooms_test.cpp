// Creating and joining rooms, against the form without a browser.
#include <boost/json.hpp>

#include <barrier>
#include <thread>

#include "app/Main.h"
#include "app/RoomList.h"
#include "tests/app/RoomListText.h"
#include "tests/app/app_fixture.h"
#include "tests/qrcode/ZbarOracle.h"

namespace json = boost::json;

namespace {

using RoomsTest = AppFixture;

// The expected frame HTML is kFramePrefix + address + kFrameSuffix, compared byte for byte, so
// both parts must match the form's output exactly, spacing included.
const std::string kFramePrefix =
    "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-1\"></head><body><iframe src=\"";
const std::string kFrameSuffix =
    "\" style=\"border:0px #ffffff none;\"name=\"Jitsi\" scrolling=\"no\" frameborder=\"0\" marginheight=\"0px\" "
    "marginwidth=\"0px\" height=\"100%\" width=\"100%\" allowfullscreen allow='camera; microphone'></iframe></body></html>";

// The JPEG the browser would fetch for the session's QR image.
std::string QrJpeg(web::TUniGUISession& session, const json::value& answer) {
  // Without a "set" change for QrCodeImage the answer carries no image, and the empty result makes
  // the callers' ASSERT_FALSE(jpeg.empty()) fail.
  const auto* set = AppFixture::Change(answer, "set", "QrCodeImage");
  if (!set) return {};
  const std::string src(set->at("props").at("src").as_string());
  // "/image/<session>/QrCodeImage/<version>.jpg"
  const size_t slash = src.rfind('/');
  // stoull reads the leading digits and stops at ".jpg": "/image/s/QrCodeImage/7.jpg" gives
  // version 7.
  const auto version = std::stoull(src.substr(slash + 1));
  // An image missing from the session's store also comes back as an empty string.
  const auto jpeg = session.Images().Find("QrCodeImage", version);
  return jpeg ? *jpeg : std::string();
}

TEST_F(RoomsTest, ABlankNameGetsTheToastAndTheFocusAndNothingElse) {
  auto session = NewSession();
  // An empty name and one of spaces alone are both refused the same way.
  for (const char* name : {"", "   "}) {
    const json::value answer = Send(*session, "Create", "OnClick", {{"edRoom", name}});
    const auto& changes = answer.at("changes").as_array();
    // Exactly two changes, toast then focus, and the shared list stays empty.
    ASSERT_EQ(changes.size(), 2u) << json::serialize(answer);
    EXPECT_EQ(changes[0].at("do").as_string(), "toast");
    EXPECT_EQ(changes[0].at("text").as_string(), "Define a room name");
    EXPECT_EQ(changes[1].at("do").as_string(), "focus");
    EXPECT_EQ(changes[1].at("control").as_string(), "edRoom");
    EXPECT_EQ(mRoomList->Count(), 0);
  }
}

TEST_F(RoomsTest, ANewNameIsJoinedAtOnceAndAppended) {
  auto session = NewSession();
  TMainForm& form = Form(*session);
  // The typed name is upper-cased before it is stored, and the space becomes '+' in the address.
  const json::value answer = Send(*session, "Create", "OnClick", {{"edRoom", "room a"}});
  EXPECT_EQ(RoomListText(*mRoomList), u"ROOM A\r\n");
  EXPECT_EQ(form.ActualRoom, u"ROOM A");
  EXPECT_EQ(form.edRoom->Text(), u"ROOM A");
  EXPECT_EQ(form.edRoomAddress->Text(), u"https://meet.jit.si/ROOM+A");
  EXPECT_EQ(Change(answer, "set", "ChatRoom")->at("props").at("html").as_string(),
            kFramePrefix + "https://meet.jit.si/ROOM+A" + kFrameSuffix);
  EXPECT_EQ(Change(answer, "set", "edRoomAddress")->at("props").at("text").as_string(), "https://meet.jit.si/ROOM+A");
  // The address travels as a QR image the browser fetches; zbar reads it back.
  const std::string jpeg = QrJpeg(*session, answer);
  ASSERT_FALSE(jpeg.empty());
  EXPECT_EQ(qrtest::DecodeJpeg(jpeg), std::vector<std::string>{"https://meet.jit.si/ROOM+A"});
  // 26 bytes: version 2, 25 modules and the quiet zone at 3 pixels each.
  const auto* picture = form.QrCodeImage->Picture();
  // (25 + 8) modules × 3 pixels = 99, so the quiet zone takes eight modules across, four on each
  // side.
  EXPECT_EQ(picture->Width(), 99);
  EXPECT_EQ(picture->Height(), 99);
}

TEST_F(RoomsTest, ANameThatOnlyStartsLikeAnExistingRoomIsANewRoom) {
  // "ROOM" is a prefix of ROOM1 but no case-insensitive match, so no confirm is asked and it is
  // appended second.
  mRoomList->AddIfAbsent(u"ROOM1", {});
  auto session = NewSession();
  const json::value answer = Send(*session, "Create", "OnClick", {{"edRoom", "ROOM"}});
  EXPECT_EQ(Change(answer, "confirm"), nullptr);
  EXPECT_EQ(RoomListText(*mRoomList), u"ROOM1\r\nROOM\r\n");
  EXPECT_EQ(Form(*session).ActualRoom, u"ROOM");
}

TEST_F(RoomsTest, AnExistingRoomIsOfferedNoChangesNothingYesJoinsTheListItem) {
  mRoomList->AddIfAbsent(u"MY ROOM", {});
  auto session = NewSession();
  TMainForm& form = Form(*session);
  json::value answer = Send(*session, "Create", "OnClick", {{"edRoom", "MY ROOM"}});
  const json::object* ask = Change(answer, "confirm");
  ASSERT_NE(ask, nullptr);
  EXPECT_EQ(ask->at("text").as_string(), "Room already exists. Join ?");
  // The confirm is the only change; nothing is joined before the answer.
  EXPECT_EQ(answer.at("changes").as_array().size(), 1u);
  answer = Send(*session, "", "OnDialog", {}, ask->at("id").as_int64(), web::mrNo);
  EXPECT_TRUE(answer.at("changes").as_array().empty());
  EXPECT_EQ(form.ActualRoom, u"");

  // No values are sent, so the form still holds "MY ROOM" in edRoom from the first click.
  answer = Send(*session, "Create", "OnClick");
  answer = Send(*session, "", "OnDialog", {}, Change(answer, "confirm")->at("id").as_int64(), web::mrYes);
  EXPECT_EQ(form.ActualRoom, u"MY ROOM");
  EXPECT_EQ(form.edRoomAddress->Text(), u"https://meet.jit.si/MY+ROOM");
  // Joining an existing room appends nothing.
  EXPECT_EQ(mRoomList->Count(), 1);
}

TEST_F(RoomsTest, TheRoomYouAreInIsRefusedWithItsNameTwiceAndTheAcuteAccent) {
  auto session = NewSession();
  TMainForm& form = Form(*session);
  Send(*session, "Create", "OnClick", {{"edRoom", "ABC"}});
  // A timer tick between the two clicks leaves the outcome unchanged.
  Send(*session, "UniTimer1", "OnTimer");
  json::value answer = Send(*session, "Create", "OnClick");
  answer = Send(*session, "", "OnDialog", {}, Change(answer, "confirm")->at("id").as_int64(), web::mrYes);
  const json::object* box = Change(answer, "message");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->at("text").as_string(), "ABC-ABC");
  EXPECT_EQ(box->at("title").as_string(), "Tessaly Video Conference");
  EXPECT_EQ(Change(answer, "toast")->at("text").as_string(), "You\u00B4re already at this room homie !");
  // The message box and the toast are all; the address field keeps the address already shown.
  EXPECT_EQ(answer.at("changes").as_array().size(), 2u) << "nothing else changes";
  EXPECT_EQ(form.edRoomAddress->Text(), u"https://meet.jit.si/ABC");
  EXPECT_EQ(mRoomList->Count(), 1);
}

TEST_F(RoomsTest, DoubleClickShowsTheEncodedNameAsksAndJoinsOnYes) {
  mRoomList->AddIfAbsent(u"SÃO PAULO", {});
  mRoomList->AddIfAbsent(u"B", {});
  auto session = NewSession();
  TMainForm& form = Form(*session);
  // Index 0 selects the first stored name.
  json::value answer = Send(*session, "lsRoomList", "OnDblClick", {{"lsRoomList", 0}});
  const json::object* ask = Change(answer, "confirm");
  ASSERT_NE(ask, nullptr);
  EXPECT_EQ(ask->at("text").as_string(), "Hi,  do you really want to change rooms ?");
  // The field takes the encoded name before the answer: Ã is UTF-8 C3 83, each byte
  // percent-encoded, and the space becomes '+'.
  EXPECT_EQ(form.edRoomAddress->Text(), u"S%C3%83O+PAULO");
  Send(*session, "", "OnDialog", {}, ask->at("id").as_int64(), web::mrNo);
  EXPECT_EQ(form.edRoomAddress->Text(), u"S%C3%83O+PAULO");
  EXPECT_EQ(form.ActualRoom, u"");

  answer = Send(*session, "lsRoomList", "OnDblClick", {{"lsRoomList", 0}});
  // The Yes answer carries the selection again; the join takes the name from the list item.
  Send(*session, "", "OnDialog", {{"lsRoomList", 0}}, Change(answer, "confirm")->at("id").as_int64(), web::mrYes);
  EXPECT_EQ(form.ActualRoom, u"SÃO PAULO");
  EXPECT_EQ(form.edRoomAddress->Text(), u"https://meet.jit.si/S%C3%83O+PAULO");

  // Double-clicking the room one is in: refused, and the field keeps the encoded name.
  answer = Send(*session, "lsRoomList", "OnDblClick", {{"lsRoomList", 0}});
  answer = Send(*session, "", "OnDialog", {}, Change(answer, "confirm")->at("id").as_int64(), web::mrYes);
  EXPECT_EQ(Change(answer, "message")->at("text").as_string(), "SÃO PAULO-SÃO PAULO");
  // Refused, the field holds the bare encoded name rather than the full address.
  EXPECT_EQ(form.edRoomAddress->Text(), u"S%C3%83O+PAULO");
}

TEST_F(RoomsTest, DoubleClickWithoutSelectionStillAsksButChangesNothing) {
  mRoomList->AddIfAbsent(u"A", {});
  auto session = NewSession();
  TMainForm& form = Form(*session);
  // -1 means no item is selected: the question is still asked, but edRoomAddress is not set.
  json::value answer = Send(*session, "lsRoomList", "OnDblClick", {{"lsRoomList", -1}});
  ASSERT_NE(Change(answer, "confirm"), nullptr);
  EXPECT_EQ(Change(answer, "set", "edRoomAddress"), nullptr);
  answer = Send(*session, "", "OnDialog", {}, Change(answer, "confirm")->at("id").as_int64(), web::mrYes);
  EXPECT_TRUE(answer.at("changes").as_array().empty());
  EXPECT_EQ(form.ActualRoom, u"");
}

TEST_F(RoomsTest, AfterADoubleClickJoinCreateOfThatRoomIsRefused) {
  mRoomList->AddIfAbsent(u"A", {});
  mRoomList->AddIfAbsent(u"B", {});
  auto session = NewSession();
  json::value answer = Send(*session, "lsRoomList", "OnDblClick", {{"lsRoomList", 0}});
  Send(*session, "", "OnDialog", {}, Change(answer, "confirm")->at("id").as_int64(), web::mrYes);
  // "a" matches the joined "A" case-insensitively, so a confirm is asked and Yes is refused as the
  // room one is already in.
  answer = Send(*session, "Create", "OnClick", {{"edRoom", "a"}});
  answer = Send(*session, "", "OnDialog", {}, Change(answer, "confirm")->at("id").as_int64(), web::mrYes);
  EXPECT_EQ(Change(answer, "message")->at("text").as_string(), "A-A");
  // The list keeps working after the refusal: double-clicking the second item joins B.
  answer = Send(*session, "lsRoomList", "OnDblClick", {{"lsRoomList", 1}});
  Send(*session, "", "OnDialog", {}, Change(answer, "confirm")->at("id").as_int64(), web::mrYes);
  EXPECT_EQ(Form(*session).ActualRoom, u"B");
}

// Mended: search and append are one step, so one new name created by two sessions at the same
// moment makes one room, and the later session is asked to join it.
TEST_F(RoomsTest, TwoSessionsCreatingOneNewNameAtOnceMakeOneRoom) {
  constexpr int kRounds = 40;
  auto first = NewSession(), second = NewSession();
  for (int round = 0; round < kRounds; ++round) {
    const std::string name = "SAME " + std::to_string(round);
    // The barrier releases both threads together so both Create events run at the same moment.
    std::barrier start(2);
    json::value answers[2];
    // Each session sends one event a round, so its seq climbs 1, 2, … with round + 1.
    auto create = [&](web::TUniGUISession& session, int slot, std::int64_t seq) {
      json::object body{{"session", session.Id()}, {"seq", seq}, {"control", "Create"}, {"event", "OnClick"},
                        {"values", json::object{{"edRoom", name}}}};
      const auto event = web::DecodeEvent(json::serialize(body));
      start.arrive_and_wait();
      answers[slot] = json::parse(web::RunEvent(session, *event).JoinedBody());
    };
    std::thread a(create, std::ref(*first), 0, round + 1), b(create, std::ref(*second), 1, round + 1);
    a.join();
    b.join();
    // Exactly one name is appended each round, so round r's name sits at index r.
    EXPECT_EQ(mRoomList->IndexOf(rtl::Utf8ToUtf16(name)), round);
    // The session that came second finds the name already there and is the only one asked to join.
    const int asked = (Change(answers[0], "confirm") ? 1 : 0) + (Change(answers[1], "confirm") ? 1 : 0);
    EXPECT_EQ(asked, 1) << name;
  }
  EXPECT_EQ(mRoomList->Count(), kRounds);
}

// The room name field holds no name this long; GetARoom takes any name all the same.
TEST_F(RoomsTest, AnAddressTooLongForAnySymbolStillSetsTheFrameAndTheField) {
  auto session = NewSession();
  const std::string name(3000, 'X');
  json::value answer;
  {
    // GetARoom is called straight, bypassing the field's length limit; the scope makes the session
    // current, and CollectChanges gathers its changes into an answer like Send's.
    web::SessionScope scope(session.get());
    Form(*session).GetARoom(rtl::Utf8ToUtf16(name));
    answer = json::object{{"changes", web::CollectChanges(*session)}};
  }
  EXPECT_EQ(Form(*session).edRoomAddress->Text(), u"https://meet.jit.si/" + rtl::Utf8ToUtf16(name));
  EXPECT_NE(Change(answer, "set", "ChatRoom"), nullptr);
  // What the encoder leaves for data it cannot encode is its own affair; it is no symbol of the address.
  ASSERT_FALSE(Form(*session).QrCodeImage->Picture()->Empty());
  // Whatever the symbol decodes to, it is never the full address.
  for (const auto& text : qrtest::DecodeJpeg(QrJpeg(*session, answer))) EXPECT_NE(text, "https://meet.jit.si/" + name);
}

// Mended: a forged request could store a name as long as the request, and upper-casing could
// lengthen it further. The field holds 100 UTF-16 units, before and after upper-casing.
TEST_F(RoomsTest, AForgedLongNameIsHeldToAHundredUnits) {
  struct Case {
    std::string sent;
    std::u16string stored;
  };
  auto repeat = [](std::string_view text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
  };
  // U+0390 upper-cases to three code points: 100 of them would become 300 units.
  const std::u16string greekUpper = rtl::UpperCase(u"\u0390");
  ASSERT_EQ(greekUpper.size(), 3u);
  std::u16string greekStored;
  while (greekStored.size() < 100) greekStored += greekUpper;
  greekStored.resize(100);
  const Case cases[] = {
      {std::string(150, 'x'), std::u16string(100, u'X')},
      {repeat("\u0390", 20000), greekStored},
      {repeat("ß", 99), std::u16string(100, u'S')},
      // A surrogate pair across the hundredth unit is dropped whole.
      {std::string(99, 'a') + "\U0001F600", std::u16string(99, u'A')},
  };
  for (const Case& c : cases) {
    auto session = NewSession();
    const json::value answer = Send(*session, "Create", "OnClick", {{"edRoom", c.sent}});
    EXPECT_EQ(Form(*session).edRoom->Text(), c.stored);
    // The stored, clipped name is the one the list holds last.
    EXPECT_EQ(mRoomList->Item(mRoomList->Count() - 1), c.stored);
    EXPECT_EQ(Form(*session).ActualRoom, c.stored);
    // The field gets the stored text back, and the answer stays small.
    EXPECT_EQ(Change(answer, "set", "edRoom")->at("props").at("text").as_string(), rtl::Utf16ToUtf8(c.stored));
    EXPECT_LT(last_.BodySize(), 4000u);
  }
}

// The 10,001st room is refused with its toast and the focus, and nothing else changes; the rooms
// in the list can still be joined.
TEST_F(RoomsTest, AFullListRefusesANewRoomAndStillJoinsItsRooms) {
  // With the per-address limit above MaxRooms, the extra name is refused by the list's cap.
  mRoomList = std::make_shared<TRoomList>(TRoomListLimits{.maxNewRoomsPerAddress = MaxRooms + 1});
  for (int i = 0; i < MaxRooms; ++i) mRoomList->AddIfAbsent(u"ROOM " + rtl::IntToStr(i), {});
  auto session = NewSession();
  TMainForm& form = Form(*session);
  json::value answer = Send(*session, "Create", "OnClick", {{"edRoom", "one more"}});
  const auto& changes = answer.at("changes").as_array();
  ASSERT_EQ(changes.size(), 3u) << json::serialize(answer);
  // The field is still sent the upper-cased name; toast and focus follow, and nothing else.
  EXPECT_EQ(changes[0], json::parse(R"({"do":"set","control":"edRoom","props":{"text":"ONE MORE"}})"));
  EXPECT_EQ(changes[1], json::parse(R"({"do":"toast","text":"Room list is full"})"));
  EXPECT_EQ(changes[2], json::parse(R"({"do":"focus","control":"edRoom"})"));
  EXPECT_EQ(mRoomList->Count(), MaxRooms);
  EXPECT_EQ(mRoomList->IndexOf(u"ONE MORE"), -1);
  EXPECT_EQ(form.ActualRoom, u"");
  EXPECT_EQ(form.edRoomAddress->Text(), u"");
  EXPECT_EQ(form.ChatRoom->HTML().Count(), 0);

  // "room 9999" matches the last stored name case-insensitively, so it is offered and joined.
  answer = Send(*session, "Create", "OnClick", {{"edRoom", "room 9999"}});
  answer = Send(*session, "", "OnDialog", {}, Change(answer, "confirm")->at("id").as_int64(), web::mrYes);
  EXPECT_EQ(form.ActualRoom, u"ROOM 9999");
  // Index 17 is "ROOM 17"; the address encodes its space as '+'.
  answer = Send(*session, "lsRoomList", "OnDblClick", {{"lsRoomList", 17}});
  Send(*session, "", "OnDialog", {}, Change(answer, "confirm")->at("id").as_int64(), web::mrYes);
  EXPECT_EQ(form.ActualRoom, u"ROOM 17");
  EXPECT_EQ(form.edRoomAddress->Text(), u"https://meet.jit.si/ROOM+17");
}

// The list is held once: every session's list box shows the shared list's own names, keeps no
// record of them, and a tick sends only the rooms its browser lacks.
TEST_F(RoomsTest, EverySessionShowsTheSharedNamesAndATickSendsOnlyWhatIsNew) {
  mRoomList->AddIfAbsent(u"A", {});
  mRoomList->AddIfAbsent(u"B", {});
  auto first = NewSession(), second = NewSession();
  for (auto* session : {first.get(), second.get()})
    EXPECT_EQ(&Form(*session).lsRoomList->Items()[1], &mRoomList->Item(1));
  json::value answer = Send(*first, "UniTimer1", "OnTimer");
  // The browser already shows A and B, so the first tick sends nothing.
  EXPECT_TRUE(answer.at("changes").as_array().empty());
  mRoomList->AddIfAbsent(u"C", {});
  mRoomList->AddIfAbsent(u"D", {});
  answer = Send(*first, "UniTimer1", "OnTimer");
  // The append starts at index 2, the count the browser already has, and carries only the new
  // names.
  EXPECT_EQ(answer, json::parse(R"({"changes":[{"do":"set","control":"lsRoomList",
                                   "props":{"append":{"from":2,"items":["C","D"]}}}]})"));
  answer = Send(*first, "UniTimer1", "OnTimer");
  EXPECT_TRUE(answer.at("changes").as_array().empty());
  EXPECT_EQ(Form(*first).lsRoomList->Items().Count(), 4);
  // Each session keeps its own count of what its browser has.
  EXPECT_EQ(Form(*second).lsRoomList->Items().Count(), 2) << "the other session's list waits for its own tick";
}

// What is the same for every session is there once: the error pages and the icons.
TEST_F(RoomsTest, SessionsShareTheErrorPagesAndTheIcons) {
  auto first = NewSession(), second = NewSession();
  // The messages are one object shared by all sessions, and each main module points to it.
  EXPECT_EQ(&first->Messages(), &second->Messages());
  EXPECT_EQ(first->UniMainModule()->ServerMessages.get(), &first->Messages());
  EXPECT_EQ(second->UniMainModule()->ServerMessages.get(), &first->Messages());
  // Equal data pointers mean both sessions read one buffer for the icon's data URL.
  EXPECT_EQ(Form(*first).imgList->DataUrl(1).data(), Form(*second).imgList->DataUrl(1).data());
  EXPECT_TRUE(Form(*first).imgList->DataUrl(0).starts_with("data:image/png;base64,"));
}

}  // namespace
