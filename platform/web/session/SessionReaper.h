#pragma once
// SessionReaper: ends idle sessions on a thread of its own, every reap interval
// (SessionManager::ReapIdle), so freeing many of them holds up no request. Made and stopped by the
// thread that runs the server; the session table outlives it.

#include <chrono>
#include <thread>

#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>

namespace web {

class SessionManager;

class SessionReaper {
public:
  SessionReaper(SessionManager& sessions, std::chrono::steady_clock::duration interval);
  ~SessionReaper();
  SessionReaper(const SessionReaper&) = delete;
  SessionReaper& operator=(const SessionReaper&) = delete;

  // The first pass comes one interval from now.
  void Start();
  // No pass after this returns; one under way is finished first.
  void Stop();

private:
  void startWait();

  SessionManager& sessions_;
  const std::chrono::steady_clock::duration interval_;
  boost::asio::io_context context_;
  boost::asio::steady_timer timer_;
  std::thread thread_;
};

}  // namespace web
