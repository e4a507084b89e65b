#pragma once
// EventSequencer: runs one session's events one at a time in the order the browser numbered them
// (1, 2, 3, ...), whichever connection and thread they arrive on. An event that arrives ahead of its
// predecessor waits, without holding a thread; a retried event gets the answer already given.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/web/Limits.h"
#include "platform/web/http/Http.h"
#include "platform/web/http/Reply.h"

namespace web {

// 410: the session is unknown or has ended; the page offers a reload.
HttpResponse SessionGone();

class EventSequencer {
public:
  using Clock = std::chrono::steady_clock;
  using Job = std::function<HttpResponse()>;

  // Takes how many events may wait for their predecessor, and for how long, from limits.
  explicit EventSequencer(const ServerLimits& limits = {})
      : maxParked_(limits.maxParkedEvents), parkedWait_(limits.parkedEventWait) {}

  // Runs the job when seq is the next number, and then every waiting job that follows. The number
  // answered last gets that answer again without running; an older one, one waiting already, or
  // one beyond the waiting limit gets 409. Replies are called outside the lock. A waiting event
  // whose sequencer goes away unanswered gets 410.
  void Submit(std::uint64_t seq, Job job, Reply reply, Clock::time_point now = Clock::now());

  // Answers 409 to the events that waited longer than the limit for their predecessor.
  void ExpireParked(Clock::time_point now);

  // Answers every waiting event with answer at once, and from now on every event that would wait;
  // the next event in order still runs.
  void Close(const HttpResponse& answer) { Close(std::make_shared<const HttpResponse>(answer)); }
  // The same, with an answer that many sequencers share (the server's stop closes every session's).
  void Close(std::shared_ptr<const HttpResponse> answer);

  // Runs f while no event of the session runs.
  template <class F>
  void Locked(F&& f) {
    std::lock_guard lock(mutex_);
    f();
  }

private:
  friend struct EventSequencerTestPeer;  // the tests' view of the waiting events

  struct Parked {
    Job job;
    Reply reply;
    Clock::time_point since;
  };
  HttpResponse Run(Job& job);

  const std::size_t maxParked_;
  const Clock::duration parkedWait_;
  mutable std::mutex mutex_;
  std::uint64_t last_ = 0;
  HttpResponse lastResponse_;
  std::map<std::uint64_t, Parked> parked_;
  std::shared_ptr<const HttpResponse> closedWith_;
};

}  // namespace web
