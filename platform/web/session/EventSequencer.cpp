#include "platform/web/session/EventSequencer.h"

#include <cstdio>
#include <exception>
#include <utility>
#include <vector>

namespace web {

namespace {

HttpResponse OutOfOrder() { return HttpResponse::Text(409, "Event out of order"); }

// Each answer leaves on its own: one that cannot be sent is reported, and the answers after it
// (events already run, or waiting ones) still go.
void SendOne(Reply& reply, HttpResponse response) {
  try {
    reply(std::move(response));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "an event's answer could not be sent: %s\n", e.what());
  }
}

}  // namespace

HttpResponse SessionGone() { return HttpResponse::Text(410, "Session expired"); }

// An event's exceptions are caught in two places. RunEvent catches what the browser's values and
// the handler throw, so the changes the handler made so far still reach the browser, with a note
// that it failed. Anything else that throws while the event runs or its answer is made is caught
// here: the browser gets 500, the number counts as answered and the session's later events run.
// What throws before an event reaches its sequencer, and requests that are not events, are caught
// in Router::Handle.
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
    if (seq == last_ && last_ != 0) {
      answers.emplace_back(std::move(reply), lastResponse_);
    } else if (seq <= last_ || parked_.count(seq) || parked_.size() >= maxParked_ || seq > last_ + maxParked_ + 1) {
      answers.emplace_back(std::move(reply), OutOfOrder());
    } else if (seq != last_ + 1) {
      if (closedWith_) {
        answers.emplace_back(std::move(reply), *closedWith_);
      } else {
        reply.SetFallback(SessionGone());
        parked_.emplace(seq, Parked{std::move(job), std::move(reply), now});
      }
    } else {
      answers.emplace_back(std::move(reply), Run(job));
      last_ = seq;
      lastResponse_ = answers.back().second;
      for (auto next = parked_.find(last_ + 1); next != parked_.end(); next = parked_.find(last_ + 1)) {
        Parked parked = std::move(next->second);
        parked_.erase(next);
        answers.emplace_back(std::move(parked.reply), Run(parked.job));
        ++last_;
        lastResponse_ = answers.back().second;
      }
    }
  }
  for (auto& [replyTo, response] : answers) SendOne(replyTo, std::move(response));
}

void EventSequencer::ExpireParked(Clock::time_point now) {
  std::vector<Reply> expired;
  {
    std::lock_guard lock(mutex_);
    for (auto it = parked_.begin(); it != parked_.end();) {
      if (now - it->second.since < parkedWait_) {
        ++it;
        continue;
      }
      expired.push_back(std::move(it->second.reply));
      it = parked_.erase(it);
    }
  }
  for (auto& reply : expired) SendOne(reply, OutOfOrder());
}

void EventSequencer::Close(std::shared_ptr<const HttpResponse> answer) {
  std::vector<Reply> waiting;
  {
    std::lock_guard lock(mutex_);
    closedWith_ = answer;
    for (auto& [seq, parked] : parked_) waiting.push_back(std::move(parked.reply));
    parked_.clear();
  }
  for (auto& reply : waiting) SendOne(reply, *answer);
}

}  // namespace web
