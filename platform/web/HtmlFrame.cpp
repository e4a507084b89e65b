#include "platform/web/HtmlFrame.h"

namespace web {

void TUniHTMLFrame::WriteState(boost::json::object& state) const {
  TUniControl::WriteState(state);
  // One line stays one line: the string list's text would add a line break after it.
  std::u16string html;
  for (int i = 0; i < html_.Count(); ++i) {
    if (i) html += u"\r\n";
    html += html_[i];
  }
  state["html"] = JsonText(html);
}

}  // namespace web
