/*
 * Keeps the server's open connections under one mutex, counted in total and per client address.
 * Reserve takes a place before a connection exists, Track adds the live connection as a weak
 * handle so the table never keeps it alive, and Release gives both back from the connection's
 * destructor. After Close, Reserve and Track both refuse, and WaitUntilEmpty blocks until Release
 * has brought the count to zero.
 */
#include "platform/web/http/ConnectionTable.h"

#include <algorithm>

#include "platform/web/http/Connection.h"

namespace web {

bool ConnectionTable::Reserve(const ClientAddress& client) {
  std::lock_guard lock(mutex_);
  faultPoint("Reserve");
  if (closed_) return false;
  std::size_t& held = perAddress_[client];
  // operator[] has just made an entry for a new client; when the share is zero (held 0 >= 0) it is
  // erased, so a refused client leaves no entry behind.
  if (held >= maxPerAddress_) {
    if (held == 0) perAddress_.erase(client);
    return false;
  }
  ++held;
  ++count_;
  return true;
}

bool ConnectionTable::Track(Connection* connection, std::weak_ptr<Connection> handle) {
  std::lock_guard lock(mutex_);
  faultPoint("Track");
  if (closed_) return false;
  live_.emplace(connection, std::move(handle));
  return true;
}

void ConnectionTable::Release(const ClientAddress& client, Connection* connection) {
  std::lock_guard lock(mutex_);
  live_.erase(connection);
  // Release also runs for a connection whose Track failed; erasing an absent key does nothing.
  if (const auto it = perAddress_.find(client); it != perAddress_.end() && --it->second == 0) perAddress_.erase(it);
  if (--count_ == 0) emptied_.notify_all();
}

std::vector<std::shared_ptr<Connection>> ConnectionTable::OldestIdle(std::size_t n) const {
  using Idle = std::pair<std::chrono::steady_clock::time_point, std::shared_ptr<Connection>>;
  std::vector<Idle> idle;
  {
    std::lock_guard lock(mutex_);
    faultPoint("OldestIdle");
    // Asked for only when descriptors run short, so a pass over every connection is affordable.
    for (const auto& [raw, handle] : live_)
      if (const auto since = raw->IdleSince())
        if (auto connection = handle.lock()) idle.emplace_back(*since, std::move(connection));
  }
  // Clamping keeps partial_sort in range: asking for 5 with 3 idle returns those 3.
  n = std::min(n, idle.size());
  // Sorting happens outside the lock; the locked shared pointers keep each connection alive
  // meanwhile.
  std::partial_sort(idle.begin(), idle.begin() + static_cast<std::ptrdiff_t>(n), idle.end(),
                    [](const Idle& a, const Idle& b) { return a.first < b.first; });
  std::vector<std::shared_ptr<Connection>> oldest;
  oldest.reserve(n);
  for (std::size_t i = 0; i < n; ++i) oldest.push_back(std::move(idle[i].second));
  return oldest;
}

std::size_t ConnectionTable::Count() const {
  std::lock_guard lock(mutex_);
  return count_;
}

std::size_t ConnectionTable::CountOf(const ClientAddress& client) const {
  std::lock_guard lock(mutex_);
  const auto it = perAddress_.find(client);
  return it == perAddress_.end() ? 0 : it->second;
}

std::vector<std::shared_ptr<Connection>> ConnectionTable::Close() {
  std::vector<std::shared_ptr<Connection>> live;
  std::lock_guard lock(mutex_);
  closed_ = true;
  live.reserve(live_.size());
  for (const auto& [raw, handle] : live_)
    if (auto connection = handle.lock()) live.push_back(std::move(connection));
  return live;
}

bool ConnectionTable::WaitUntilEmpty(std::chrono::steady_clock::time_point deadline) {
  std::unique_lock lock(mutex_);
  // The predicate guards against spurious wakeups.
  return emptied_.wait_until(lock, deadline, [this] { return count_ == 0; });
}

}  // namespace web
