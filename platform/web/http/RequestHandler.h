#pragma once
// RequestHandler: what a connection hands its requests to. The transport knows nothing of sessions
// or pages; whatever answers the requests implements this. Any pool thread may call it, for
// different connections at once.

#include "platform/web/http/Http.h"
#include "platform/web/http/Reply.h"

namespace web {

class RequestHandler {
public:
  virtual ~RequestHandler() = default;

  // Every request is answered exactly once: reply answers by itself if it is dropped.
  virtual void Handle(const HttpRequest& request, Reply reply) = 0;
  // A request refused before its body could be used (malformed, too large) gets refusal, or takes
  // its place wherever the handler keeps an order first. request.body is not read.
  virtual void Refuse(const HttpRequest& request, HttpResponse refusal, Reply reply) = 0;
};

}  // namespace web
