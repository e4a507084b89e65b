#pragma once
// An answer's body in one string, for the tests that look at answers rather than send them.

#include <string>

#include "platform/web/http/Http.h"

inline std::string JoinedBody(const web::HttpResponse& response) {
  if (response.parts.empty()) return response.body;
  std::string joined;
  joined.reserve(response.BodySize());
  for (const auto& part : response.parts) joined += *part;
  return joined;
}
