/*
 * Writes a titled panel's marked properties after the common ones, turning its enums into the
 * words the browser reads.
 */
#include "platform/web/controls/Panels.h"

namespace web {

void TUniPanel::WriteProps(boost::json::object& props, TPropSet which, bool whole) const {
  TUniControl::WriteProps(props, which, whole);
  // A hidden title goes as an empty string; showing it again marks pTitle, which sends the text.
  if (Has(which, pTitle)) props["title"] = titleVisible_ ? JsonText(title_) : boost::json::string();
  if (Has(which, pTitleVisible)) props["titleVisible"] = titleVisible_;
  if (Has(which, pTitleAlign))
    props["titleAlign"] = titleAlign_ == taCenter ? "center" : titleAlign_ == taRightJustify ? "right" : "left";
  if (Has(which, pCaption)) props["caption"] = JsonText(caption_);
  if (Has(which, pCollapsible)) props["collapsible"] = collapsible_;
  if (Has(which, pCollapseDirection)) {
    // Indexed by TCollapseDirection's value: cdDefault, at 0, goes as "right", like cdRight.
    const char* directions[] = {"right", "left", "right", "top", "bottom"};
    props["collapseDirection"] = directions[collapseDirection_];
  }
}

}  // namespace web
