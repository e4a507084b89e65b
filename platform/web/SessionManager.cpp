/*
 * Keeps the live sessions in a locked table. Create makes and starts a session under a fresh
 * random id, and Find and Count read the table. ReapIdle and EndAll take sessions out under the
 * table lock and end them afterwards under each session's own sequencer lock.
 */
#include "platform/web/SessionManager.h"

#include <sys/random.h>

#include <cerrno>
#include <system_error>
#include <vector>

#include "platform/web/Limits.h"
#include "platform/web/Session.h"

namespace web {

std::string NewSessionId() {
  unsigned char bytes[16];
  size_t filled = 0;
  // getrandom may fill fewer bytes than asked or be interrupted. The loop goes on until all 16
  // bytes are filled and throws on any other error.
  while (filled < sizeof bytes) {
    const ssize_t got = getrandom(bytes + filled, sizeof bytes - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      throw std::system_error(errno, std::generic_category(), "getrandom");
    }
    filled += static_cast<size_t>(got);
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string id;
  for (unsigned char byte : bytes) {
    // High nibble first: the byte 0x3f gives "3f", so 16 bytes make 32 digits.
    id += kHex[byte >> 4];
    id += kHex[byte & 15];
  }
  return id;
}

SessionManager::SessionManager(std::u16string title, TServerMessages messages)
    : title_(std::move(title)), messages_(std::make_shared<const TServerMessages>(std::move(messages))) {}

SessionManager::~SessionManager() { EndAll(); }

std::shared_ptr<TUniGUISession> SessionManager::Create() {
  // The limit is checked before a session is built, so a full server makes nothing.
  if (Count() >= limits::kMaxSessions) return nullptr;
  auto session = std::make_shared<TUniGUISession>(NewSessionId(), title_, messages_);
  // The form is made and shown before anyone else can reach the session.
  session->Start();
  std::lock_guard lock(mutex_);
  sessions_.emplace(session->Id(), session);
  return session;
}

std::shared_ptr<TUniGUISession> SessionManager::Find(std::string_view id) const {
  std::lock_guard lock(mutex_);
  const auto it = sessions_.find(std::string(id));
  return it == sessions_.end() ? nullptr : it->second;
}

std::size_t SessionManager::Count() const {
  std::lock_guard lock(mutex_);
  return sessions_.size();
}

void SessionManager::ReapIdle(Clock::time_point now) {
  std::vector<std::shared_ptr<TUniGUISession>> idle, all;
  {
    std::lock_guard lock(mutex_);
    for (auto it = sessions_.begin(); it != sessions_.end();) {
      const auto quiet = now - it->second->LastSeen();
      const bool ended = it->second->Ended();
      // Ended sessions are kept for kEndedSessionKept after last contact, and the others for
      // kSessionIdle.
      if (quiet >= (ended ? limits::kEndedSessionKept : limits::kSessionIdle)) {
        idle.push_back(std::move(it->second));
        it = sessions_.erase(it);
      } else {
        // Survivors are gathered so their parked events can be expired after the table lock is
        // released.
        all.push_back(it->second);
        ++it;
      }
    }
  }
  // Outside the table lock: a session's lock waits for its running event.
  for (auto& session : idle) session->Sequencer().Locked([&] { session->End(); });
  for (auto& session : all) session->Sequencer().ExpireParked(now);
}

void SessionManager::EndAll() {
  std::unordered_map<std::string, std::shared_ptr<TUniGUISession>> ending;
  {
    std::lock_guard lock(mutex_);
    // After the swap the table is empty, so Find returns nullptr for every id while the old
    // sessions are ended.
    ending.swap(sessions_);
  }
  for (auto& [id, session] : ending) session->Sequencer().Locked([&] { session->End(); });
}

}  // namespace web
