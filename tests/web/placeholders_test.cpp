// Serialized JSON cut at its placeholders, as a page joins its shared parts and an answer its runs.
#include <gtest/gtest.h>

#include <boost/json.hpp>

#include <stdexcept>
#include <string>

#include "platform/web/http/SharedJson.h"

namespace {

namespace json = boost::json;
using web::CutAtPlaceholders;

TEST(Placeholders, CutTheJsonIntoItsOwnTextsAndTheNumbersBetween) {
  web::TSharedParts parts;
  const auto part = std::make_shared<const web::TSharedJson>(json::value("shared"));
  // The expected numbers 0, 1, 2 show that each Placeholder call gets its own number, even when
  // all three carry the same part.
  const json::array value{parts.Placeholder(part), "own", json::array{parts.Placeholder(part), parts.Placeholder(part)}};
  const std::string text = json::serialize(value);
  const auto cuts = CutAtPlaceholders(text, parts.Parts().size());
  // Three placeholders leave four own texts; two placeholders side by side leave only the comma
  // between them as an own text.
  ASSERT_EQ(cuts.own.size(), 4u);
  EXPECT_EQ(cuts.own[0], "[");
  EXPECT_EQ(cuts.own[1], ",\"own\",[");
  EXPECT_EQ(cuts.own[2], ",");
  EXPECT_EQ(cuts.own[3], "]]");
  EXPECT_EQ(cuts.placeholders, (std::vector<size_t>{0, 1, 2}));

  // Text with no placeholder comes back whole as a single own text.
  const auto none = CutAtPlaceholders("{\"a\":1}", 0);
  EXPECT_EQ(none.own, std::vector<std::string_view>{"{\"a\":1}"});
  EXPECT_TRUE(none.placeholders.empty());
}

TEST(Placeholders, OneLeftOpenOrNeverHandedOutIsAFault) {
  web::TSharedParts parts;
  const std::string text = json::serialize(json::array{parts.Placeholder(nullptr)});
  // The text holds placeholder 0, but a count of 0 says none was handed out.
  EXPECT_THROW(CutAtPlaceholders(text, 0), std::logic_error);
  // Cutting off the last two characters leaves the placeholder open, even though a count of 1
  // admits it.
  EXPECT_THROW(CutAtPlaceholders(text.substr(0, text.size() - 2), 1), std::logic_error);
}

}  // namespace
