/*
 * Builds the layers in member order, each on the one before it, so the router sees the sessions
 * and the HTTP server sees the router. Stop runs its steps once.
 */
#include "platform/web/server/WebServer.h"

#include <utility>

namespace web {

WebServer::WebServer(std::u16string title, TServerMessages messages, const ServerLimits& limits, StaticFiles files,
                     PageSettings page, std::string serverName, std::size_t descriptorBudget)
    : sessions_(std::move(title), std::move(messages), limits),
      reaper_(sessions_, limits.reapInterval),
      router_(sessions_, std::move(files), std::move(page)),
      http_(router_, ConnectionSettings{std::move(serverName), limits}, descriptorBudget) {}

WebServer::~WebServer() {
  // Stop comes first so that no request can reach a session while EndSessions ends them. After an
  // explicit Stop, the flag makes this call return at once.
  Stop();
  EndSessions();
}

void WebServer::Start(unsigned threads) {
  http_.Start(threads);
  reaper_.Start();
}

void WebServer::Stop() {
  if (std::exchange(stopped_, true)) return;
  reaper_.Stop();
  http_.StopAccepting();
  sessions_.Stop();
  http_.Drain();
}

}  // namespace web
