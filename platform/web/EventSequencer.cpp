/*
 * Runs a session's numbered events strictly in order. Submit runs the next expected event at once,
 * parks one that arrives early, and answers a repeat of the last event with its stored response.
 * Jobs run under the mutex, but replies are collected and sent after it is released. ExpireParked
 * answers parked events that waited too long with 409.
 */
#include "platform/web/EventSequencer.h"

#include <cstdio>
#include <exception>
#include <utility>
#include <vector>

#include "platform/web/Limits.h"

namespace web {

namespace {

HttpResponse OutOfOrder() { return HttpResponse::Text(409, "Event out of order"); }

}  // namespace

// The one catch boundary of an event: the browser gets an error answer and the server goes on.
HttpResponse EventSequencer::Run(Job& job) {
  try {
    return job();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "event failed: %s\n", e.what());
  } catch (...) {
    std::fprintf(stderr, "event failed\n");
  }
  return HttpResponse::Text(500, "Internal error");
}

void EventSequencer::Submit(std::uint64_t seq, Job job, Reply reply, Clock::time_point now) {
  std::vector<std::pair<Reply, HttpResponse>> answers;
  {
    std::lock_guard lock(mutex_);
    // last_ 0 means nothing has run yet, so a seq of 0 falls through to the next test and gets
    // 409.
    if (seq == last_ && last_ != 0) {
      answers.emplace_back(std::move(reply), lastResponse_);
    } else if (seq <= last_ || parked_.count(seq) || parked_.size() >= limits::kMaxParkedEvents ||
               seq > last_ + limits::kMaxParkedEvents + 1) {
      answers.emplace_back(std::move(reply), OutOfOrder());
    } else if (seq != last_ + 1) {
      parked_.emplace(seq, Parked{std::move(job), std::move(reply), now});
    } else {
      answers.emplace_back(std::move(reply), Run(job));
      last_ = seq;
      lastResponse_ = answers.back().second;
      // Each run may free the next parked event, so consecutive parked ones drain in order.
      for (auto next = parked_.find(last_ + 1); next != parked_.end(); next = parked_.find(last_ + 1)) {
        Parked parked = std::move(next->second);
        parked_.erase(next);
        answers.emplace_back(std::move(parked.reply), Run(parked.job));
        ++last_;
        lastResponse_ = answers.back().second;
      }
    }
  }
  // Replies run outside the lock, so a reply that re-enters Submit cannot deadlock.
  for (auto& [replyTo, response] : answers) replyTo(std::move(response));
}

void EventSequencer::ExpireParked(Clock::time_point now) {
  std::vector<Reply> expired;
  {
    std::lock_guard lock(mutex_);
    for (auto it = parked_.begin(); it != parked_.end();) {
      if (now - it->second.since < limits::kParkedEventWait) {
        ++it;
        continue;
      }
      expired.push_back(std::move(it->second.reply));
      it = parked_.erase(it);
    }
  }
  for (auto& reply : expired) reply(OutOfOrder());
}

}  // namespace web
