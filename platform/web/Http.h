#pragma once
// The HTTP request and response as the router sees them: plain data, no sockets, so the routes can
// be tested without a network.

#include <string>
#include <utility>
#include <vector>

#include "platform/web/ClientAddress.h"

namespace web {

struct HttpRequest {
  std::string method;  // "GET", "POST", ...
  std::string target;  // path and query as sent
  std::string body;
  ClientAddress client;  // who sent it, for the per-address limits
};

struct HttpResponse {
  int status = 200;
  std::string contentType = "text/plain; charset=utf-8";
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;

  static HttpResponse Text(int status, std::string text) {
    return HttpResponse{status, "text/plain; charset=utf-8", std::move(text), {}};
  }
};

}  // namespace web
