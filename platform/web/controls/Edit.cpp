#include "platform/web/controls/Edit.h"

#include <string>

#include "platform/rtl/UString.h"

namespace web {

namespace json = boost::json;

void TUniEdit::HoldToMaxLength(std::u16string& text) const {
  if (maxLength_ <= 0 || text.size() <= static_cast<size_t>(maxLength_)) return;
  size_t keep = static_cast<size_t>(maxLength_);
  // Half a surrogate pair is no character: the cut goes before it.
  if (rtl::IsHighSurrogate(text[keep - 1])) --keep;
  text.resize(keep);
}

void TUniEdit::ApplyBrowserValue(const json::value& value) {
  if (readOnly_ || !Visible() || !Enabled() || !value.is_string()) return;
  const json::string& sent = value.get_string();
  const std::u16string browserText = rtl::Utf8ToUtf16(std::string_view(sent.data(), sent.size()));
  std::u16string text = browserText;
  // A one-line field holds no line breaks, as a browser's own field drops them; a text that kept
  // them would turn into several lines wherever it is split into lines, such as a list's items.
  // No other control character either: a NUL ends the text wherever it is read up to its first
  // NUL (a room's address), and a tab or an escape passes for something it is not in a list.
  std::erase_if(text, [](char16_t c) { return c < 0x20 || c == 0x7F; });
  // Cut before converting, so a forged long text costs no more than a short one.
  HoldToMaxLength(text);
  if (charCase_ == ecUpperCase) text = rtl::UpperCase(text);
  if (charCase_ == ecLowerCase) text = rtl::LowerCase(text);
  HoldToMaxLength(text);
  text_ = std::move(text);
  // The browser holds what it sent; a converted or shortened text differs from it and goes back.
  if (text_ == browserText) MarkSent(pText);
  else MarkChanged(pText);
}

void TUniEdit::WriteProps(json::object& props, TPropSet which, bool whole) const {
  TUniControl::WriteProps(props, which, whole);
  if (Has(which, pText)) props["text"] = JsonText(text_);
  if (Has(which, pPlaceholder)) props["placeholder"] = JsonText(emptyText_);
  if (Has(which, pReadOnly)) props["readOnly"] = readOnly_;
  if (Has(which, pCharCase))
    props["charCase"] = charCase_ == ecUpperCase ? "upper" : charCase_ == ecLowerCase ? "lower" : "normal";
  if (Has(which, pMaxLength)) props["maxLength"] = maxLength_;
}

}  // namespace web
