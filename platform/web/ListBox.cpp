/*
 * Carries the list box's selection both ways. A browser value moves the selected position, and the
 * written state gives the items, the effective index and a border flag that is true unless the
 * style is ubsNone.
 */
#include "platform/web/ListBox.h"

namespace web {

namespace json = boost::json;

void TUniListBox::ApplyBrowserValue(const json::value& value) {
  if (!Visible() || !Enabled() || !value.is_int64()) return;
  const auto index = value.get_int64();
  // Only -1 (nothing selected) or an existing position is taken. With 3 items, 2 is kept, while 3
  // and -2 are ignored.
  if (index < -1 || index >= items_.Count()) return;
  selected_ = static_cast<int>(index);
  MarkSent("itemIndex", ItemIndex());
}

void TUniListBox::WriteState(json::object& state) const {
  TUniControl::WriteState(state);
  json::array items;
  items.reserve(static_cast<size_t>(items_.Count()));
  for (const auto& item : items_.Items()) items.emplace_back(JsonText(item));
  state["items"] = std::move(items);
  state["itemIndex"] = ItemIndex();
  state["border"] = borderStyle_ != ubsNone;
}

}  // namespace web
