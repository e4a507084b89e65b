#pragma once
// Reply: the one answer a request is owed. It is move-only and answers at most once; one that is
// destroyed unanswered answers by itself with its fallback, so no request is left without an answer
// however its holder goes away. The fallback is 503 with Retry-After (the server is stopping) unless
// its holder names another. Any thread may answer; the connection moves the answer to its own.

#include <chrono>
#include <concepts>
#include <functional>
#include <optional>
#include <type_traits>

#include "platform/web/Http.h"
#include "platform/web/Limits.h"

namespace web {

class Reply {
public:
  using Send = std::function<void(HttpResponse)>;

  // A reply that owes nothing.
  Reply() = default;
  template <class F>
    requires(!std::same_as<std::remove_cvref_t<F>, Reply> && std::invocable<F&, HttpResponse>)
  Reply(F&& send) : send_(std::forward<F>(send)) {}  // implicit: any sender is a reply
  Reply(Reply&& other) noexcept;
  Reply& operator=(Reply&& other) noexcept;
  Reply(const Reply&) = delete;
  Reply& operator=(const Reply&) = delete;
  ~Reply();

  // Answers; a reply that has answered (or was moved from) does nothing.
  void operator()(HttpResponse response);
  // Still owes its answer.
  explicit operator bool() const { return static_cast<bool>(send_); }
  // What this reply answers if it is destroyed unanswered.
  void SetFallback(HttpResponse response) { fallback_ = std::move(response); }

private:
  void answerFallback() noexcept;

  Send send_;
  std::optional<HttpResponse> fallback_;
};

// 410: the session is unknown or has ended; the page offers a reload.
HttpResponse SessionGone();
// 503 with Retry-After: the server stops and will not run this request. The server's own answers
// take retryAfter from its ServerLimits, as its answer when full does.
HttpResponse ServerStopping(std::chrono::seconds retryAfter = limits::kRetryAfter);

}  // namespace web
