#include "platform/web/session/SessionManager.h"

#include <malloc.h>
#include <sys/random.h>

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/rtl/Ascii.h"
#include "platform/web/Limits.h"
#include "platform/web/controls/PictureJpegCache.h"
#include "platform/web/http/Reply.h"
#include "platform/web/session/Session.h"

namespace web {

namespace {

// Below this many, ending the sessions takes less than starting threads for it would.
constexpr std::size_t kSessionsForOneEndingThread = 4096;

}  // namespace

std::string NewSessionId() {
  unsigned char bytes[16];
  size_t filled = 0;
  while (filled < sizeof bytes) {
    const ssize_t got = getrandom(bytes + filled, sizeof bytes - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      throw std::system_error(errno, std::generic_category(), "getrandom");
    }
    filled += static_cast<size_t>(got);
  }
  std::string id;
  for (unsigned char byte : bytes) {
    id += rtl::LowerHexDigit(byte >> 4);
    id += rtl::LowerHexDigit(byte);
  }
  return id;
}

SessionManager::SessionManager(std::u16string title, TServerMessages messages, ServerLimits limits)
    : title_(std::move(title)),
      messages_(std::make_shared<const TServerMessages>(std::move(messages))),
      limits_(limits),
      stoppingAnswer_(std::make_shared<const HttpResponse>(ServerStopping(limits.retryAfter))),
      jpegs_(std::make_shared<TPictureJpegCache>(limits.pictureCacheBytes)) {}

SessionManager::~SessionManager() { EndAll(); }

bool SessionManager::reserve(const ClientAddress& client) {
  if (sessions_.size() + reserved_ >= limits_.maxSessions) return false;
  std::size_t& held = perClient_[client];
  if (held >= limits_.maxSessionsPerAddress) {
    if (held == 0) perClient_.erase(client);
    return false;
  }
  ++held;
  ++reserved_;
  return true;
}

void SessionManager::release(const ClientAddress& client) {
  if (const auto it = perClient_.find(client); it != perClient_.end() && --it->second == 0) perClient_.erase(it);
}

std::shared_ptr<TUniGUISession> SessionManager::Create(const ClientAddress& client) {
  {
    std::lock_guard lock(mutex_);
    if (!reserve(client)) return nullptr;
  }
  std::shared_ptr<TUniGUISession> session;
  try {
    session = std::make_shared<TUniGUISession>(NewSessionId(), title_, messages_, client, limits_, jpegs_);
    // The form is made and shown before anyone else can reach the session.
    session->Start();
  } catch (...) {
    std::lock_guard lock(mutex_);
    --reserved_;
    release(client);
    throw;
  }
  bool stopping = false;
  {
    std::lock_guard lock(mutex_);
    --reserved_;
    sessions_.emplace(session->Id(), Entry{session, client});
    stopping = stopping_;
  }
  if (stopping) session->Sequencer().Close(stoppingAnswer_);
  return session;
}

std::shared_ptr<TUniGUISession> SessionManager::Find(std::string_view id) const {
  std::lock_guard lock(mutex_);
  const auto it = sessions_.find(id);
  return it == sessions_.end() ? nullptr : it->second.session;
}

std::size_t SessionManager::Count() const {
  std::lock_guard lock(mutex_);
  return sessions_.size();
}

std::size_t SessionManager::CountOf(const ClientAddress& client) const {
  std::lock_guard lock(mutex_);
  const auto it = perClient_.find(client);
  return it == perClient_.end() ? 0 : it->second;
}

std::size_t SessionManager::ReapIdle(Clock::time_point now) {
  // The table is walked a slice of buckets at a time, so the lock is never held for long: a
  // request that looks up its session waits for one slice at most. A session that a rehash moves
  // past the walk is reaped next time.
  constexpr std::size_t kBucketsPerSlice = 512;
  std::vector<std::shared_ptr<TUniGUISession>> idle, live;
  std::vector<std::string> ending;
  std::size_t reaped = 0;
  for (std::size_t first = 0;; first += kBucketsPerSlice) {
    {
      std::lock_guard lock(mutex_);
      const std::size_t buckets = sessions_.bucket_count();
      if (first >= buckets) break;
      for (std::size_t bucket = first; bucket < std::min(buckets, first + kBucketsPerSlice); ++bucket) {
        for (auto it = sessions_.begin(bucket); it != sessions_.end(bucket); ++it) {
          const auto& session = it->second.session;
          const auto quiet = now - session->LastSeen();
          if (quiet >= (session->Ended() ? limits_.endedSessionKept : limits_.sessionIdle)) {
            ending.push_back(it->first);
          } else {
            live.push_back(session);
          }
        }
      }
      for (const auto& id : ending) {
        const auto it = sessions_.find(id);
        idle.push_back(std::move(it->second.session));
        release(it->second.client);
        sessions_.erase(it);
      }
    }
    ending.clear();
    // Outside the table lock: a session's lock waits for its running event. The sessions are freed
    // here, on the caller's thread, which serves no request.
    for (auto& session : idle) {
      session->Sequencer().Close(SessionGone());
      session->Sequencer().Locked([&] { session->End(); });
    }
    reaped += idle.size();
    idle.clear();
    for (auto& session : live) session->Sequencer().ExpireParked(now);
    live.clear();
  }
  // The heap keeps what the sessions freed, for the next ones; after a wave of pages has gone that
  // would hold the high-water mark for good.
  if (reaped > 0) malloc_trim(0);
  return reaped;
}

void SessionManager::Stop() {
  std::vector<std::shared_ptr<TUniGUISession>> open;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    open.reserve(sessions_.size());
    for (const auto& [id, entry] : sessions_) open.push_back(entry.session);
  }
  for (const auto& session : open) session->Sequencer().Close(stoppingAnswer_);
}

void SessionManager::EndAll() {
  Table ending;
  {
    std::lock_guard lock(mutex_);
    ending.swap(sessions_);
    perClient_.clear();
  }
  std::vector<std::shared_ptr<TUniGUISession>> sessions;
  sessions.reserve(ending.size());
  for (auto& [id, entry] : ending) sessions.push_back(std::move(entry.session));
  ending.clear();
  // Freeing the forms of a hundred thousand sessions takes a second or more on one thread; the
  // server serves nothing more, so every core takes a share. Each session is ended and freed by
  // one thread alone, as the reaper does while the pool serves the others.
  const std::size_t workers =
      sessions.size() < kSessionsForOneEndingThread ? 1 : std::max(1u, std::thread::hardware_concurrency());
  const auto endShare = [&](std::size_t first) {
    for (std::size_t i = first; i < sessions.size(); i += workers) {
      sessions[i]->Sequencer().Close(stoppingAnswer_);
      sessions[i]->Sequencer().Locked([&] { sessions[i]->End(); });
      sessions[i].reset();
    }
  };
  std::vector<std::jthread> helpers;
  for (std::size_t w = 1; w < workers; ++w) helpers.emplace_back(endShare, w);
  endShare(0);
}

}  // namespace web
