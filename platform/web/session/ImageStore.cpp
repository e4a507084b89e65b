#include "platform/web/session/ImageStore.h"

#include "platform/graphics/Jpeg.h"
#include "platform/web/controls/CompactPicture.h"

namespace web {

std::string ImageStore::Publish(const std::string& control, std::string jpeg) {
  if (jpeg.empty()) {
    std::lock_guard lock(mutex_);
    entries_.erase(control);
    return {};
  }
  return publish(control, Entry{0, std::make_shared<const std::string>(std::move(jpeg)), nullptr});
}

std::string ImageStore::Publish(const std::string& control, std::shared_ptr<const TCompactPicture> picture) {
  return publish(control, Entry{0, nullptr, std::move(picture)});
}

std::string ImageStore::publish(const std::string& control, Entry entry) {
  std::lock_guard lock(mutex_);
  entry.version = nextVersion_++;
  const std::uint64_t version = entry.version;
  entries_[control] = std::move(entry);
  return "/image/" + sessionId_ + "/" + control + "/" + std::to_string(version) + ".jpg";
}

std::shared_ptr<const std::string> ImageStore::Find(const std::string& control, std::uint64_t version) const {
  std::shared_ptr<const TCompactPicture> picture;
  {
    std::lock_guard lock(mutex_);
    const auto it = entries_.find(control);
    if (it == entries_.end() || it->second.version != version) return nullptr;
    if (it->second.jpeg) return it->second.jpeg;
    picture = it->second.picture;
  }
  // Made outside the lock: a handler publishing meanwhile does not wait for the encoder.
  graphics::TBitmap bitmap;
  picture->Paint(bitmap);
  return std::make_shared<const std::string>(graphics::SaveJpeg(bitmap));
}

}  // namespace web
