#pragma once
// TPictureJpegCache: the JPEG files made of compact pictures, kept for the whole server within one
// byte budget, the least recently asked for going first, so a picture fetched again costs a look-up,
// not an encoding. Each published picture has a key of its own that no other picture ever gets, so a
// replaced picture is never answered with its forerunner's file. One for the server, shared by every
// session's image store; thread-safe.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace web {

class TCompactPicture;

class TPictureJpegCache {
public:
  // budget: the bytes the kept files (and their bookkeeping) may take together; 0 keeps none.
  explicit TPictureJpegCache(std::size_t budget) : budget_(budget) {}
  TPictureJpegCache(const TPictureJpegCache&) = delete;
  TPictureJpegCache& operator=(const TPictureJpegCache&) = delete;

  // A key for a newly published picture, never given before.
  std::uint64_t NewKey() { return nextKey_.fetch_add(1, std::memory_order_relaxed); }
  // The JPEG of the picture published under key: the kept file, or one made now and kept. The
  // encoding runs outside the lock.
  std::shared_ptr<const std::string> Jpeg(std::uint64_t key, const TCompactPicture& picture);
  // The picture under key is gone (replaced, or its session ended): its file goes too.
  void Forget(std::uint64_t key);

private:
  friend struct PictureJpegCacheTestPeer;  // the tests' view of what is kept and how often a file was made
  struct Kept {
    std::uint64_t key;
    std::shared_ptr<const std::string> jpeg;
  };
  using Order = std::list<Kept>;  // the most recently asked for first
  static std::size_t cost(const std::string& jpeg);
  void forget(Order::iterator kept);

  const std::size_t budget_;
  std::atomic<std::uint64_t> nextKey_{1};
  std::atomic<std::uint64_t> made_{0};  // the files made since the start (each a miss)
  mutable std::mutex mutex_;
  Order order_;
  std::unordered_map<std::uint64_t, Order::iterator> byKey_;
  std::size_t bytes_ = 0;
};

}  // namespace web
