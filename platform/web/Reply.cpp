#include "platform/web/Reply.h"

#include <cstdio>
#include <exception>
#include <string>
#include <utility>

#include "platform/web/Limits.h"

namespace web {

HttpResponse SessionGone() { return HttpResponse::Text(410, "Session expired"); }

HttpResponse ServerStopping(std::chrono::seconds retryAfter) {
  HttpResponse response = HttpResponse::Text(503, "The server is stopping; try again later.");
  response.headers.emplace_back("Retry-After", std::to_string(retryAfter.count()));
  return response;
}

Reply::Reply(Reply&& other) noexcept
    : send_(std::exchange(other.send_, nullptr)), fallback_(std::exchange(other.fallback_, std::nullopt)) {}

Reply& Reply::operator=(Reply&& other) noexcept {
  if (this != &other) {
    answerFallback();
    send_ = std::exchange(other.send_, nullptr);
    fallback_ = std::exchange(other.fallback_, std::nullopt);
  }
  return *this;
}

Reply::~Reply() { answerFallback(); }

void Reply::operator()(HttpResponse response) {
  // Taken first: an answer is given once even if sending it throws.
  if (Send send = std::exchange(send_, nullptr)) send(std::move(response));
}

void Reply::answerFallback() noexcept {
  if (!send_) return;
  // A destructor cannot pass an exception on; the client then sees its connection close.
  try {
    (*this)(fallback_ ? std::move(*fallback_) : ServerStopping());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "an unanswered request could not be answered: %s\n", e.what());
  }
}

}  // namespace web
