// The session and number of an event as its request target carries them.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/web/page/EventRequest.h"

namespace {

// Each target goes through web::EventNumberOf, which gives a result only when session and seq each
// appear once, the session is not empty and seq is a plain decimal from 1 to the largest uint64;
// other or valueless parameters, and the order, are ignored.
TEST(EventNumberOf, ReadsTheSessionAndNumberOfATarget) {
  struct Case {
    const char* target;
    // Empty means the target must be refused.
    std::optional<std::pair<std::string, std::uint64_t>> expected;
  };
  const Case cases[] = {
      {"/event?session=abc123&seq=7", {{"abc123", 7}}},
      {"/event?seq=7&session=abc123", {{"abc123", 7}}},
      {"/event?x=1&session=abc&y&seq=18446744073709551615", {{"abc", 18446744073709551615u}}},
      {"/event", std::nullopt},
      {"/event?", std::nullopt},
      {"/event?session=abc", std::nullopt},
      {"/event?seq=3", std::nullopt},
      {"/event?session=&seq=3", std::nullopt},
      {"/event?session=abc&seq=0", std::nullopt},
      {"/event?session=abc&seq=-1", std::nullopt},
      {"/event?session=abc&seq=3x", std::nullopt},
      {"/event?session=abc&seq=", std::nullopt},
      {"/event?session=abc&seq=18446744073709551616", std::nullopt},
      {"/event?session=abc&seq=3&seq=4", std::nullopt},
      {"/event?session=abc&session=def&seq=3", std::nullopt},
  };
  for (const Case& c : cases) {
    const auto number = web::EventNumberOf(c.target);
    // ASSERT ends the test at the first case whose presence differs, so past the continue both
    // optionals hold values.
    ASSERT_EQ(number.has_value(), c.expected.has_value()) << c.target;
    if (!number) continue;
    EXPECT_EQ(number->session, c.expected->first) << c.target;
    EXPECT_EQ(number->seq, c.expected->second) << c.target;
  }
}

}  // namespace
