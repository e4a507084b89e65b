#pragma once
// SessionManager: the table of sessions by id. Thread-safe: the table has one lock, held only to
// find, add or remove an entry; a session's own work runs under the session's lock.

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/web/http/ClientAddress.h"
#include "platform/web/http/Http.h"
#include "platform/web/Limits.h"
#include "platform/web/session/ServerMessages.h"

namespace web {

class TPictureJpegCache;
class TUniGUISession;

// 128 random bits from the kernel, as 32 hex digits.
std::string NewSessionId();

class SessionManager {
public:
  using Clock = std::chrono::steady_clock;

  SessionManager(std::u16string title, TServerMessages messages, ServerLimits limits = {});
  ~SessionManager();

  // A new, started session (its form shown) of that client, or nullptr when the server or the
  // client holds its limit.
  std::shared_ptr<TUniGUISession> Create(const ClientAddress& client = {});
  std::shared_ptr<TUniGUISession> Find(std::string_view id) const;
  std::size_t Count() const;
  std::size_t CountOf(const ClientAddress& client) const;
  const ServerLimits& Limits() const { return limits_; }

  // Removes the sessions not heard from within the idle time (their forms and modules freed, their
  // waiting events answered 410), and those ended long enough ago; answers the events that waited
  // too long for their predecessor. A pass that removed sessions gives free memory back to the
  // system. Returns how many sessions it removed.
  std::size_t ReapIdle(Clock::time_point now = Clock::now());
  // The server stops: every event waiting for its predecessor, now or later, is answered 503 at
  // once, in every session, those made later too. Events in order still run.
  void Stop();
  // Ends every session (their waiting events answered 503); the server no longer serves requests.
  void EndAll();

private:
  friend struct PictureJpegCacheTestPeer;  // the tests' view of the server's kept pictures

  struct Entry {
    std::shared_ptr<TUniGUISession> session;
    ClientAddress client;
  };
  // Under the lock: a place for one more session of the client, or false.
  bool reserve(const ClientAddress& client);
  void release(const ClientAddress& client);

  const std::u16string title_;
  const std::shared_ptr<const TServerMessages> messages_;  // one copy for every session
  const ServerLimits limits_;
  // The 503 of a stopping server, one for every session: a copy each would slow a full server's stop.
  const std::shared_ptr<const HttpResponse> stoppingAnswer_;
  // One for every session, within one budget; a session that outlives the table keeps it alive.
  const std::shared_ptr<TPictureJpegCache> jpegs_;
  mutable std::mutex mutex_;
  // Looked up by the string_view a request holds, without a copy.
  struct IdHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view id) const { return std::hash<std::string_view>{}(id); }
  };
  using Table = std::unordered_map<std::string, Entry, IdHash, std::equal_to<>>;
  Table sessions_;
  // Sessions by client, those being made included; reserved_ counts the ones being made.
  std::unordered_map<ClientAddress, std::size_t, ClientAddressHash> perClient_;
  std::size_t reserved_ = 0;
  bool stopping_ = false;
};

}  // namespace web
