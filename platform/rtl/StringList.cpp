/*
 * Keeps the items in a vector. Text joins them with CR LF and SetText splits them back, so a round
 * trip restores any list whose items hold no CR or LF.
 */
#include "platform/rtl/StringList.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/UString.h"

namespace rtl {

const std::u16string& TStringList::operator[](int index) const {
  if (index < 0 || index >= Count())
    throw ERangeError("List index out of bounds (" + std::to_string(index) + ")");
  return items_[static_cast<size_t>(index)];
}

int TStringList::IndexOf(std::u16string_view text) const {
  for (size_t i = 0; i < items_.size(); ++i)
    if (SameText(items_[i], text)) return static_cast<int>(i);
  return -1;
}

std::u16string TStringList::Text() const {
  std::u16string text;
  for (const auto& item : items_) {
    text += item;
    text += u"\r\n";
  }
  return text;
}

void TStringList::SetText(std::u16string_view text) {
  items_.clear();
  size_t start = 0;
  // Stops when the text is used up, so a trailing break adds no empty item and empty text leaves
  // the list empty.
  while (start < text.size()) {
    size_t end = start;
    while (end < text.size() && text[end] != u'\r' && text[end] != u'\n') ++end;
    items_.emplace_back(text.substr(start, end - start));
    // A CR followed by an LF counts as one break, so "a\r\nb" gives two items, while "a\n\rb"
    // gives three: "a", "" and "b".
    if (end < text.size() && text[end] == u'\r') ++end;
    if (end < text.size() && text[end] == u'\n') ++end;
    start = end;
  }
}

}  // namespace rtl
