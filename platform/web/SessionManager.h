#pragma once
// SessionManager: the table of sessions by id. Thread-safe: the table has one lock, held only to
// find, add or remove an entry; a session's own work runs under the session's lock.

#include <chrono>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/web/ServerMessages.h"

namespace web {

class TUniGUISession;

// 128 random bits from the kernel, as 32 hex digits.
std::string NewSessionId();

class SessionManager {
public:
  using Clock = std::chrono::steady_clock;

  SessionManager(std::u16string title, TServerMessages messages);
  ~SessionManager();

  // A new, started session (its form shown), or nullptr when the server holds its limit.
  std::shared_ptr<TUniGUISession> Create();
  std::shared_ptr<TUniGUISession> Find(std::string_view id) const;
  std::size_t Count() const;

  // Removes the sessions not heard from within the idle time (their forms and modules freed), and
  // those ended long enough ago; answers the events that waited too long for their predecessor.
  void ReapIdle(Clock::time_point now = Clock::now());
  // Ends every session; the server no longer serves requests.
  void EndAll();

private:
  const std::u16string title_;
  const std::shared_ptr<const TServerMessages> messages_;  // one copy for every session
  mutable std::mutex mutex_;
  std::unordered_map<std::string, std::shared_ptr<TUniGUISession>> sessions_;
};

}  // namespace web
