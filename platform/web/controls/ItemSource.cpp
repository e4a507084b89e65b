/*
 * Serves a list's items as JSON text that many pages can share. RenderedItems caches one whole
 * array, kept for the largest count asked. RenderedRun builds an answer's array from its own text
 * plus blocks of kBlockItems items; blocksMutex_ guards the blocks and groupsMutex_ the groups.
 * Blocks are grouped level by level, and a level closes a group once the bytes it has gathered
 * reach that level's kGzipGroupBytes threshold. All this reuse depends on published items never
 * changing. FixedItems makes a source over a fixed vector.
 */
#include "platform/web/controls/ItemSource.h"

#include <algorithm>

#include <boost/json.hpp>

#include "platform/rtl/UString.h"
#include "platform/web/http/SharedJson.h"

namespace web {

namespace {

class TFixedItems final : public TItemSource {
public:
  // Each item's UTF-8 is made once here, so Utf8 is a plain lookup.
  explicit TFixedItems(std::vector<std::u16string> items) : items_(std::move(items)) {
    utf8_.reserve(items_.size());
    for (const auto& item : items_) utf8_.push_back(rtl::Utf16ToUtf8(item));
  }
  int Published() const override { return static_cast<int>(items_.size()); }
  const std::u16string& Item(int index) const override { return items_[static_cast<size_t>(index)]; }
  std::string_view Utf8(int index) const override { return utf8_[static_cast<size_t>(index)]; }
  // Returns the first of the first limit items that rtl::SameText matches, or -1 when none does.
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
    // The cache answers only an exact count; any other count is rendered anew.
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
    // A slot can exist but still be empty after a higher block grew the vector.
    if (static_cast<size_t>(index) < blocks_.size() && blocks_[static_cast<size_t>(index)])
      return blocks_[static_cast<size_t>(index)];
  }
  std::string text;
  // Block b holds items b*kBlockItems through (b+1)*kBlockItems-1, each led by a comma, so blocks
  // follow a first item with no comma before it.
  for (int i = index * kBlockItems; i < (index + 1) * kBlockItems; ++i) {
    text += ',';
    AppendJsonString(text, Utf8(i));
  }
  auto made = std::make_shared<const std::string>(std::move(text));
  std::lock_guard lock(blocksMutex_);
  // Growing the vector leaves empty slots for the blocks below that are not yet made.
  if (blocks_.size() <= static_cast<size_t>(index)) blocks_.resize(static_cast<size_t>(index) + 1);
  // Items never change once published: a block made twice at once is the same text either way.
  if (!blocks_[static_cast<size_t>(index)]) blocks_[static_cast<size_t>(index)] = made;
  return blocks_[static_cast<size_t>(index)];
}

void TItemSource::closeGroups(int wholeBlocks) const {
  auto& blocks = levels_[0].closed;
  // Level 0 gets one single-block group per whole block, in block order; blocks already closed are
  // skipped.
  for (int b = static_cast<int>(blocks.size()); b < wholeBlocks; ++b) {
    auto text = block(b);
    const std::size_t bytes = text->size();
    blocks.push_back({b, b + 1, bytes, std::make_shared<const TSharedGzip>(std::vector{std::move(text)})});
  }
  for (size_t size = 1; size < levels_.size(); ++size) {
    const auto& below = levels_[size - 1].closed;
    TGroupLevel& level = levels_[size];
    // Level scanned moves through the closed groups below and adds up their bytes. When the total
    // reaches the threshold, the groups from openFrom through scanned close into one group. Any
    // remainder stays open until more blocks arrive.
    for (; level.scanned < below.size(); ++level.scanned) {
      level.openBytes += below[level.scanned].bytes;
      if (level.openBytes < kGzipGroupBytes[size - 1]) continue;
      TBlockGroup group{below[level.openFrom].first, below[level.scanned].end, level.openBytes, {}};
      std::vector<std::shared_ptr<const std::string>> texts;
      // The texts always come from level-0 blocks, so a group at any level is a flat list of block
      // texts.
      for (int b = group.first; b < group.end; ++b) texts.push_back(blocks[static_cast<size_t>(b)].gzip->Parts().front());
      group.gzip = std::make_shared<const TSharedGzip>(std::move(texts));
      level.closed.push_back(std::move(group));
      level.openFrom = level.scanned + 1;
      level.openBytes = 0;
    }
  }
}

const TItemSource::TBlockGroup& TItemSource::largestGroupAt(int block, int wholeBlocks) const {
  // Tries the largest level first. A group qualifies only if it starts exactly at this block and
  // ends within wholeBlocks; otherwise the single level-0 block, which closeGroups has made, is
  // used.
  for (size_t size = levels_.size(); size-- > 1;) {
    const auto& closed = levels_[size].closed;
    const auto group = std::lower_bound(closed.begin(), closed.end(), block, [](const TBlockGroup& g, int first) { return g.first < first; });
    if (group != closed.end() && group->first == block && group->end <= wholeBlocks) return *group;
  }
  return levels_[0].closed[static_cast<size_t>(block)];
}

TAnswerRuns::TRun TItemSource::RenderedRun(int from, int count) const {
  TAnswerRuns::TRun run;
  std::string own = "[";
  int i = from;
  // Writes the first item without a comma, then the items up to the next block boundary. With from
  // 0, items 0 through kBlockItems-1 land in this text.
  if (i < count) AppendJsonString(own, Utf8(i++));
  for (; i < count && i % kBlockItems != 0; ++i) {
    own += ',';
    AppendJsonString(own, Utf8(i));
  }
  // Shared blocks are used only when a whole block fits. With blocks of k items, from 0 and count
  // 2.5k, i reaches k here, wholeBlocks is 2, block 1 is shared, and items 2k to 2.5k-1 follow as
  // the answer's own text.
  if (i + kBlockItems <= count) {
    if (!own.empty()) run.parts.push_back(std::make_shared<const std::string>(std::exchange(own, {})));
    const int wholeBlocks = count / kBlockItems;
    std::lock_guard lock(groupsMutex_);
    closeGroups(wholeBlocks);
    for (int b = i / kBlockItems; b < wholeBlocks;) {
      const TBlockGroup& group = largestGroupAt(b, wholeBlocks);
      // The run records the position where the group's texts start, so its gzip can stand in for
      // exactly that span.
      run.sharedGzip.push_back({run.parts.size(), group.gzip});
      run.parts.insert(run.parts.end(), group.gzip->Parts().begin(), group.gzip->Parts().end());
      // The next group starts where this one ended, so no block is sent twice.
      b = group.end;
    }
    i = wholeBlocks * kBlockItems;
  }
  for (; i < count; ++i) {
    own += ',';
    AppendJsonString(own, Utf8(i));
  }
  // When from is not below count, the run is just "[]".
  own += ']';
  run.parts.push_back(std::make_shared<const std::string>(std::move(own)));
  return run;
}

std::shared_ptr<const TItemSource> FixedItems(std::vector<std::u16string> items) {
  return std::make_shared<const TFixedItems>(std::move(items));
}

}  // namespace web
