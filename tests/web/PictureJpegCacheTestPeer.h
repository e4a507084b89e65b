#pragma once
// The tests' view into the server's cache of pictures' JPEG files.

#include <cstddef>
#include <cstdint>
#include <mutex>

#include "platform/web/controls/PictureJpegCache.h"
#include "platform/web/session/SessionManager.h"

namespace web {

struct PictureJpegCacheTestPeer {
  // What the kept files take now, their bookkeeping included.
  static std::size_t Bytes(const TPictureJpegCache& cache) {
    std::lock_guard lock(cache.mutex_);
    return cache.bytes_;
  }
  // The files made since the start (each a miss).
  static std::uint64_t Made(const TPictureJpegCache& cache) { return cache.made_.load(std::memory_order_relaxed); }
  // The cache the server's sessions share.
  static const TPictureJpegCache& Of(const SessionManager& sessions) { return *sessions.jpegs_; }
};

}  // namespace web
