/*
 * Collects class registrations as queued steps. Whenever Apply or Classes runs, it applies them
 * under one mutex to the stored classes in step order.
 */
#include "platform/web/session/Registry.h"

#include <algorithm>

namespace web {

void ClassRegistry::Queue(RegistrationStep step, std::type_index registeredClass,
                          std::function<void(RegisteredClasses&)> store) {
  std::lock_guard lock(mutex_);
  queued_.push_back(Pending{step, registeredClass, std::move(store)});
}

void ClassRegistry::Apply() {
  std::lock_guard lock(mutex_);
  ApplyLocked();
}

RegisteredClasses ClassRegistry::Classes() {
  std::lock_guard lock(mutex_);
  ApplyLocked();
  return classes_;
}

void ClassRegistry::ApplyLocked() {
  // stable_sort keeps queue order within a step, so two registrations at the same step are stored
  // in the order they were queued.
  std::stable_sort(queued_.begin(), queued_.end(),
                   [](const Pending& a, const Pending& b) { return a.step < b.step; });
  for (Pending& pending : queued_) {
    pending.store(classes_);
    applied_.push_back(pending.registeredClass);
  }
  queued_.clear();
}

ClassRegistry& Registry() {
  // A function-local static is constructed on first use, and that initialization is thread-safe.
  static ClassRegistry registry;
  return registry;
}

RegisteredClasses Registered() { return Registry().Classes(); }

}  // namespace web
