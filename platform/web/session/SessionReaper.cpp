#include "platform/web/session/SessionReaper.h"

#include "platform/web/session/SessionManager.h"

namespace web {

SessionReaper::SessionReaper(SessionManager& sessions, std::chrono::steady_clock::duration interval)
    : sessions_(sessions), interval_(interval), timer_(context_) {}

SessionReaper::~SessionReaper() { Stop(); }

void SessionReaper::Start() {
  startWait();
  thread_ = std::thread([this] { context_.run(); });
}

void SessionReaper::Stop() {
  context_.stop();
  if (thread_.joinable()) thread_.join();
}

void SessionReaper::startWait() {
  timer_.expires_after(interval_);
  timer_.async_wait([this](boost::system::error_code ec) {
    if (ec) return;
    sessions_.ReapIdle();
    startWait();
  });
}

}  // namespace web
