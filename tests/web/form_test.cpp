// The layer without socket or browser: a form with its controls in a session, events injected, the
// changes the browser would get inspected.
#include <gtest/gtest.h>

#include <boost/json.hpp>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/web/controls/Button.h"
#include "platform/web/session/CurrentSession.h"
#include "platform/web/controls/Edit.h"
#include "platform/web/page/EventRequest.h"
#include "platform/web/session/Event.h"
#include "platform/web/controls/Form.h"
#include "platform/web/controls/HtmlFrame.h"
#include "platform/web/controls/ListBox.h"
#include "platform/web/session/Session.h"
#include "tests/web/Changes.h"

namespace json = boost::json;
using namespace web;

namespace {

// Go's OnClick records its sender, the name text and the list index as the handler sees them, then
// runs onGo, so tests can inspect that view and inject work into the click.
class TTestForm : public TUniForm {
public:
  TTestForm() : TUniForm("TestForm") {
    name = Add<TUniEdit>("edName", nullptr);
    // Upper case and read-only make the browser's values for these edits converted or refused.
    name->SetCharCase(ecUpperCase);
    address = Add<TUniEdit>("edAddress", nullptr);
    address->SetReadOnly(true);
    list = Add<TUniListBox>("lsItems", nullptr);
    go = Add<TUniButton>("Go", nullptr);
    close = Add<TUniButton>("Close", nullptr);
    // This modal result makes a click on Close end the session, as
    // TheCloseButtonEndsTheSessionWithTheTerminatePage shows.
    close->SetModalResult(mrOk);
    frame = Add<TUniHTMLFrame>("Frame", nullptr);
    go->Bind("OnClick", [this](TComponent* sender) {
      clicks++;
      lastSender = sender;
      seenName = name->Text();
      seenIndex = list->ItemIndex();
      if (onGo) onGo();
    });
  }
  TUniEdit* name;
  TUniEdit* address;
  TUniListBox* list;
  TUniButton* go;
  TUniButton* close;
  TUniHTMLFrame* frame;
  std::function<void()> onGo;
  int clicks = 0;
  TComponent* lastSender = nullptr;
  std::u16string seenName;
  // -2 differs from the list's -1 for no selection, so it shows whether the handler ran.
  int seenIndex = -2;
};

// The items become the list's, as an item source of their own.
void Fill(TUniListBox& list, std::vector<std::u16string> items) {
  // Assign takes the item source together with its count.
  const int count = static_cast<int>(items.size());
  list.Items().Assign({FixedItems(std::move(items)), count});
}

class FormTest : public testing::Test {
protected:
  FormTest() : session_("0123456789abcdef0123456789abcdef", u"Test Title", std::make_shared<const TServerMessages>(Messages())) {
    // The scope makes this session current while the form is built and adopted.
    SessionScope scope(&session_);
    auto form = std::make_unique<TTestForm>();
    form_ = form.get();
    session_.AdoptForm(std::move(form));
    form_->Describe();  // the page has been sent
  }

  static TServerMessages Messages() {
    TServerMessages messages;
    // The bracketed placeholder is replaced whole: "Web session terminated." gives "<p>T:Web
    // session terminated.</p>".
    messages.ExceptionTemplate = u"<p>E:[###message###]</p>";
    messages.TerminateTemplate = u"<p>T:[###message###]</p>";
    return messages;
  }

  // Runs one event as the browser would send it and returns the JSON answer.
  json::value Send(const std::string& control, const std::string& event, json::object values = {},
                   std::int64_t dialog = 0, int result = 0) {
    // seq is incremented first, so events are numbered 1, 2, 3 with no gap or repeat.
    json::object body{{"session", session_.Id()}, {"seq", ++seq_}, {"control", control}, {"event", event},
                      {"values", std::move(values)}};
    // Only a dialog answer carries the dialog id and the chosen result.
    if (event == "OnDialog") {
      body["dialog"] = dialog;
      body["result"] = result;
    }
    const auto decoded = DecodeEvent(json::serialize(body));
    EXPECT_TRUE(decoded.has_value());
    // The whole response stays in last_; JSON is parsed only for a JSON content type, so an HTML
    // page yields a null value.
    last_ = RunEvent(session_, *decoded);
    return last_.contentType.starts_with("application/json") ? json::parse(last_.JoinedBody()) : json::value();
  }

  static const json::object* Find(const json::value& answer, std::string_view kind, std::string_view control = {}) {
    return FindChange(answer, kind, control);
  }

  TUniGUISession session_;
  TTestForm* form_;
  std::int64_t seq_ = 0;
  HttpResponse last_;
};

TEST_F(FormTest, TheBrowsersValuesArriveWithTheirEventUpperCasedThroughIcu) {
  // ICU upper-cases ß to SS, so "straße ünd" reaches the handler as "STRASSE ÜND".
  Send("Go", "OnClick", {{"edName", "straße ünd"}});
  EXPECT_EQ(form_->clicks, 1);
  EXPECT_EQ(form_->lastSender, form_->go);
  EXPECT_EQ(form_->seenName, u"STRASSE ÜND");
  // The browser holds the lower-case text it sent, so the converted text goes back to it.
  const json::value answer = Send("Go", "OnClick");
  // The converted text went back with the first answer; this event sends no new text, so there is
  // no set for edName.
  EXPECT_EQ(Find(answer, "set", "edName"), nullptr);
}

TEST_F(FormTest, OnlyWhatChangedGoesBackAndTheHandlersValueWins) {
  // The handler's text replaces the typed one, and the answer's set holds only that text.
  form_->onGo = [&] { form_->name->SetText(u"FROM HANDLER"); };
  json::value answer = Send("Go", "OnClick", {{"edName", "typed"}});
  const json::object* set = Find(answer, "set", "edName");
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(set->at("props").as_object().size(), 1u);
  EXPECT_EQ(set->at("props").at("text").as_string(), "FROM HANDLER");
  form_->onGo = nullptr;
  answer = Send("Go", "OnClick");
  // Nothing changed since the last answer, so the change list is empty.
  EXPECT_TRUE(answer.at("changes").as_array().empty());
}

TEST_F(FormTest, UntrustedInputIsRefusedWithoutDrama) {
  form_->address->SetText(u"kept");
  form_->go->SetEnabled(false);
  // Go is disabled, so the click does not run; the read-only address keeps its text, and the
  // unknown control and the button's own value are ignored.
  json::value answer = Send("Go", "OnClick", {{"edAddress", "forged"}, {"nothere", "x"}, {"Go", "x"}});
  EXPECT_EQ(form_->clicks, 0);
  EXPECT_EQ(form_->address->Text(), u"kept");
  form_->go->SetEnabled(true);
  // Neither an unknown event nor an unknown control runs a handler.
  Send("Go", "OnUnknown");
  Send("Nobody", "OnClick");
  // A number for the name and index 7 for the empty list are not applied, so the name stays empty
  // and nothing is selected.
  Send("Go", "OnClick", {{"lsItems", 7}, {"edName", 12}});
  EXPECT_EQ(form_->clicks, 1);
  EXPECT_EQ(form_->seenIndex, -1);
  EXPECT_EQ(form_->seenName, u"");
  // DecodeEvent refuses text that is not JSON, seq 0, a missing event and a dialog id given as a
  // string.
  EXPECT_FALSE(DecodeEvent("not json"));
  EXPECT_FALSE(DecodeEvent(R"({"session":"x","seq":0,"event":"OnClick"})"));
  EXPECT_FALSE(DecodeEvent(R"({"session":"x","seq":1})"));
  EXPECT_FALSE(DecodeEvent(R"({"session":"x","seq":1,"event":"OnDialog","dialog":"1","result":6})"));
}

// A forged request can put line breaks into a one-line field; they must not survive, or a room name
// holding one would show as two rooms wherever the names are split into lines.
TEST_F(FormTest, AOneLineFieldDropsLineBreaksLikeTheBrowsersField) {
  // The line breaks are removed before upper-casing, and since the result differs from what was
  // sent it goes back as a set.
  const json::value answer = Send("Go", "OnClick", {{"edName", "real\r\nfake\nroom\r"}});
  EXPECT_EQ(form_->seenName, u"REALFAKEROOM");
  const json::object* set = Find(answer, "set", "edName");
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(set->at("props").at("text").as_string(), "REALFAKEROOM");
}

TEST_F(FormTest, AListKeepsItsSelectionWhenRefilledWithTheSameTexts) {
  Fill(*form_->list, {u"A", u"B", u"C"});
  // The browser's value 1 selects B.
  Send("Go", "OnClick", {{"lsItems", 1}});
  EXPECT_EQ(form_->list->ItemIndex(), 1);
  form_->list->Items().Clear();
  EXPECT_EQ(form_->list->ItemIndex(), -1);
  // Refilled with the same first three texts, the list gets index 1 back.
  Fill(*form_->list, {u"A", u"B", u"C", u"D"});
  EXPECT_EQ(form_->list->ItemIndex(), 1);
  // The browser gets the new items with the selection again.
  const json::value answer = Send("Other", "OnClick");
  const json::object* set = Find(answer, "set", "lsItems");
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(set->at("props").at("items").as_array().size(), 4u);
  // The selection was not sent: the browser already shows it.
  EXPECT_EQ(set->at("props").as_object().if_contains("itemIndex"), nullptr);
}

// A writer marks its property only when the value changes; an answer carries the marked properties
// alone and clears the marks.
TEST_F(FormTest, OnlyPropertiesAWriterChangedAreSent) {
  struct Case {
    std::function<void()> write;
    const char* sent;  // the props of the control's change, or nullptr for none
    const char* control;
  };
  // Cases run in order, each on the state left by those before: a visible button made visible, an
  // empty caption set empty, the same caption twice, an empty frame cleared and -1 with nothing
  // selected mark nothing; bounds changing only the width send only width, and two writes in one
  // handler share one set.
  const Case cases[] = {
      {[&] { form_->go->SetVisible(true); }, nullptr, "Go"},
      {[&] { form_->go->SetCaption(u""); }, nullptr, "Go"},
      {[&] { form_->go->SetCaption(u"Go!"); }, R"({"caption":"Go!"})", "Go"},
      {[&] { form_->go->SetCaption(u"Go!"); }, nullptr, "Go"},
      {[&] { form_->address->SetBounds(0, 0, 80, 0); }, R"({"width":80})", "edAddress"},
      {[&] { form_->address->SetText(u"x"); form_->address->SetEnabled(false); }, R"({"enabled":false,"text":"x"})", "edAddress"},
      {[&] { form_->frame->HTML().Clear(); }, nullptr, "Frame"},
      {[&] { form_->frame->HTML().Add(u"<p>a</p>"); }, R"({"html":"<p>a</p>"})", "Frame"},
      {[&] { form_->list->SetItemIndex(-1); }, nullptr, "lsItems"},
  };
  for (const Case& c : cases) {
    form_->onGo = c.write;
    // Each case is one event, so its answer holds only what that case's handler wrote.
    const json::value answer = Send("Go", "OnClick");
    const json::object* set = Find(answer, "set", c.control);
    if (!c.sent) {
      EXPECT_TRUE(answer.at("changes").as_array().empty()) << json::serialize(answer);
    } else {
      ASSERT_NE(set, nullptr) << c.sent;
      EXPECT_EQ(set->at("props"), json::parse(c.sent));
      // The control's set is the only change sent.
      EXPECT_EQ(answer.at("changes").as_array().size(), 1u) << json::serialize(answer);
    }
  }
}

// Emptied and not filled again, a list sends its empty items; filled from another source, all of them.
TEST_F(FormTest, AListEmptiedOrRefilledFromAnotherSourceSendsItsWholeItems) {
  Fill(*form_->list, {u"A", u"B"});
  // This answer sends A and B, so the browser holds them before the clear.
  Send("Go", "OnClick");
  form_->onGo = [&] { form_->list->Items().Clear(); };
  // The emptied list sends an empty items array.
  EXPECT_EQ(Find(Send("Go", "OnClick"), "set", "lsItems")->at("props").at("items"), json::array());
  form_->onGo = [&] { form_->list->Items().Assign({FixedItems({u"C"}), 1}); };
  EXPECT_EQ(Find(Send("Go", "OnClick"), "set", "lsItems")->at("props").at("items"), json::parse(R"(["C"])"));
  // IndexOf finds "C" for "c", so the lookup ignores case.
  EXPECT_EQ(form_->list->Items().IndexOf(u"c"), 0);
}

TEST_F(FormTest, UserTextTravelsAsJsonTextNotMarkup) {
  // The item and the toast text come back from the answer's JSON exactly as written.
  Fill(*form_->list, {u"<IMG SRC=X ONERROR=ALERT(1)>"});
  form_->onGo = [&] { form_->ShowToast(u"</script><b>"); };
  const json::value answer = Send("Go", "OnClick");
  EXPECT_EQ(Find(answer, "set", "lsItems")->at("props").at("items").as_array()[0].as_string(),
            "<IMG SRC=X ONERROR=ALERT(1)>");
  EXPECT_EQ(Find(answer, "toast")->at("text").as_string(), "</script><b>");
}

TEST_F(FormTest, DialogsReachTheBrowserInOrderAndAnAnswerRunsItsCallbackOnce) {
  int answers = 0;
  int got = 0;
  TComponent* comp = nullptr;
  TUniGUISession* current = nullptr;
  form_->onGo = [&] {
    form_->ShowMessage(u"first");
    form_->MessageDlg(u"Sure ?", mtConfirmation, {mbYes, mbNo}, [&](TComponent* c, int result) {
      answers++;
      got = result;
      comp = c;
      current = UniSession();
    });
    form_->ShowToast(u"last");
  };
  json::value answer = Send("Go", "OnClick");
  const auto& changes = answer.at("changes").as_array();
  // The message, the confirmation and the toast appear in the order the handler asked for them.
  ASSERT_EQ(changes.size(), 3u);
  EXPECT_EQ(changes[0].at("do").as_string(), "message");
  // A message carries the session title given in the fixture.
  EXPECT_EQ(changes[0].at("title").as_string(), "Test Title");
  EXPECT_EQ(changes[1].at("do").as_string(), "confirm");
  EXPECT_EQ(changes[1].at("buttons").as_array()[0].at("label").as_string(), "Yes");
  EXPECT_EQ(changes[1].at("buttons").as_array()[1].at("result").as_int64(), mrNo);
  EXPECT_EQ(changes[2].at("do").as_string(), "toast");
  const std::int64_t id = changes[1].at("id").as_int64();
  // The callback waits for the browser's answer.
  EXPECT_EQ(answers, 0);
  form_->onGo = nullptr;
  Send("", "OnDialog", {}, id, mrNo);
  Send("", "OnDialog", {}, id, mrYes);  // answered already
  // Only the first answer, No, reaches the callback.
  EXPECT_EQ(answers, 1);
  EXPECT_EQ(got, mrNo);
  EXPECT_EQ(comp, form_);
  // The callback gets the form as its component and runs with the fixture's session current.
  EXPECT_EQ(current, &session_);
}

// Mended: a result was read as an int64 and cut to an int, so 4294967302 (2^32 + 6) answered Yes. A
// result that is not one of the buttons' results the server offers is malformed (the request gets
// 400, as any malformed event), and the dialog still waits for its answer.
TEST_F(FormTest, ADialogResultTheServerDidNotOfferIsRefusedNotWrapped) {
  int answers = 0, got = 0;
  form_->onGo = [&] {
    form_->MessageDlg(u"Sure ?", mtConfirmation, {mbYes, mbNo}, [&](TComponent*, int result) {
      answers++;
      got = result;
    });
  };
  const auto ask = [&] {
    const json::value answer = Send("Go", "OnClick");
    return Find(answer, "confirm")->at("id").as_int64();
  };
  const std::int64_t id = ask();
  // All are refused by DecodeEvent: integers that are not among the offered results, large ones
  // included that would match one if cut to fewer bits, and JSON that is not an integer, such as
  // 6.0, 6e0, "6", true and null.
  const char* refused[] = {"4294967302",           "4294967303", "4294967297", "-4294967290", "-1",
                           "0",                    "3",          "5",          "8",           "2147483648",
                           "-2147483648",          "2147483654", "9223372036854775814",       "-9223372036854775802",
                           "18446744073709551622", "6.0",        "6e0",        "\"6\"",       "true",
                           "null"};
  for (const char* result : refused) {
    // The body is built by hand so each result goes in as raw JSON text.
    const std::string body = R"({"session":")" + session_.Id() + R"(","seq":)" + std::to_string(++seq_) +
                             R"(,"event":"OnDialog","dialog":)" + std::to_string(id) + R"(,"result":)" + result + "}";
    const auto decoded = DecodeEvent(body);
    EXPECT_FALSE(decoded) << result << " became " << (decoded ? decoded->result : 0);
    // A value decoded against expectation is still run, so answers would count its effect.
    if (decoded) RunEvent(session_, *decoded);
  }
  EXPECT_EQ(answers, 0) << "a refused result answered the dialog with " << got;
  // The buttons' own results still answer.
  Send("", "OnDialog", {}, id, mrYes);
  EXPECT_EQ(answers, 1);
  EXPECT_EQ(got, mrYes);
  Send("", "OnDialog", {}, ask(), mrNo);
  EXPECT_EQ(answers, 2);
  EXPECT_EQ(got, mrNo);
  for (const int result : {mrOk, mrCancel}) {
    // OK and Cancel answer this Yes/No dialog too, so results are checked against every button
    // result the server offers, not this dialog's buttons.
    Send("", "OnDialog", {}, ask(), result);
    EXPECT_EQ(got, result);
  }
  // Yes, No, OK and Cancel make four answers; no refused value added one.
  EXPECT_EQ(answers, 4);
}

TEST_F(FormTest, AddJsTrimsAndEndsTheScript) {
  struct Case {
    std::u16string script;
    std::string sent;
  };
  // Whitespace and the control characters \x01 and \x1f are trimmed, a semicolon is added when
  // none ends the script, and "x = 1 //" is sent as written.
  const Case cases[] = {
      {u"  f(1) \r\n\t", "f(1);"}, {u"f(1);", "f(1);"}, {u"x = 1 //", "x = 1 //"}, {u"\x01g()\x1f", "g();"}};
  for (const auto& c : cases) {
    session_.AddJS(c.script);
    const auto outbox = session_.TakeOutbox();
    ASSERT_EQ(outbox.size(), 1u);
    EXPECT_EQ(outbox[0].at("code").as_string(), c.sent);
  }
  // A script of whitespace only queues nothing.
  session_.AddJS(u" \t ");
  EXPECT_TRUE(session_.TakeOutbox().empty());
}

TEST_F(FormTest, BrowserWindowAsksForTheNamedWindowWithItsFeatures) {
  session_.BrowserWindow(u"https://example.com/", 0, 0, u"_blank", TBrowserWindowOptions{.resizable = true, .status = true});
  const auto outbox = session_.TakeOutbox();
  ASSERT_EQ(outbox.size(), 1u);
  // Width and height 0 are written as given, then the flags in a fixed order, yes for those set.
  EXPECT_EQ(outbox[0].at("features").as_string(),
            "width=0,height=0,scrollbars=no,resizable=yes,status=yes,menubar=no,location=no");
  EXPECT_EQ(outbox[0].at("name").as_string(), "_blank");
}

TEST_F(FormTest, TheCloseButtonEndsTheSessionWithTheTerminatePage) {
  Send("Close", "OnClick");
  // The terminate page is sent as HTML instead of a JSON answer.
  EXPECT_EQ(last_.contentType, "text/html; charset=utf-8");
  EXPECT_EQ(last_.body, "<p>T:Web session terminated.</p>");
  // The ended session keeps no main form.
  EXPECT_EQ(session_.MainForm(), nullptr);
  Send("Go", "OnClick");
  // A later event gets the exception template filled with the uninitialized-session message.
  EXPECT_EQ(last_.body, "<p>E:Invalid session or session Timeout. ( Session is not initialized. )</p>");
}

TEST_F(FormTest, AThrowingHandlerStillSendsItsChangesAndAnError) {
  form_->onGo = [&] {
    form_->address->SetText(u"half done");
    throw std::runtime_error("handler failed");
  };
  const json::value answer = Send("Go", "OnClick");
  // The address text set before the throw still reaches the browser, beside the error field.
  EXPECT_NE(Find(answer, "set", "edAddress"), nullptr);
  EXPECT_TRUE(answer.as_object().contains("error"));
}

// A dialog answer names no control of its own, so its control field is whatever the request says.
TEST_F(FormTest, AFailingHandlerLogsTheRequestsTextsOnOneLine) {
  form_->onGo = [&] {
    form_->MessageDlg(u"Sure ?", mtConfirmation, {mbYes, mbNo}, [](TComponent*, int) { throw std::runtime_error("no"); });
  };
  const std::int64_t id = Find(Send("Go", "OnClick"), "confirm")->at("id").as_int64();
  testing::internal::CaptureStderr();
  // The control name holds a line break and an escape character, and the dialog answer runs the
  // throwing callback.
  const json::value answer = Send("x\n[forged] line\x1b[2J", "OnDialog", {}, id, mrYes);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(answer.as_object().contains("error"));
  // The line break and the escape each become ?, so the logged failure stays on one line.
  EXPECT_NE(log.find("handler of x?[forged] line?[2J.OnDialog failed: no"), std::string::npos) << log;
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
}

}  // namespace
