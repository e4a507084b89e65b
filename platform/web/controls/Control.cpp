/*
 * Turns a control's properties into JSON for the browser. Describe writes every property for a new
 * page, and TakeChanges writes only the properties marked since the last send. Both go through the
 * virtual WriteProps, which each control extends on top of WriteCommonProps. After writing, both
 * clear the marks and call ChangesTaken. The shared-parts and answer-runs pointers are set only
 * for the length of that one WriteProps call.
 */
#include "platform/web/controls/Control.h"

#include <cstdio>

#include "platform/rtl/UString.h"
#include "platform/web/controls/Form.h"

namespace web {

namespace json = boost::json;

// Red sits in the low byte. For example, 0x00336699 gives red 0x99, green 0x66 and blue 0x33, so
// "#996633". Each byte is masked to two hex digits, so '#', six digits and the NUL fit the 8
// bytes, even for clNone.
std::string CssColor(TColor color) {
  char css[8];
  std::snprintf(css, sizeof css, "#%02X%02X%02X", color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
  return css;
}

json::string JsonText(std::u16string_view text) { return json::string(rtl::Utf16ToUtf8(text)); }

namespace {

// Any value not listed, alNone included, goes out as "none".
const char* AlignName(TAlign align) {
  switch (align) {
    case alTop: return "top";
    case alBottom: return "bottom";
    case alLeft: return "left";
    case alRight: return "right";
    case alClient: return "client";
    default: return "none";
  }
}

}  // namespace

TUniControl::TUniControl(std::string name, TUniForm* form, TUniControl* parent)
    : TComponent(std::move(name)), form_(form), parent_(parent) {}

// Each edge is compared and marked on its own, so a change of width alone sends only "width".
void TUniControl::SetBounds(int left, int top, int width, int height) {
  Set(left_, left, pLeft);
  Set(top_, top, pTop);
  Set(width_, width, pWidth);
  Set(height_, height, pHeight);
}

void TUniControl::SetFocus() {
  // A control without a form does nothing here; a form not yet adopted by a session makes Host
  // throw.
  if (form_) form_->Host().Focus(Name());
}

bool TUniControl::Knows(std::string_view event) const { return events_.count(std::string(event)) != 0; }

// An unbound event, or one bound to an empty handler, does nothing; the handler receives this
// control.
void TUniControl::Fire(const std::string& event) {
  const auto it = events_.find(event);
  if (it != events_.end() && it->second) it->second(this);
}

// The base class writes only the common properties, whether or not the browser already holds any.
void TUniControl::WriteProps(json::object& props, TPropSet which, bool) const { WriteCommonProps(props, which); }

void TUniControl::WriteCommonProps(json::object& props, TPropSet which) const {
  if (Has(which, pAlign)) props["align"] = AlignName(align_);
  if (Has(which, pLeft)) props["left"] = left_;
  if (Has(which, pTop)) props["top"] = top_;
  if (Has(which, pWidth)) props["width"] = width_;
  if (Has(which, pHeight)) props["height"] = height_;
  if (Has(which, pVisible)) props["visible"] = visible_;
  if (Has(which, pEnabled)) props["enabled"] = enabled_;
  if (Has(which, pTabOrder)) props["tabOrder"] = tabOrder_;
  // clNone goes out as JSON null, so the browser falls back to the style sheet's colour.
  if (Has(which, pColor)) props["color"] = color_ == clNone ? json::value(nullptr) : json::value(CssColor(color_));
  // ShowHint shares the pHint mark, so switching it resends the hint; while it is off, an empty
  // string goes out.
  if (Has(which, pHint)) props["hint"] = showHint_ ? JsonText(hint_) : json::string();
  if (Has(which, pAccessibleName)) props["label"] = JsonText(accessibleName_);
}

json::object TUniControl::Describe(TSharedParts* parts) {
  json::object props;
  // Subclasses see the shared parts only inside this WriteProps call; the pointer is null again
  // afterwards.
  sharedParts_ = parts;
  WriteProps(props, kAllProps, true);
  sharedParts_ = nullptr;
  // The whole description covers every mark, so a TakeChanges right after it returns nothing.
  changed_ = 0;
  ChangesTaken(true);
  json::object description;
  description["kind"] = Kind();
  description["name"] = Name();
  description["parent"] = parent_ ? json::value(parent_->Name()) : json::value(nullptr);
  json::array events;
  // Only these three names are reported, and only those Knows accepts.
  for (const char* event : {"OnClick", "OnDblClick", "OnTimer"})
    if (Knows(event)) events.emplace_back(event);
  description["events"] = std::move(events);
  description["props"] = std::move(props);
  return description;
}

json::object TUniControl::TakeChanges(TAnswerRuns* runs) {
  json::object props;
  // With nothing marked, the method returns at once, and ChangesTaken is not called.
  if (changed_ == 0) return props;
  answerRuns_ = runs;
  // The marks are read and zeroed in one step, and the read set is what gets written.
  WriteProps(props, std::exchange(changed_, 0), false);
  answerRuns_ = nullptr;
  ChangesTaken(false);
  return props;
}

}  // namespace web
