/*
 * Writes a title panel's state on top of the common control state, turning the alignment and
 * collapse enums into the browser's words.
 */
#include "platform/web/Panels.h"

namespace web {

void TUniPanel::WriteState(boost::json::object& state) const {
  TUniControl::WriteState(state);
  // A hidden title is sent as an empty string, so the text never reaches the browser.
  state["title"] = titleVisible_ ? JsonText(title_) : boost::json::string();
  state["titleVisible"] = titleVisible_;
  state["titleAlign"] = titleAlign_ == taCenter ? "center" : titleAlign_ == taRightJustify ? "right" : "left";
  state["caption"] = JsonText(caption_);
  state["collapsible"] = collapsible_;
  // Indexed by TCollapseDirection, so cdDefault and cdRight both give "right".
  const char* directions[] = {"right", "left", "right", "top", "bottom"};
  state["collapseDirection"] = directions[collapseDirection_];
}

}  // namespace web
