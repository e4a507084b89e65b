#pragma once
// The framework's error pages: three HTML templates with the placeholder "[###message###]" and the
// messages the layer fills in.

#include <string>
#include <string_view>

namespace web {

struct TServerMessages {
  std::u16string ExceptionTemplate;
  std::u16string InvalidSessionTemplate;
  std::u16string TerminateTemplate;
  std::u16string TerminateMessage = u"Web session terminated.";
  std::u16string InvalidSessionMessage = u"Invalid session or session Timeout.";
};

// The template's text (UTF-8) with every "[###message###]" replaced by the message, HTML-escaped.
std::string FillTemplate(std::u16string_view page, std::u16string_view message);

// The text with & < > " ' written as character references.
std::string HtmlEscape(std::string_view text);

}  // namespace web
