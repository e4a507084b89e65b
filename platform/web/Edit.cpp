#include "platform/web/Edit.h"

#include <string>

#include "platform/rtl/UString.h"

namespace web {

namespace json = boost::json;

void TUniEdit::ApplyBrowserValue(const json::value& value) {
  if (readOnly_ || !Visible() || !Enabled() || !value.is_string()) return;
  const json::string& sent = value.get_string();
  std::u16string text = rtl::Utf8ToUtf16(std::string_view(sent.data(), sent.size()));
  // A one-line field holds no line breaks, as a browser's own field drops them; a text that kept
  // them would turn into several lines wherever it is split into lines, such as a list's items.
  std::erase_if(text, [](char16_t c) { return c == u'\r' || c == u'\n'; });
  if (charCase_ == ecUpperCase) text = rtl::UpperCase(text);
  if (charCase_ == ecLowerCase) text = rtl::LowerCase(text);
  text_ = std::move(text);
  // The browser holds what it sent; a converted text differs from it and goes back.
  MarkSent("text", sent);
}

void TUniEdit::WriteState(json::object& state) const {
  TUniControl::WriteState(state);
  state["text"] = JsonText(text_);
  state["placeholder"] = JsonText(emptyText_);
  state["readOnly"] = readOnly_;
  state["charCase"] = charCase_ == ecUpperCase ? "upper" : charCase_ == ecLowerCase ? "lower" : "normal";
}

}  // namespace web
