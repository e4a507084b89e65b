// The Copy button and the two link buttons, against the form without a browser.
#include <boost/json.hpp>

#include "tests/app/app_fixture.h"

namespace json = boost::json;

namespace {

using CopyLinksTest = AppFixture;

// The code of the answer's first script change, or the empty string when there is none, so a test
// can check that nothing was copied by comparing with "".
std::string Script(const json::value& answer) {
  const auto* script = AppFixture::Change(answer, "script");
  return script ? std::string(script->at("code").as_string()) : std::string();
}

// No room has been created or clicked yet: the click only shows a toast and moves the focus to the
// name field.
TEST_F(CopyLinksTest, CopyOnAFreshPageAsksForARoomAndCopiesNothing) {
  auto session = NewSession();
  const json::value answer = Send(*session, "BtnCopyConferenceaddress", "OnClick");
  EXPECT_EQ(Change(answer, "toast")->at("text").as_string(), "Select a Conference room address ou create a new room.");
  EXPECT_EQ(Change(answer, "focus")->at("control").as_string(), "edRoom");
  EXPECT_EQ(Script(answer), "");
}

TEST_F(CopyLinksTest, CopyPassesTheAddressOfTheNameFieldAsOneString) {
  // This gives the list an entry at index 0 for the later click, so the clicked room differs from
  // the name field's text.
  mRoomList->AddIfAbsent(u"OTHER ROOM", {});
  auto session = NewSession();
  Send(*session, "Create", "OnClick", {{"edRoom", "room a"}});
  json::value answer = Send(*session, "BtnCopyConferenceaddress", "OnClick");
  // The name field's "room a" is upper-cased and its space becomes '+', giving ROOM+A.
  EXPECT_EQ(Script(answer), "copyToClipboardSimple('https://meet.jit.si/ROOM+A');");
  EXPECT_EQ(Change(answer, "toast")->at("text").as_string(),
            "Video Conference address copied to Clipboard. Send it to your guests");

  // The clicked room only decides that something is copied; the name field says what.
  Send(*session, "lsRoomList", "OnClick", {{"lsRoomList", 0}});
  answer = Send(*session, "BtnCopyConferenceaddress", "OnClick", {{"edRoom", "it's @home"}});
  // Traced: "it's @home" is upper-cased to IT'S @HOME, the quote is escaped as \' so it stays
  // inside the script's single-quoted string, the space becomes '+', and '@' is kept.
  EXPECT_EQ(Script(answer), "copyToClipboardSimple('https://meet.jit.si/IT\\'S+@HOME');");
  answer = Send(*session, "BtnCopyConferenceaddress", "OnClick", {{"edRoom", ""}});
  // An empty name field still copies the base address, with nothing after the slash.
  EXPECT_EQ(Script(answer), "copyToClipboardSimple('https://meet.jit.si/');");
}

TEST_F(CopyLinksTest, EachLinkButtonAsksForOneNewWindow) {
  auto session = NewSession();
  for (const char* button : {"btnTelegram", "btnWebsite"}) {
    const json::value answer = Send(*session, button, "OnClick");
    // Exactly one change comes back: the window change and nothing besides.
    ASSERT_EQ(answer.at("changes").as_array().size(), 1u);
    const json::object* window = Change(answer, "window");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->at("name").as_string(), "_blank");
    EXPECT_EQ(window->at("features").as_string(),
              "width=0,height=0,scrollbars=no,resizable=yes,status=yes,menubar=no,location=no");
    EXPECT_TRUE(window->at("url").as_string().starts_with("https://")) << button;
  }
}

}  // namespace
