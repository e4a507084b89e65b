#pragma once
// Router: what the server answers to each request. A page load starts a session; /event runs an
// event in its session's order; /files/ serves the custom files; /image/ a session's pictures;
// /runtime/ the browser runtime. No sockets here: the connection hands requests in and writes the
// answer it is given, possibly later and from another thread.

#include <functional>
#include <string_view>

#include "platform/web/Http.h"
#include "platform/web/PageRenderer.h"
#include "platform/web/StaticFiles.h"

namespace web {

class SessionManager;

class Router {
public:
  using Reply = std::function<void(HttpResponse)>;

  Router(SessionManager& sessions, StaticFiles files, PageSettings page);

  // Calls reply exactly once.
  void Handle(const HttpRequest& request, Reply reply);

private:
  // Calls reply once, unless it throws before; PostEvent takes reply over.
  void Route(const HttpRequest& request, Reply& reply);
  HttpResponse NewPage(const HttpRequest& request);
  void PostEvent(const HttpRequest& request, Reply reply);
  HttpResponse Image(std::string_view rest);

  SessionManager& sessions_;
  StaticFiles files_;
  PageSettings page_;
};

// The runtime's files, built into the executable.
std::string_view RuntimeScript();
std::string_view RuntimeStyle();

}  // namespace web
