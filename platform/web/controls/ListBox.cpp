#include "platform/web/controls/ListBox.h"

#include "platform/rtl/Exception.h"
#include "platform/web/http/SharedJson.h"

namespace web {

namespace json = boost::json;

const std::u16string& TUniListBox::TItems::operator[](int index) const {
  if (index < 0 || index >= Count()) throw rtl::ERangeError("List index out of bounds (" + std::to_string(index) + ")");
  return snapshot_.source->Item(index);
}

int TUniListBox::TItems::IndexOf(std::u16string_view text) const {
  return snapshot_.source ? snapshot_.source->IndexOf(text, snapshot_.count) : -1;
}

void TUniListBox::TItems::Clear() {
  snapshot_ = {};
  list_.ItemsChanged();
}

void TUniListBox::TItems::Assign(TItemsSnapshot snapshot) {
  if (!snapshot.source) snapshot.count = 0;
  snapshot_ = std::move(snapshot);
  list_.ItemsChanged();
}

// The position of the selection is derived from the items, so both go to the next response, which
// sends only what differs from what the browser holds.
void TUniListBox::ItemsChanged() {
  MarkChanged(pItems);
  MarkChanged(pItemIndex);
}

void TUniListBox::SetItemIndex(int index) {
  selected_ = index >= 0 && index < items_.Count() ? index : -1;
  MarkChanged(pItemIndex);
}

void TUniListBox::ApplyBrowserValue(const json::value& value) {
  if (!Visible() || !Enabled() || !value.is_int64()) return;
  const auto index = value.get_int64();
  if (index < -1 || index >= items_.Count()) return;
  selected_ = static_cast<int>(index);
  // The browser made this selection itself: it holds it without being sent it.
  browser_.itemIndex = ItemIndex();
}

// After a take the browser holds the items and selection as they are now: every change of either
// marks its property, and a marked property is written whenever it differs from the record.
void TUniListBox::ChangesTaken(bool) { browser_ = {items_.snapshot_, ItemIndex()}; }

void TUniListBox::WriteItems(json::object& props, bool whole) const {
  const TItemsSnapshot& now = items_.snapshot_;
  const TItemsSnapshot& held = browser_.items;
  const bool sameSource = !whole && now.source == held.source;
  if (sameSource && now.count == held.count) return;
  // A new page shares the items' rendering with every other page that shows them.
  if (whole && SharedParts() && now.count > 0) {
    props["items"] = SharedParts()->Placeholder(now.source->RenderedItems(now.count));
    return;
  }
  // The source only grows: a browser that holds a prefix of it lacks only the rest. The answer that
  // appends is right only while the browser applies every answer once and in order: the event
  // sequencer sees to it, replaying its last answer word for word when the browser sends an event
  // again, so an append is never applied twice nor skipped.
  const int from = sameSource && now.count > held.count ? held.count : 0;
  // In an event's answer the items are referred to, most of them in blocks every answer shares: the
  // answer kept for a replay costs its session little however many items it carries.
  if (AnswerRuns() && now.count > from) {
    json::string run = AnswerRuns()->Placeholder(now.source->RenderedRun(from, now.count));
    if (from > 0) props["append"] = json::object{{"from", from}, {"items", std::move(run)}};
    else props["items"] = std::move(run);
    return;
  }
  json::array items;
  items.reserve(static_cast<size_t>(now.count - from));
  for (int i = from; i < now.count; ++i) items.emplace_back(now.source->Utf8(i));
  if (from > 0) props["append"] = json::object{{"from", from}, {"items", std::move(items)}};
  else props["items"] = std::move(items);
}

void TUniListBox::WriteChanges(json::object& props, TPropSet which, bool whole) const {
  WriteCommonProps(props, which);
  if (Has(which, pItems)) WriteItems(props, whole);
  if (Has(which, pItemIndex) && (whole || ItemIndex() != browser_.itemIndex)) props["itemIndex"] = ItemIndex();
  if (Has(which, pBorder)) props["border"] = borderStyle_ != ubsNone;
}

}  // namespace web
