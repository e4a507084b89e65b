#pragma once
// WebServer: the running server made of its layers: the session table and its reaper, the router
// that answers requests, and the HTTP server that carries them. It makes them in that order and
// stops them in the one order that leaves no request unanswered. Owned by the server module (or a
// test); made, started and stopped by one thread.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/web/Limits.h"
#include "platform/web/http/Connection.h"
#include "platform/web/http/HttpServer.h"
#include "platform/web/http/StaticFiles.h"
#include "platform/web/page/PageRenderer.h"
#include "platform/web/page/Router.h"
#include "platform/web/session/ServerMessages.h"
#include "platform/web/session/SessionManager.h"
#include "platform/web/session/SessionReaper.h"

namespace web {

class WebServer {
public:
  // title: the application's; serverName: the Server header (none when empty); descriptorBudget:
  // as for HttpServer.
  WebServer(std::u16string title, TServerMessages messages, const ServerLimits& limits, StaticFiles files,
            PageSettings page, std::string serverName, std::size_t descriptorBudget);
  // Stops, then ends every session.
  ~WebServer();
  WebServer(const WebServer&) = delete;
  WebServer& operator=(const WebServer&) = delete;

  // Binds and listens, at once or in two steps; throws boost::system::system_error when the port
  // cannot be used.
  void Listen(std::uint16_t port) { http_.Listen(port); }
  void Bind(std::uint16_t port) { http_.Bind(port); }
  void Listen() { http_.Listen(); }
  // The port listened on (the one the system chose for port 0).
  std::uint16_t LocalPort() const { return http_.LocalPort(); }
  // Starts the HTTP server's threads and the reaper's.
  void Start(unsigned threads);
  // No more reaping and no new connection; the events waiting for an earlier one are answered 503
  // at once (they would hold the drain to its end); the requests already read, or whose bytes wait
  // unread in their sockets, are answered, for at most the drain time; then the pool is joined. Runs
  // once.
  void Stop();
  // Ends every session (after Stop: no request can reach one any more).
  void EndSessions() { sessions_.EndAll(); }

  SessionManager& Sessions() { return sessions_; }
  const HttpServer& Http() const { return http_; }

private:
  SessionManager sessions_;
  SessionReaper reaper_;
  Router router_;
  HttpServer http_;
  bool stopped_ = false;
};

}  // namespace web
