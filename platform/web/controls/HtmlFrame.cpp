#include "platform/web/controls/HtmlFrame.h"

namespace web {

void TUniHTMLFrame::TLines::Add(std::u16string line) {
  lines_.Add(std::move(line));
  frame_.MarkChanged(pHtml);
}

void TUniHTMLFrame::TLines::Clear() {
  if (lines_.Count() == 0) return;
  lines_.Clear();
  frame_.MarkChanged(pHtml);
}

void TUniHTMLFrame::TLines::SetText(std::u16string_view text) {
  lines_.SetText(text);
  frame_.MarkChanged(pHtml);
}

void TUniHTMLFrame::WriteProps(boost::json::object& props, TPropSet which, bool whole) const {
  TUniControl::WriteProps(props, which, whole);
  if (Has(which, pTitle)) props["title"] = JsonText(title_);
  if (!Has(which, pHtml)) return;
  // One line stays one line: the string list's text would add a line break after it.
  std::u16string html;
  for (int i = 0; i < html_.Count(); ++i) {
    if (i) html += u"\r\n";
    html += html_[i];
  }
  props["html"] = JsonText(html);
}

}  // namespace web
