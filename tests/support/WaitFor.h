#pragma once
// The tests' one way to wait for something another thread or process does: the condition is looked
// at again and again until it holds, for as long as a loaded machine could need.

#include <chrono>
#include <thread>

namespace testwait {

inline constexpr auto kGenerous = std::chrono::minutes(2);

// Whether the condition held before the deadline.
template <class Condition>
bool WaitFor(Condition condition, std::chrono::steady_clock::duration within = kGenerous) {
  const auto deadline = std::chrono::steady_clock::now() + within;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace testwait
