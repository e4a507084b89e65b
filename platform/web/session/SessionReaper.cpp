/*
 * Runs SessionManager::ReapIdle on a timer: each wait's handler reaps, then arms the next wait, so
 * passes come one interval apart on the reaper's own thread until the context is stopped.
 */
#include "platform/web/session/SessionReaper.h"

#include <cstdio>
#include <exception>

#include "platform/web/http/GuardedRun.h"
#include "platform/web/session/SessionManager.h"

namespace web {

SessionReaper::SessionReaper(SessionManager& sessions, std::chrono::steady_clock::duration interval)
    : sessions_(sessions), interval_(interval), timer_(context_) {}

SessionReaper::~SessionReaper() { Stop(); }

void SessionReaper::Start() {
  startWait();
  thread_ = std::thread([this] { RunGuarded(context_, "reaping idle sessions"); });
}

void SessionReaper::Stop() {
  context_.stop();
  if (thread_.joinable()) thread_.join();
}

void SessionReaper::startWait() {
  timer_.expires_after(interval_);
  timer_.async_wait([this](boost::system::error_code ec) {
    // A failed or cancelled wait arms no new one, which ends the chain.
    if (ec) return;
    // A failed round is reported and the next one comes all the same.
    try {
      sessions_.ReapIdle();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "reaping idle sessions failed: %s\n", e.what());
    }
    startWait();
  });
}

}  // namespace web
