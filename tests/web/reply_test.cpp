// A reply answers exactly once, whoever holds it and however it goes away.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/web/Limits.h"
#include "platform/web/http/Reply.h"
#include "platform/web/session/EventSequencer.h"

namespace {

using web::HttpResponse;
using web::Reply;

// Collects every response a reply hands to its callback, so each case can check that exactly one
// answer went out and what its status was.
struct Answers {
  std::vector<HttpResponse> got;
  Reply Make() {
    return [this](HttpResponse response) { got.push_back(std::move(response)); };
  }
};

std::optional<std::string> Header(const HttpResponse& response, const std::string& name) {
  for (const auto& [key, value] : response.headers)
    if (key == name) return value;
  return std::nullopt;
}

TEST(Reply, AnswersOnceWhateverHappensToIt) {
  struct Case {
    const char* what;
    void (*use)(Answers&);
    int status;  // the one answer expected
  };
  // A reply dropped unanswered sends 503 by itself, or its fallback (here 410 for a session gone)
  // when one is set.
  const Case cases[] = {
      {"answered, then destroyed", [](Answers& a) { a.Make()(HttpResponse::Text(200, "ok")); }, 200},
      {"answered twice", [](Answers& a) {
         Reply reply = a.Make();
         reply(HttpResponse::Text(200, "first"));
         // This second answer is ignored; the first, 200, is the one sent.
         reply(HttpResponse::Text(500, "second"));
       }, 200},
      {"destroyed unanswered", [](Answers& a) { Reply reply = a.Make(); }, 503},
      {"destroyed unanswered with a fallback", [](Answers& a) {
         Reply reply = a.Make();
         reply.SetFallback(web::SessionGone());
       }, 410},
      {"moved, then the new holder answers", [](Answers& a) {
         Reply first = a.Make();
         Reply second = std::move(first);
         second(HttpResponse::Text(204, ""));
       }, 204},
      {"moved with its fallback, then dropped", [](Answers& a) {
         Reply first = a.Make();
         first.SetFallback(web::SessionGone());
         std::vector<Reply> held;
         // The vector destroys the moved reply at the end of the lambda, and the fallback moves
         // with it, so the answer is 410 rather than 503.
         held.push_back(std::move(first));
       }, 410},
      {"overwritten unanswered by an empty reply", [](Answers& a) {
         Reply reply = a.Make();
         // Assigning over an unanswered reply answers it with 503 before it takes the empty
         // reply's place.
         reply = Reply();
       }, 503},
  };
  for (const Case& c : cases) {
    Answers answers;
    c.use(answers);
    // Each case must produce exactly one answer: a case that answers none or two fails here.
    ASSERT_EQ(answers.got.size(), 1u) << c.what;
    EXPECT_EQ(answers.got[0].status, c.status) << c.what;
  }
}

TEST(Reply, TheStopsAnswerTellsWhenToComeBack) {
  Answers answers;
  { Reply dropped = answers.Make(); }
  ASSERT_EQ(answers.got.size(), 1u);
  // The 503 of an unanswered drop carries Retry-After as the count of limits::kRetryAfter.
  EXPECT_EQ(Header(answers.got[0], "Retry-After"), std::to_string(web::limits::kRetryAfter.count()));
}

TEST(Reply, AnEmptyOrAnsweredReplyOwesNothing) {
  Answers answers;
  Reply reply = answers.Make();
  EXPECT_TRUE(reply);
  Reply taken = std::move(reply);
  // A reply is true only while it still owes an answer, so the one moved from owes nothing.
  EXPECT_FALSE(reply);  // a reply moved from owes nothing
  taken(HttpResponse::Text(200, ""));
  // Once it has answered, the reply owes nothing more.
  EXPECT_FALSE(taken);
  EXPECT_FALSE(Reply());
}

}  // namespace
