#include "platform/web/session/ImageStore.h"

namespace web {

std::string ImageStore::Publish(const std::string& control, std::string jpeg) {
  std::lock_guard lock(mutex_);
  if (jpeg.empty()) {
    entries_.erase(control);
    return {};
  }
  const std::uint64_t version = nextVersion_++;
  entries_[control] = Entry{version, std::make_shared<const std::string>(std::move(jpeg))};
  return "/image/" + sessionId_ + "/" + control + "/" + std::to_string(version) + ".jpg";
}

std::shared_ptr<const std::string> ImageStore::Find(const std::string& control, std::uint64_t version) const {
  std::lock_guard lock(mutex_);
  const auto it = entries_.find(control);
  return it != entries_.end() && it->second.version == version ? it->second.jpeg : nullptr;
}

}  // namespace web
