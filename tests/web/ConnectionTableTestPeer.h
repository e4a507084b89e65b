#pragma once
// The tests' way into a connection table: a step that fails as it could in a real server (out of
// memory).

#include <functional>
#include <mutex>
#include <new>
#include <string>
#include <utility>

#include "platform/web/http/ConnectionTable.h"

namespace web {

struct ConnectionTableTestPeer {
  // The next time the step ("Reserve", "Track", "OldestIdle") begins, it throws std::bad_alloc; the
  // steps after it run as usual. The table is the server's own, reached through its const view.
  static void FailOnce(const ConnectionTable& table, std::string step) {
    auto& writable = const_cast<ConnectionTable&>(table);
    std::lock_guard lock(writable.mutex_);
    writable.fault_ = [step = std::move(step), armed = true](const char* now) mutable {
      if (!armed || step != now) return;
      armed = false;
      throw std::bad_alloc();
    };
  }
};

}  // namespace web
