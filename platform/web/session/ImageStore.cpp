/*
 * Keeps one entry per control under one mutex, each holding either a JPEG or a compact picture
 * with its cache key. Every publish takes a fresh version from a single counter, so an address
 * that has been superseded no longer matches in Find. Replacing, removing or clearing an entry
 * first drops its cached JPEG.
 */
#include "platform/web/session/ImageStore.h"

#include "platform/web/controls/CompactPicture.h"
#include "platform/web/controls/PictureJpegCache.h"
#include "platform/web/session/ImageAddress.h"

namespace web {

std::string ImageStore::Publish(const std::string& control, std::string jpeg) {
  if (jpeg.empty()) {
    std::lock_guard lock(mutex_);
    if (const auto it = entries_.find(control); it != entries_.end()) {
      forget(it->second.cacheKey);
      entries_.erase(it);
    }
    return {};
  }
  return publish(control, Entry{0, std::make_shared<const std::string>(std::move(jpeg)), nullptr, 0});
}

std::string ImageStore::Publish(const std::string& control, std::shared_ptr<const TCompactPicture> picture) {
  // Without a cache the key is 0, which forget skips.
  return publish(control, Entry{0, nullptr, std::move(picture), jpegs_ ? jpegs_->NewKey() : 0});
}

std::string ImageStore::publish(const std::string& control, Entry entry) {
  std::lock_guard lock(mutex_);
  // Versions start at 1 and grow across all controls of the store: publishing a and then b gives a
  // version 1 and b version 2.
  entry.version = nextVersion_++;
  const std::uint64_t version = entry.version;
  // For a new control, operator[] makes an empty slot whose key is 0, so the forget below does
  // nothing.
  Entry& slot = entries_[control];
  forget(slot.cacheKey);
  slot = std::move(entry);
  return ImageAddress{sessionId_, control, version}.Text();
}

void ImageStore::Clear() noexcept {
  std::lock_guard lock(mutex_);
  for (const auto& [control, entry] : entries_) forget(entry.cacheKey);
  entries_.clear();
}

// Under the store's lock: the cache takes no lock of a store, so the order is always this one.
void ImageStore::forget(std::uint64_t cacheKey) const {
  if (jpegs_ && cacheKey != 0) jpegs_->Forget(cacheKey);
}

std::shared_ptr<const std::string> ImageStore::Find(std::string_view control, std::uint64_t version) const {
  std::shared_ptr<const TCompactPicture> picture;
  std::uint64_t cacheKey = 0;
  {
    std::lock_guard lock(mutex_);
    const auto it = entries_.find(control);
    if (it == entries_.end() || it->second.version != version) return nullptr;
    if (it->second.jpeg) return it->second.jpeg;
    // The copied shared_ptr keeps the picture alive if the entry is replaced before encoding
    // finishes.
    picture = it->second.picture;
    cacheKey = it->second.cacheKey;
  }
  // Made outside the lock: a handler publishing meanwhile does not wait for the encoder.
  if (jpegs_) return jpegs_->Jpeg(cacheKey, *picture);
  return std::make_shared<const std::string>(picture->Jpeg());
}

}  // namespace web
