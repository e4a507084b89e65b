#pragma once
// TUniControl: a control of a form. The form owns it (and its children through the form); the
// session's request thread is the only one that touches it. Each property writer marks its property
// when the value changes; a response sends the marked properties as JSON and clears the marks.

#include <boost/json.hpp>

#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "platform/graphics/Graphic.h"
#include "platform/web/Component.h"

namespace web {

class TUniForm;
class TSharedParts;
class TAnswerRuns;

// The colours are the graphics library's; a control may also have none of its own.
using graphics::TColor;
using graphics::clBlack;
using graphics::clBtnFace;
using graphics::clSilver;
using graphics::clWhite;
inline constexpr TColor clNone = 0xFF000000;  // no colour of its own: the style sheet's

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };

// "#RRGGBB" of a 0x00BBGGRR colour.
std::string CssColor(TColor color);

class TUniControl : public TComponent {
public:
  TUniControl(std::string name, TUniForm* form, TUniControl* parent);

  TUniForm* Form() const { return form_; }
  TUniControl* Parent() const { return parent_; }

  // Geometry as designed: left, top, width, height in pixels within the parent.
  TAlign Align() const { return align_; }
  void SetAlign(TAlign align) { Set(align_, align, pAlign); }
  void SetBounds(int left, int top, int width, int height);
  int Left() const { return left_; }
  int Top() const { return top_; }
  int Width() const { return width_; }
  int Height() const { return height_; }

  bool Visible() const { return visible_; }
  void SetVisible(bool visible) { Set(visible_, visible, pVisible); }
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled) { Set(enabled_, enabled, pEnabled); }
  int TabOrder() const { return tabOrder_; }
  void SetTabOrder(int order) { Set(tabOrder_, order, pTabOrder); }
  TColor Color() const { return color_; }
  void SetColor(TColor color) { Set(color_, color, pColor); }
  const std::u16string& Hint() const { return hint_; }
  void SetHint(std::u16string hint) { Set(hint_, std::move(hint), pHint); }
  bool ShowHint() const { return showHint_; }
  void SetShowHint(bool show) { Set(showHint_, show, pHint); }
  // The name a screen reader gives the control where it shows no text that names it (an icon
  // button); empty: the control's own text or hint names it.
  const std::u16string& AccessibleName() const { return accessibleName_; }
  void SetAccessibleName(std::u16string name) { Set(accessibleName_, std::move(name), pAccessibleName); }

  // Puts the browser's input focus into this control with the response.
  void SetFocus();

  // Events: the layout binds a handler to an event name ("OnClick"); the browser may send only the
  // events the control knows.
  void Bind(const std::string& event, TNotifyEvent handler) { events_[event] = std::move(handler); }
  virtual bool Knows(std::string_view event) const;
  // Runs the event's handler, if any.
  virtual void Fire(const std::string& event);

  // The browser sent a value for this control; a control that takes none ignores it.
  virtual void ApplyBrowserValue(const boost::json::value&) {}

  // The control's whole description for a new page; it counts as sent. parts: where a control may
  // put a part that many pages share, in place of writing it out; nullptr: everything written out.
  boost::json::object Describe(TSharedParts* parts = nullptr);
  // The properties marked since they were last sent (empty when none); they count as sent. runs:
  // where a control may put text that many answers share, in place of writing it out; nullptr:
  // everything written out.
  boost::json::object TakeChanges(TAnswerRuns* runs = nullptr);

protected:
  // A set of properties, one bit each: the common ones below, then each control's own from
  // kFirstOwnProp on.
  using TPropSet = std::uint32_t;
  enum : int { pAlign, pLeft, pTop, pWidth, pHeight, pVisible, pEnabled, pTabOrder, pColor, pHint, pAccessibleName, kFirstOwnProp };
  static constexpr TPropSet kAllProps = ~TPropSet{0};
  static bool Has(TPropSet set, int prop) { return (set >> prop & 1u) != 0; }
  // Every control checks its last property with this: a bit beyond the word would be lost.
  static constexpr bool FitsPropSet(int lastProp) { return lastProp < std::numeric_limits<TPropSet>::digits; }

  void MarkChanged(int prop) { changed_ |= TPropSet{1} << prop; }
  // The browser already holds the property's value (it sent it itself).
  void MarkSent(int prop) { changed_ &= ~(TPropSet{1} << prop); }
  // The writer's common shape: store and mark only when the value changes.
  template <class T, class V>
  void Set(T& field, V&& value, int prop) {
    if (field == value) return;
    field = std::forward<V>(value);
    MarkChanged(prop);
  }

  // The browser's kind of element: "edit", "button", ...
  virtual const char* Kind() const = 0;
  // Writes the properties of the set; each control adds its own to the common ones. whole: the
  // browser holds nothing of this control yet (a new page).
  virtual void WriteProps(boost::json::object& props, TPropSet which, bool whole) const;
  // The common properties of the set.
  void WriteCommonProps(boost::json::object& props, TPropSet which) const;
  // The properties written last have been taken for the browser: a control that keeps a record of
  // what the browser holds brings it up to date here. whole: a new page.
  virtual void ChangesTaken(bool /*whole*/) {}
  // During Describe, where shared parts go (or nullptr).
  TSharedParts* SharedParts() const { return sharedParts_; }
  // During TakeChanges, where runs of an answer's text go (or nullptr).
  TAnswerRuns* AnswerRuns() const { return answerRuns_; }

private:
  TUniForm* form_;
  TUniControl* parent_;
  TAlign align_ = alNone;
  int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
  bool visible_ = true, enabled_ = true, showHint_ = false;
  int tabOrder_ = -1;
  TColor color_ = clNone;
  std::u16string hint_;
  std::u16string accessibleName_;
  std::map<std::string, TNotifyEvent> events_;
  TPropSet changed_ = 0;
  TSharedParts* sharedParts_ = nullptr;
  TAnswerRuns* answerRuns_ = nullptr;
};

// UTF-8 JSON string of a UTF-16 text.
boost::json::string JsonText(std::u16string_view text);

}  // namespace web
