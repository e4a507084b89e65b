// A form's stored layout: a layout that names what the form does not have is refused with a message
// that says which kind of name was wrong and the name itself.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "platform/rtl/Exception.h"
#include "platform/web/session/CurrentSession.h"
#include "platform/web/controls/Layout.h"
#include "platform/web/session/Session.h"

using namespace web;

namespace {

class TLayoutForm : public TUniForm {
public:
  TLayoutForm() : TUniForm("LayoutForm") {}
  void GoClick(TComponent*) { ++clicks; }
  int clicks = 0;
};

const THandlerEntry<TLayoutForm> kHandlers[] = {{"GoClick", &TLayoutForm::GoClick}};

class LayoutTest : public testing::Test {
protected:
  LayoutTest()
      : session_("0123456789abcdef0123456789abcdef", u"Title", std::make_shared<const TServerMessages>()),
        scope_(&session_) {}

  // The message of what LoadLayout and BindEvents raise for the layout; empty when nothing is raised.
  std::string Fault(std::vector<TLayoutItem> items, std::vector<TEventBinding> bindings) {
    TLayoutForm form;
    try {
      LoadLayout(form, items);
      BindEvents<TLayoutForm>(form, bindings, kHandlers);
    } catch (const rtl::Exception& e) {
      return e.what();
    }
    return {};
  }

  TUniGUISession session_;
  SessionScope scope_;
};

TEST_F(LayoutTest, AFaultyLayoutSaysWhatItNamesThatIsMissing) {
  const TLayoutItem panel{.kind = TControlKind::Panel, .name = "pnMain"};
  const TLayoutItem button{.kind = TControlKind::Button, .name = "Go", .parent = "pnMain"};
  struct Case {
    const char* label;
    std::vector<TLayoutItem> items;
    std::vector<TEventBinding> bindings;
    std::string message;
  };
  const Case cases[] = {
      {"a parent not made yet", {button, panel}, {}, "The layout names an unknown parent: pnMain"},
      {"a kind of control that is none",
       {panel, {.kind = static_cast<TControlKind>(99), .name = "edOdd", .parent = "pnMain"}},
       {},
       "The layout names an unknown kind of control for: edOdd"},
      {"a handler the form lacks", {panel, button}, {{"Go", "OnClick", "GoDblClick"}},
       "The layout names an unknown handler: GoDblClick"},
      {"events of a control the layout lacks", {panel, button}, {{"Stop", "OnClick", "GoClick"}},
       "The layout names an unknown control with events: Stop"},
  };
  for (const Case& c : cases) EXPECT_EQ(Fault(c.items, c.bindings), c.message) << c.label;
  // The same rows in order, bound to a handler the form has, are taken.
  EXPECT_EQ(Fault({panel, button}, {{"Go", "OnClick", "GoClick"}}), "");
}

}  // namespace
