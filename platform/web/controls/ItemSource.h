#pragma once
// TItemSource: texts that list boxes show. A source only grows at its end and never changes an item
// it has published, so its first n items are an immutable snapshot that any number of list boxes
// may show at once without a copy (TItemsSnapshot: the source and n).

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/web/http/SharedJson.h"

namespace web {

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
  // them rendered for this one. Each whole group of blocks the run carries is named with its gzip
  // form, made once. from <= count <= Published().
  TAnswerRuns::TRun RenderedRun(int from, int count) const;

  // Items a shared block holds: an answer renders fewer than two blocks' worth of its own.
  static constexpr int kBlockItems = 16;
  // For an answer in gzip, whole blocks go as pieces compressed once: each block on its own, and
  // groups of blocks of at least these many bytes of text, each group made of whole groups of the
  // size before it. A run takes the largest that fit, so an answer compresses only its own few items
  // and, large, compresses nearly as well as the whole at once, names of many repeated words
  // included (16 such names compress to about twice as much on their own as in a long text).
  static constexpr std::size_t kGzipGroupBytes[] = {2 * 1024, 16 * 1024, 128 * 1024};

private:
  // Blocks [first, end), their bytes of text, and their gzip form.
  struct TBlockGroup {
    int first = 0, end = 0;
    std::size_t bytes = 0;
    std::shared_ptr<const TSharedGzip> gzip;
  };
  // The groups of one size, closed in order from the first block on; the next one is open from the
  // group of the size below at openFrom, and gathered bytes until that below at scanned.
  struct TGroupLevel {
    std::vector<TBlockGroup> closed;
    std::size_t openFrom = 0, scanned = 0, openBytes = 0;
  };

  // The block's text: each item with a comma before it.
  std::shared_ptr<const std::string> block(int index) const;
  // Closes the groups of every size the blocks below wholeBlocks complete. A group's bounds never
  // change as the list grows. Under groupsMutex_.
  void closeGroups(int wholeBlocks) const;
  // The largest group that starts at the block and ends at or before wholeBlocks. Under groupsMutex_.
  const TBlockGroup& largestGroupAt(int block, int wholeBlocks) const;

  mutable std::mutex blocksMutex_;  // guards blocks_
  mutable std::vector<std::shared_ptr<const std::string>> blocks_;

  mutable std::mutex groupsMutex_;  // guards levels_; taken before blocksMutex_
  // [0]: each block a group of its own; then one a size of kGzipGroupBytes.
  mutable std::vector<TGroupLevel> levels_ = std::vector<TGroupLevel>(1 + std::size(kGzipGroupBytes));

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
