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

#include "platform/web/Limits.h"
#include "platform/web/http/Http.h"

namespace web {

class Reply {
public:
  using Send = std::function<void(HttpResponse)>;

  // A reply that owes nothing.
  Reply() = default;
  // Implicit: any sender is a reply. retryAfter: what the 503 of the fallback tells the client, the
  // server's own ServerLimits::retryAfter where the server makes the reply.
  template <class F>
    requires(!std::same_as<std::remove_cvref_t<F>, Reply> && std::invocable<F&, HttpResponse>)
  Reply(F&& send, std::chrono::seconds retryAfter = limits::kRetryAfter)
      : send_(std::forward<F>(send)), retryAfter_(retryAfter) {}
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
  std::chrono::seconds retryAfter_ = limits::kRetryAfter;
};

// 503 with the text and Retry-After: the request is not run; the client may try again after that.
HttpResponse Unavailable(std::string text, std::chrono::seconds retryAfter);
// The 503 of a server that stops and will not run this request.
HttpResponse ServerStopping(std::chrono::seconds retryAfter);

}  // namespace web
