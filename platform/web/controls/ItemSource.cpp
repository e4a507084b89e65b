#include "platform/web/controls/ItemSource.h"

#include "platform/rtl/UString.h"
#include "platform/web/http/SharedJson.h"

namespace web {

namespace {

class TFixedItems final : public TItemSource {
public:
  explicit TFixedItems(std::vector<std::u16string> items) : items_(std::move(items)) {
    utf8_.reserve(items_.size());
    for (const auto& item : items_) utf8_.push_back(rtl::Utf16ToUtf8(item));
  }
  int Published() const override { return static_cast<int>(items_.size()); }
  const std::u16string& Item(int index) const override { return items_[static_cast<size_t>(index)]; }
  std::string_view Utf8(int index) const override { return utf8_[static_cast<size_t>(index)]; }
  int IndexOf(std::u16string_view text, int limit) const override {
    for (int i = 0; i < limit && i < Published(); ++i)
      if (rtl::SameText(Item(i), text)) return i;
    return -1;
  }

private:
  std::vector<std::u16string> items_;
  std::vector<std::string> utf8_;
};

}  // namespace

std::shared_ptr<const TSharedJson> TItemSource::RenderedItems(int count) const {
  {
    std::lock_guard lock(renderedMutex_);
    if (count == renderedCount_) return rendered_;
  }
  // Rendered outside the lock: pages of other counts are not held up by it.
  boost::json::array items;
  items.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) items.emplace_back(Utf8(i));
  auto rendered = std::make_shared<const TSharedJson>(items);
  std::lock_guard lock(renderedMutex_);
  // The list only grows: keep the longest, which the next pages will ask for.
  if (count >= renderedCount_) {
    rendered_ = rendered;
    renderedCount_ = count;
  }
  return rendered;
}

std::shared_ptr<const TItemSource> FixedItems(std::vector<std::u16string> items) {
  return std::make_shared<const TFixedItems>(std::move(items));
}

}  // namespace web
