/*
 * Tests of the main form through the fixture's sessions: what a fresh page shows, how the shared
 * room list fills and refreshes the list box, what a click on the list writes into the address
 * field, and how Close ends the session. Rooms are added to mRoomList before NewSession whenever
 * the page must show them when it opens. Everything is read back either from the form's controls
 * or from the JSON changes of each answer.
 */
#include <boost/json.hpp>

#include "tests/app/app_fixture.h"

namespace json = boost::json;

namespace {

using MainFormTest = AppFixture;

TEST_F(MainFormTest, AFreshPageShowsTheTitleAnEmptyListAndEmptyFields) {
  auto session = NewSession();
  TMainForm& form = Form(*session);
  EXPECT_EQ(form.Caption(), u"Tessaly Video Conference");
  EXPECT_EQ(form.lsRoomList->Items().Count(), 0);
  EXPECT_EQ(form.edRoomAddress->Text(), u"");
  EXPECT_EQ(form.edRoomAddress->EmptyText(), u"Your room address - Davuraz");
  EXPECT_TRUE(form.edRoomAddress->ReadOnly());
  EXPECT_EQ(form.edRoom->CharCase(), web::ecUpperCase);
  EXPECT_EQ(form.UniTimer1->Interval(), 5000);
  EXPECT_EQ(form.Close->ModalResult(), web::mrOk);
  EXPECT_EQ(form.imgList->Count(), 2);
  EXPECT_EQ(form.ActualRoom, u"");
  EXPECT_EQ(static_cast<TUniMainModule*>(session->UniMainModule())->TouchTheme, u"material");
}

// Rooms added before the session starts appear in the list box in the order they were added.
TEST_F(MainFormTest, ShowFillsTheListInTheSharedListsOrder) {
  mRoomList->AddIfAbsent(u"ROOM1", {});
  mRoomList->AddIfAbsent(u"ROOM2", {});
  auto session = NewSession();
  const auto& items = Form(*session).lsRoomList->Items();
  ASSERT_EQ(items.Count(), 2);
  EXPECT_EQ(items[0], u"ROOM1");
  EXPECT_EQ(items[1], u"ROOM2");
}

// B at index 1 is selected, and each tick sends that index back, as a browser keeping the
// selection would.
TEST_F(MainFormTest, ATickBringsNewRoomsAndTheSelectionSurvivesIt) {
  mRoomList->AddIfAbsent(u"A", {});
  mRoomList->AddIfAbsent(u"B", {});
  auto session = NewSession();
  TMainForm& form = Form(*session);
  Send(*session, "lsRoomList", "OnClick", {{"lsRoomList", 1}});
  mRoomList->AddIfAbsent(u"C", {});
  for (int tick = 0; tick < 3; ++tick) {
    const json::value answer = Send(*session, "UniTimer1", "OnTimer", {{"lsRoomList", 1}});
    const json::object* set = Change(answer, "set", "lsRoomList");
    if (tick == 0) {
      // The browser holds A and B: it gets C alone.
      ASSERT_NE(set, nullptr);
      // "from" is 2 because the browser already holds A and B, so C is appended at index 2.
      EXPECT_EQ(set->at("props").at("append"), json::parse(R"({"from":2,"items":["C"]})"));
      EXPECT_FALSE(set->at("props").as_object().contains("items"));
    } else {
      EXPECT_EQ(set, nullptr) << "an unchanged list is not sent again";
    }
    // The selected index stays 1 after every tick, so B stays selected after C is appended.
    EXPECT_EQ(form.lsRoomList->ItemIndex(), 1);
  }
  EXPECT_EQ(form.lsRoomList->Items()[form.lsRoomList->ItemIndex()], u"B");
}

TEST_F(MainFormTest, AClickWritesTheBareNameAndNoSelectionChangesNothing) {
  mRoomList->AddIfAbsent(u"MY ROOM", {});
  auto session = NewSession();
  TMainForm& form = Form(*session);
  // -1 is a list box with nothing selected: the address field stays empty and no change for it is
  // sent.
  json::value answer = Send(*session, "lsRoomList", "OnClick", {{"lsRoomList", -1}});
  EXPECT_EQ(form.edRoomAddress->Text(), u"");
  EXPECT_EQ(Change(answer, "set", "edRoomAddress"), nullptr);
  answer = Send(*session, "lsRoomList", "OnClick", {{"lsRoomList", 0}});
  EXPECT_EQ(form.edRoomAddress->Text(), u"MY ROOM");
  EXPECT_EQ(Change(answer, "set", "edRoomAddress")->at("props").at("text").as_string(), "MY ROOM");
}

TEST_F(MainFormTest, ARoomNameThatLooksLikeMarkupIsSentAsText) {
  mRoomList->AddIfAbsent(u"<IMG SRC=X ONERROR=ALERT(1)>", {});
  auto session = NewSession();
  const json::value answer = Send(*session, "lsRoomList", "OnClick", {{"lsRoomList", 0}});
  // The text comes back exactly as stored, carried as a property value rather than as markup.
  EXPECT_EQ(Change(answer, "set", "edRoomAddress")->at("props").at("text").as_string(), "<IMG SRC=X ONERROR=ALERT(1)>");
}

TEST_F(MainFormTest, CloseEndsTheSessionWithTheTerminatePage) {
  auto session = NewSession();
  Send(*session, "Close", "OnClick");
  // Send returns null JSON for an HTML page, so the terminate page is checked in the raw body.
  EXPECT_NE(last_.body.find("<h3class=\"text-inverse\">Web session terminated.</h3>"), std::string::npos);
  EXPECT_EQ(session->MainForm(), nullptr);
  // The main form is gone, so this event gets the invalid-session page instead of running.
  Send(*session, "Create", "OnClick");
  EXPECT_NE(last_.body.find("Invalid session or session Timeout. ( Session is not initialized. )"), std::string::npos);
}

}  // namespace
