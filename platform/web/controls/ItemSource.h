#pragma once
// TItemSource: texts that list boxes show. A source only grows at its end and never changes an item
// it has published, so its first n items are an immutable snapshot that any number of list boxes
// may show at once without a copy (TItemsSnapshot: the source and n).

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace web {

class TSharedJson;

class TItemSource {
public:
  virtual ~TItemSource() = default;
  // Items [0, Published()) are complete and stay as they are; any thread may read them.
  virtual int Published() const = 0;
  virtual const std::u16string& Item(int index) const = 0;
  // The item as UTF-8, made once.
  virtual std::string_view Utf8(int index) const = 0;
  // The first index below limit whose item equals the text when letter case is ignored under the
  // process's locale (rtl::SameText), or -1.
  virtual int IndexOf(std::u16string_view text, int limit) const = 0;

  // The first count items as a JSON array of UTF-8 strings, rendered once for the latest count a
  // page asked for and shared by every page that shows them. count: at most Published().
  std::shared_ptr<const TSharedJson> RenderedItems(int count) const;
  // Items [from, count) as the text of a JSON array of UTF-8 strings, in pieces: whole blocks of
  // kBlockItems items are rendered once and shared by every answer, the few items before and after
  // them rendered for this one. from <= count <= Published().
  std::vector<std::shared_ptr<const std::string>> RenderedRun(int from, int count) const;

  // Items a shared block holds: an answer renders fewer than two blocks' worth of its own.
  static constexpr int kBlockItems = 16;

private:
  // The block's text: each item with a comma before it.
  std::shared_ptr<const std::string> block(int index) const;

  mutable std::mutex blocksMutex_;  // guards blocks_
  mutable std::vector<std::shared_ptr<const std::string>> blocks_;

  mutable std::mutex renderedMutex_;  // guards rendered_
  mutable std::shared_ptr<const TSharedJson> rendered_;
  mutable int renderedCount_ = -1;
};

struct TItemsSnapshot {
  std::shared_ptr<const TItemSource> source;  // nullptr: no items
  int count = 0;
};

// A source of these items alone, all published.
std::shared_ptr<const TItemSource> FixedItems(std::vector<std::u16string> items);

}  // namespace web
