#pragma once
// ImageStore: the JPEG files of one session's images, by control name. The session's handlers
// publish; the server's threads read them for the browser at any time, hence the lock. A picture of
// two colours is kept compact: a session holds a few KiB for its QR code, not the file, and the file
// is made when asked for and kept in the server's one cache of such files, within its budget.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace web {

class TCompactPicture;
class TPictureJpegCache;

class ImageStore {
public:
  // jpegs: the server's cache of pictures' files; without one, a picture's file is made each time.
  explicit ImageStore(std::string sessionId, std::shared_ptr<TPictureJpegCache> jpegs = nullptr)
      : sessionId_(std::move(sessionId)), jpegs_(std::move(jpegs)) {}
  ~ImageStore() { Clear(); }
  ImageStore(const ImageStore&) = delete;
  ImageStore& operator=(const ImageStore&) = delete;

  // Keeps the file and returns its new address (ImageAddress); an empty file is removed and gives "".
  std::string Publish(const std::string& control, std::string jpeg);
  // Keeps the picture and returns its new address; its JPEG is made when asked for.
  std::string Publish(const std::string& control, std::shared_ptr<const TCompactPicture> picture);
  // Forgets every file (the session ended), the cache's copies too.
  void Clear() noexcept;
  // The file at that control and version, or nullptr.
  std::shared_ptr<const std::string> Find(std::string_view control, std::uint64_t version) const;

private:
  struct Entry {
    std::uint64_t version = 0;
    std::shared_ptr<const std::string> jpeg;         // the file, or
    std::shared_ptr<const TCompactPicture> picture;  // the picture to make it of,
    std::uint64_t cacheKey = 0;                      // kept in the cache under this key (0: none)
  };
  std::string publish(const std::string& control, Entry entry);
  void forget(std::uint64_t cacheKey) const;

  const std::string sessionId_;
  const std::shared_ptr<TPictureJpegCache> jpegs_;
  mutable std::mutex mutex_;
  std::map<std::string, Entry, std::less<>> entries_;
  std::uint64_t nextVersion_ = 1;
};

}  // namespace web
