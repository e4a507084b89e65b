/*
 * Builds the error pages: FillTemplate turns template and message into UTF-8, escapes the message
 * with HtmlEscape and puts it in place of every placeholder.
 */
#include "platform/web/session/ServerMessages.h"

#include "platform/rtl/UString.h"

namespace web {

std::string HtmlEscape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string FillTemplate(std::u16string_view page, std::u16string_view message) {
  static constexpr std::string_view kPlaceholder = "[###message###]";
  std::string text = rtl::Utf16ToUtf8(page);
  const std::string escaped = HtmlEscape(rtl::Utf16ToUtf8(message));
  // The search resumes past the inserted text, so a message reading "[###message###]" (escaping
  // leaves it unchanged) is not replaced again and the loop ends.
  for (size_t at = text.find(kPlaceholder); at != std::string::npos; at = text.find(kPlaceholder, at + escaped.size()))
    text.replace(at, kPlaceholder.size(), escaped);
  return text;
}

}  // namespace web
