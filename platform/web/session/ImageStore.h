#pragma once
// ImageStore: the JPEG files of one session's images, by control name. The session's handlers
// publish; the server's threads read them for the browser at any time, hence the lock. A picture of
// two colours is kept compact and its JPEG made each time it is asked for: a session holds a few
// KiB for its QR code, not the file.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace web {

class TCompactPicture;

class ImageStore {
public:
  explicit ImageStore(std::string sessionId) : sessionId_(std::move(sessionId)) {}

  // Keeps the file and returns its new address; an empty file is removed and gives "".
  std::string Publish(const std::string& control, std::string jpeg);
  // Keeps the picture and returns its new address; its JPEG is made when asked for.
  std::string Publish(const std::string& control, std::shared_ptr<const TCompactPicture> picture);
  // Forgets every file (the session ended).
  void Clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
  }
  // The file at that control and version, or nullptr.
  std::shared_ptr<const std::string> Find(const std::string& control, std::uint64_t version) const;

private:
  struct Entry {
    std::uint64_t version = 0;
    std::shared_ptr<const std::string> jpeg;         // the file, or
    std::shared_ptr<const TCompactPicture> picture;  // the picture to make it of
  };
  std::string publish(const std::string& control, Entry entry);
  const std::string sessionId_;
  mutable std::mutex mutex_;
  std::map<std::string, Entry, std::less<>> entries_;
  std::uint64_t nextVersion_ = 1;
};

}  // namespace web
