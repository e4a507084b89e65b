#include "platform/web/controls/ItemSource.h"

#include <boost/json.hpp>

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

namespace {

// An item as JSON text, as the serializer writes it inside any value.
void AppendJsonString(std::string& out, std::string_view utf8) { out += boost::json::serialize(boost::json::string(utf8)); }

}  // namespace

std::shared_ptr<const std::string> TItemSource::block(int index) const {
  {
    std::lock_guard lock(blocksMutex_);
    if (static_cast<size_t>(index) < blocks_.size() && blocks_[static_cast<size_t>(index)])
      return blocks_[static_cast<size_t>(index)];
  }
  std::string text;
  for (int i = index * kBlockItems; i < (index + 1) * kBlockItems; ++i) {
    text += ',';
    AppendJsonString(text, Utf8(i));
  }
  auto made = std::make_shared<const std::string>(std::move(text));
  std::lock_guard lock(blocksMutex_);
  if (blocks_.size() <= static_cast<size_t>(index)) blocks_.resize(static_cast<size_t>(index) + 1);
  // Items never change once published: a block made twice at once is the same text either way.
  if (!blocks_[static_cast<size_t>(index)]) blocks_[static_cast<size_t>(index)] = made;
  return blocks_[static_cast<size_t>(index)];
}

std::vector<std::shared_ptr<const std::string>> TItemSource::RenderedRun(int from, int count) const {
  std::vector<std::shared_ptr<const std::string>> run;
  std::string own = "[";
  int i = from;
  if (i < count) AppendJsonString(own, Utf8(i++));
  for (; i < count && i % kBlockItems != 0; ++i) {
    own += ',';
    AppendJsonString(own, Utf8(i));
  }
  for (; i + kBlockItems <= count; i += kBlockItems) {
    if (!own.empty()) run.push_back(std::make_shared<const std::string>(std::exchange(own, {})));
    run.push_back(block(i / kBlockItems));
  }
  for (; i < count; ++i) {
    own += ',';
    AppendJsonString(own, Utf8(i));
  }
  own += ']';
  run.push_back(std::make_shared<const std::string>(std::move(own)));
  return run;
}

std::shared_ptr<const TItemSource> FixedItems(std::vector<std::u16string> items) {
  return std::make_shared<const TFixedItems>(std::move(items));
}

}  // namespace web
