/*
 * Drives EventSequencer, which runs a session's events in their number order from 1 and answers
 * each through its reply callback. Submit runs a job at once when its number is next. It parks a
 * job whose number is ahead but within the limits, and runs the parked chain as the gaps fill.
 * ExpireParked, Close and destruction answer parked events without running them. A Recorder
 * supplies jobs that log their number and replies that keep each answer, so tests compare the run
 * order with the answers' status and body.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/web/session/EventSequencer.h"
#include "platform/web/Limits.h"

namespace {

using web::EventSequencer;
using web::HttpResponse;

// Its closures capture this, so a Recorder must outlive any sequencer still holding one of its
// replies, since a parked event is answered when the sequencer goes.
struct Recorder {
  std::vector<std::string> ran;
  std::vector<std::pair<std::uint64_t, HttpResponse>> replies;

  // A job logs its number when run and answers 200 with "answer N", so a reply's body shows which
  // job produced it.
  EventSequencer::Job Job(std::uint64_t seq) {
    return [this, seq] {
      ran.push_back(std::to_string(seq));
      return HttpResponse::Text(200, "answer " + std::to_string(seq));
    };
  }
  web::Reply Reply(std::uint64_t seq) {
    return [this, seq](HttpResponse r) { replies.emplace_back(seq, std::move(r)); };
  }
};

TEST(EventSequencer, RunsEventsInTheBrowsersOrderWhateverOrderTheyArrive) {
  EventSequencer sequencer;
  Recorder r;
  // Arriving 3, 2, 5, 1, 4: the first three park, 1 runs and releases 2 and 3, then 4 runs and
  // releases 5.
  for (std::uint64_t seq : {3, 2, 5, 1, 4}) sequencer.Submit(seq, r.Job(seq), r.Reply(seq));
  EXPECT_EQ(r.ran, (std::vector<std::string>{"1", "2", "3", "4", "5"}));
  ASSERT_EQ(r.replies.size(), 5u);
  // Only the pairing is checked: each reply carries its own job's answer.
  for (const auto& [seq, response] : r.replies) EXPECT_EQ(response.body, "answer " + std::to_string(seq));
}

TEST(EventSequencer, ARetriedEventGetsTheSameAnswerWithoutRunningAgain) {
  EventSequencer sequencer;
  Recorder r;
  sequencer.Submit(1, r.Job(1), r.Reply(1));
  // Resubmitting the last answered number replays the kept answer.
  sequencer.Submit(1, r.Job(1), r.Reply(1));
  EXPECT_EQ(r.ran.size(), 1u);
  ASSERT_EQ(r.replies.size(), 2u);
  EXPECT_EQ(r.replies[1].second.body, "answer 1");
}

TEST(EventSequencer, RefusesOldDuplicateAndFarAheadEventsWithoutRunningThem) {
  Recorder r;  // outlives the sequencer, which answers the event still waiting when it goes
  EventSequencer sequencer;
  sequencer.Submit(1, r.Job(1), r.Reply(1));
  sequencer.Submit(2, r.Job(2), r.Reply(2));
  sequencer.Submit(1, r.Job(1), r.Reply(1));  // older than the last answer
  sequencer.Submit(4, r.Job(4), r.Reply(4));  // waits for 3
  sequencer.Submit(4, r.Job(4), r.Reply(4));  // already waiting
  // Further ahead of the last answer, 2, than the waiting limit allows, so refused at once.
  sequencer.Submit(2 + web::limits::kMaxParkedEvents + 2, r.Job(99), r.Reply(99));
  EXPECT_EQ(r.ran, (std::vector<std::string>{"1", "2"}));
  ASSERT_EQ(r.replies.size(), 5u);  // the first 4 still waits for 3
  // Indices 2 to 4 are the old 1, the duplicate 4 and the far-ahead event, each answered 409.
  for (size_t i = 2; i < 5; ++i) EXPECT_EQ(r.replies[i].second.status, 409) << i;
  EXPECT_EQ(r.replies[3].first, 4u);
}

TEST(EventSequencer, AnEventWaitingTooLongForItsPredecessorIsAnswered) {
  EventSequencer sequencer;
  Recorder r;
  const auto start = EventSequencer::Clock::now();
  sequencer.Submit(2, r.Job(2), r.Reply(2), start);
  // At half the wait the parked 2 stays; at exactly the full wait it is answered 409 and its job
  // never runs.
  sequencer.ExpireParked(start + web::limits::kParkedEventWait / 2);
  EXPECT_TRUE(r.replies.empty());
  sequencer.ExpireParked(start + web::limits::kParkedEventWait);
  ASSERT_EQ(r.replies.size(), 1u);
  EXPECT_EQ(r.replies[0].second.status, 409);
  EXPECT_TRUE(r.ran.empty());
}

// The waiting events' bounds are the server's, not the defaults.
TEST(EventSequencer, WaitsWithinTheLimitsItWasMadeWith) {
  web::ServerLimits limits;
  limits.maxParkedEvents = 2;
  limits.parkedEventWait = std::chrono::seconds(1);
  ASSERT_LT(limits.maxParkedEvents, web::limits::kMaxParkedEvents);
  ASSERT_LT(limits.parkedEventWait, web::limits::kParkedEventWait);
  Recorder r;
  EventSequencer sequencer(limits);
  const auto start = EventSequencer::Clock::now();
  sequencer.Submit(1, r.Job(1), r.Reply(1), start);
  sequencer.Submit(3, r.Job(3), r.Reply(3), start);
  sequencer.Submit(4, r.Job(4), r.Reply(4), start);
  // With 3 and 4 waiting, the server's limit of two is full, so 5 gets 409 at once.
  sequencer.Submit(5, r.Job(5), r.Reply(5), start);  // beyond the two that may wait
  ASSERT_EQ(r.replies.size(), 2u);
  EXPECT_EQ(r.replies[1].first, 5u);
  EXPECT_EQ(r.replies[1].second.status, 409);
  // The one-second wait applies: nothing expires at 500 ms, and both parked events are answered at
  // one second.
  sequencer.ExpireParked(start + std::chrono::milliseconds(500));
  EXPECT_EQ(r.replies.size(), 2u);
  sequencer.ExpireParked(start + std::chrono::seconds(1));
  ASSERT_EQ(r.replies.size(), 4u);
  for (size_t i = 2; i < 4; ++i) EXPECT_EQ(r.replies[i].second.status, 409) << i;
  EXPECT_EQ(r.ran, (std::vector<std::string>{"1"}));
}

TEST(EventSequencer, AThrowingJobGetsAnErrorAnswerAndTheSessionGoesOn) {
  EventSequencer sequencer;
  Recorder r;
  // The exception becomes a 500 answer for 1, and 2 then counts as next and runs.
  sequencer.Submit(1, [] () -> HttpResponse { throw std::runtime_error("boom"); }, r.Reply(1));
  sequencer.Submit(2, r.Job(2), r.Reply(2));
  ASSERT_EQ(r.replies.size(), 2u);
  EXPECT_EQ(r.replies[0].second.status, 500);
  EXPECT_EQ(r.replies[1].second.status, 200);
}

TEST(EventSequencer, EventsFromManyThreadsNeverOverlap) {
  EventSequencer sequencer;
  std::atomic<int> inside{0}, overlaps{0}, done{0};
  std::vector<std::uint64_t> order;
  constexpr int kEvents = 400;
  std::vector<std::thread> threads;
  // Four threads submit interleaved numbers; after each submit a thread waits until its number is
  // within half the waiting limit of the answered count, so no submit is refused as too far ahead
  // and all 400 are answered.
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      // Each thread submits every fourth number, a little out of step with the others.
      for (int seq = t + 1; seq <= kEvents; seq += 4) {
        sequencer.Submit(
            static_cast<std::uint64_t>(seq),
            [&, seq] {
              // inside counts jobs running at once, so any job finding another inside records an
              // overlap; order is appended without a lock and relies on one job running at a time.
              if (inside.fetch_add(1) != 0) overlaps++;
              order.push_back(static_cast<std::uint64_t>(seq));
              inside.fetch_sub(1);
              return HttpResponse::Text(200, "");
            },
            [&](HttpResponse) { done++; });
        // Never more than the waiting limit ahead of the slowest thread.
        while (done.load() + static_cast<int>(web::limits::kMaxParkedEvents) / 2 < seq) std::this_thread::yield();
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(overlaps.load(), 0);
  EXPECT_EQ(done.load(), kEvents);
  ASSERT_EQ(order.size(), static_cast<size_t>(kEvents));
  for (int i = 0; i < kEvents; ++i) EXPECT_EQ(order[static_cast<size_t>(i)], static_cast<std::uint64_t>(i + 1));
}

TEST(EventSequencer, AWaitingEventWhoseSessionGoesIsAnswered410) {
  Recorder r;
  {
    EventSequencer sequencer;
    sequencer.Submit(1, r.Job(1), r.Reply(1));
    sequencer.Submit(3, r.Job(3), r.Reply(3));  // waits for 2, which never comes
  }
  // Leaving the scope destroyed the sequencer, which answered the parked 3 with 410.
  ASSERT_EQ(r.replies.size(), 2u);
  EXPECT_EQ(r.replies[1].first, 3u);
  EXPECT_EQ(r.replies[1].second.status, 410);
  EXPECT_EQ(r.ran, (std::vector<std::string>{"1"}));
}

TEST(EventSequencer, CloseAnswersTheWaitingAtOnceAndStillRunsTheNextInOrder) {
  EventSequencer sequencer;
  Recorder r;
  sequencer.Submit(1, r.Job(1), r.Reply(1));
  sequencer.Submit(3, r.Job(3), r.Reply(3));
  sequencer.Submit(4, r.Job(4), r.Reply(4));
  // Close answers the parked 3 and 4 with the given response right away.
  sequencer.Close(HttpResponse::Text(503, "stopping"));
  ASSERT_EQ(r.replies.size(), 3u);
  for (size_t i = 1; i < 3; ++i) EXPECT_EQ(r.replies[i].second.status, 503) << i;
  // One that would wait now is answered at once; the next in order runs.
  sequencer.Submit(5, r.Job(5), r.Reply(5));
  ASSERT_EQ(r.replies.size(), 4u);
  EXPECT_EQ(r.replies[3].second.status, 503);
  // 2 is next in order, so it still runs after Close.
  sequencer.Submit(2, r.Job(2), r.Reply(2));
  ASSERT_EQ(r.replies.size(), 5u);
  EXPECT_EQ(r.replies[4].second.body, "answer 2");
  EXPECT_EQ(r.ran, (std::vector<std::string>{"1", "2"}));
}

TEST(EventSequencer, ARefusalTakesItsNumberAndTheEventsAfterItRun) {
  EventSequencer sequencer;
  Recorder r;
  sequencer.Submit(2, r.Job(2), r.Reply(2));  // arrived first, waits for 1
  // A job answering with an error status still takes number 1, so the parked 2 runs after it.
  sequencer.Submit(1, [] { return HttpResponse::Text(413, "Bad request"); }, r.Reply(1));
  ASSERT_EQ(r.replies.size(), 2u);
  EXPECT_EQ(r.replies[0].second.status, 413);
  EXPECT_EQ(r.replies[1].second.body, "answer 2");
}

}  // namespace

namespace {

// Mended: an answer of a batch that failed to send left the events after it, already run, to their
// fallback, 410, so those pages said their session had ended.
TEST(EventSequencer, AnAnswerThatCannotBeSentTouchesNoOtherAnswerOfItsBatch) {
  Recorder r;
  EventSequencer sequencer;
  sequencer.Submit(3, r.Job(3), r.Reply(3));
  sequencer.Submit(2, r.Job(2), r.Reply(2));
  // stderr is captured so the test can see that the failed send was logged and did not escape
  // Submit.
  testing::internal::CaptureStderr();
  sequencer.Submit(1, r.Job(1), [](HttpResponse) { throw std::runtime_error("the connection broke"); });
  const std::string log = testing::internal::GetCapturedStderr();
  // 1 runs and releases the parked 2 and 3; only 1's reply throws, so the two recorded replies are
  // the others' own 200 answers.
  EXPECT_EQ(r.ran, (std::vector<std::string>{"1", "2", "3"}));
  ASSERT_EQ(r.replies.size(), 2u);
  for (const auto& [seq, response] : r.replies) {
    EXPECT_EQ(response.status, 200) << seq;
    EXPECT_EQ(response.body, "answer " + std::to_string(seq));
  }
  EXPECT_NE(log.find("the connection broke"), std::string::npos) << log;
}

}  // namespace
