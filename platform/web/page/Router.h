#pragma once
// Router: what the server answers to each request. A page load starts a session; /event runs an
// event in its session's order; /files/ serves the custom files; /image/ a session's pictures;
// /runtime/ the browser runtime. No sockets here: the connection hands requests in and writes the
// answer it is given, possibly later and from another thread.

#include <optional>
#include <string_view>

#include "platform/web/http/Http.h"
#include "platform/web/http/Reply.h"
#include "platform/web/http/RequestHandler.h"
#include "platform/web/http/StaticFiles.h"
#include "platform/web/page/EventRequest.h"
#include "platform/web/page/PageRenderer.h"

namespace web {

class SessionManager;

class Router final : public RequestHandler {
public:
  Router(SessionManager& sessions, StaticFiles files, PageSettings page);

  // Every request is answered exactly once: reply answers by itself if it is dropped.
  void Handle(const HttpRequest& request, Reply reply) override;
  // A request refused before its body could be used (malformed, too large) gets refusal. An event
  // whose session and number its target names still takes its place in that session's order,
  // answered with the refusal, so the events after it run. request.body is not read.
  void Refuse(const HttpRequest& request, HttpResponse refusal, Reply reply) override;

private:
  // Answers through reply, unless it throws before; PostEvent takes reply over.
  void Route(const HttpRequest& request, Reply& reply);
  HttpResponse NewPage(const HttpRequest& request);
  HttpResponse PageHead(const HttpRequest& request);
  // Reads the event off the request once and runs it in its session's order.
  void PostEvent(const HttpRequest& request, Reply reply);
  // An event refused before it could run takes its place in its session's order when its target
  // named a live session and a number, so the events after it run; any other refusal is answered
  // at once.
  void RefuseEvent(const std::optional<EventNumber>& number, HttpResponse refusal, Reply reply);
  HttpResponse Image(std::string_view path);

  SessionManager& sessions_;
  StaticFiles files_;
  PageSettings page_;
};

// The runtime's files, built into the executable.
std::string_view RuntimeScript();
std::string_view RuntimeStyle();

}  // namespace web
