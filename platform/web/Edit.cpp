#include "platform/web/Edit.h"

#include "platform/rtl/UString.h"

namespace web {

namespace json = boost::json;

void TUniEdit::ApplyBrowserValue(const json::value& value) {
  if (readOnly_ || !Visible() || !Enabled() || !value.is_string()) return;
  const json::string& sent = value.get_string();
  std::u16string text = rtl::Utf8ToUtf16(std::string_view(sent.data(), sent.size()));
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
