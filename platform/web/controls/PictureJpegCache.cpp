#include "platform/web/controls/PictureJpegCache.h"

#include "platform/web/controls/CompactPicture.h"

namespace web {

namespace {

// What a kept file costs beyond its bytes: its list node, its table entry and the string's block,
// rounded up.
constexpr std::size_t kKeptOverhead = 128;

}  // namespace

std::size_t TPictureJpegCache::cost(const std::string& jpeg) { return jpeg.capacity() + kKeptOverhead; }

std::shared_ptr<const std::string> TPictureJpegCache::Jpeg(std::uint64_t key, const TCompactPicture& picture) {
  {
    std::lock_guard lock(mutex_);
    if (const auto it = byKey_.find(key); it != byKey_.end()) {
      order_.splice(order_.begin(), order_, it->second);
      return it->second->jpeg;
    }
  }
  // Two threads that miss the same picture at once both make it; the bytes are the same, and the
  // first kept stays. A lock held while encoding would make every other picture wait.
  std::string made = picture.Jpeg();
  made.shrink_to_fit();  // the encoder's growth would otherwise be kept too
  auto jpeg = std::make_shared<const std::string>(std::move(made));
  made_.fetch_add(1, std::memory_order_relaxed);
  const std::size_t needs = cost(*jpeg);
  std::lock_guard lock(mutex_);
  // A picture forgotten while it was made is kept all the same: nobody asks for its key again, and
  // it goes as the least recently used.
  if (byKey_.contains(key) || needs > budget_) return jpeg;
  while (bytes_ + needs > budget_) forget(std::prev(order_.end()));
  order_.push_front(Kept{key, jpeg});
  byKey_.emplace(key, order_.begin());
  bytes_ += needs;
  return jpeg;
}

void TPictureJpegCache::Forget(std::uint64_t key) {
  std::lock_guard lock(mutex_);
  if (const auto it = byKey_.find(key); it != byKey_.end()) forget(it->second);
}

void TPictureJpegCache::forget(Order::iterator kept) {
  bytes_ -= cost(*kept->jpeg);
  byKey_.erase(kept->key);
  order_.erase(kept);
}

}  // namespace web
