#pragma once
// The HTTP request and response as the request handler sees them: plain data, no sockets, so the
// routes can be tested without a network.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/web/http/ClientAddress.h"

namespace web {

class TSharedGzip;

// Parts [first, first + the run's own count) of an answer: texts that many answers carry, with their
// gzip form made once (see Gzip.h).
struct SharedGzipRun {
  std::size_t first = 0;
  std::shared_ptr<const TSharedGzip> gzip;
};

struct HttpRequest {
  std::string method;  // "GET", "POST", ...
  std::string target;  // path and query as sent
  std::string body;
  ClientAddress client;  // who sent it, for the per-address limits
  std::string acceptEncoding;  // the Accept-Encoding header, "" when none
  std::string ifNoneMatch;     // the If-None-Match header, "" when none
};

struct HttpResponse {
  int status = 200;
  std::string contentType = "text/plain; charset=utf-8";
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
  // When not empty, the body is these parts one after another and `body` stays empty: an answer
  // can carry a part that many answers share without copying it.
  std::vector<std::shared_ptr<const std::string>> parts{};
  // Runs of the parts, in order and apart, whose gzip form is shared: compressing the answer
  // compresses only the parts between them.
  std::vector<SharedGzipRun> sharedGzip{};

  static HttpResponse Text(int status, std::string text) {
    return HttpResponse{status, "text/plain; charset=utf-8", std::move(text), {}};
  }

  std::size_t BodySize() const {
    std::size_t size = body.size();
    for (const auto& part : parts) size += part->size();
    return size;
  }
  // The body in one string.
  std::string JoinedBody() const {
    if (parts.empty()) return body;
    std::string joined;
    joined.reserve(BodySize());
    for (const auto& part : parts) joined += *part;
    return joined;
  }
};

}  // namespace web
