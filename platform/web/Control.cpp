/*
 * Base control of the browser page. WriteState fills a JSON object with the properties. Describe
 * sends them in full, with kind, parent and offered events, and remembers them as sent.
 * TakeChanges then returns only the keys whose values changed since. Handlers are kept by event
 * name and run with the control as sender.
 */
#include "platform/web/Control.h"

#include <cstdio>

#include "platform/rtl/UString.h"
#include "platform/web/Form.h"
#include "platform/web/Session.h"

namespace web {

namespace json = boost::json;

std::string CssColor(TColor color) {
  char css[8];
  // Red is taken from the lowest byte. For example, 0x0000FF gives "#FF0000". The buffer holds the
  // 7 characters and the terminator.
  std::snprintf(css, sizeof css, "#%02X%02X%02X", color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
  return css;
}

json::string JsonText(std::u16string_view text) { return json::string(rtl::Utf16ToUtf8(text)); }

namespace {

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

void TUniControl::SetBounds(int left, int top, int width, int height) {
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
}

void TUniControl::SetFocus() {
  if (form_) form_->Session().Focus(Name());
}

bool TUniControl::Knows(std::string_view event) const { return events_.count(std::string(event)) != 0; }

void TUniControl::Fire(const std::string& event) {
  const auto it = events_.find(event);
  // A name bound to an empty handler runs nothing, though Knows still reports it.
  if (it != events_.end() && it->second) it->second(this);
}

void TUniControl::WriteState(json::object& state) const {
  state["align"] = AlignName(align_);
  state["left"] = left_;
  state["top"] = top_;
  state["width"] = width_;
  state["height"] = height_;
  state["visible"] = visible_;
  state["enabled"] = enabled_;
  state["tabOrder"] = tabOrder_;
  state["color"] = color_ == clNone ? json::value(nullptr) : json::value(CssColor(color_));
  // With hints off, the key is still sent as an empty string, so a change clears the browser's
  // hint.
  state["hint"] = showHint_ ? JsonText(hint_) : json::string();
}

json::array TUniControl::BoundEvents() const {
  json::array names;
  for (const auto& [event, handler] : events_) names.emplace_back(event);
  return names;
}

json::object TUniControl::Describe() {
  json::object state;
  WriteState(state);
  // The full state becomes the baseline, so the first TakeChanges after Describe returns only what
  // changed since.
  sent_ = state;
  json::object description;
  description["kind"] = Kind();
  description["name"] = Name();
  description["parent"] = parent_ ? json::value(parent_->Name()) : json::value(nullptr);
  json::array events;
  // Only these three events are offered. Knows is virtual, so a subclass can add one without a
  // bound handler.
  for (const char* event : {"OnClick", "OnDblClick", "OnTimer"})
    if (Knows(event)) events.emplace_back(event);
  description["events"] = std::move(events);
  description["props"] = std::move(state);
  return description;
}

json::object TUniControl::TakeChanges() {
  json::object state;
  WriteState(state);
  json::object changed;
  for (auto& [key, value] : state) {
    const auto* sent = sent_.if_contains(key);
    // A key that is new or has a different value is returned and recorded. A second call with
    // nothing changed returns an empty object.
    if (!sent || *sent != value) {
      changed[key] = value;
      sent_[key] = value;
    }
  }
  return changed;
}

}  // namespace web
