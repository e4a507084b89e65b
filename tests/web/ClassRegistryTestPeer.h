#pragma once
// The tests' view into the class registry.

#include <mutex>
#include <typeindex>
#include <vector>

#include "platform/web/session/Registry.h"

namespace web {

struct ClassRegistryTestPeer {
  // The registered classes in the order their registrations were applied, once whatever is queued
  // has been applied.
  static std::vector<std::type_index> AppliedOrder(ClassRegistry& registry) {
    std::lock_guard lock(registry.mutex_);
    registry.ApplyLocked();
    return registry.applied_;
  }
};

}  // namespace web
