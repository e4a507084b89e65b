/*
 * Checks that only a slash-prefixed "port" argument, in any letter case, whose decimal value is 1
 * to 65535 overrides the port. Also checks that parsing keeps only slash-prefixed name=value
 * arguments, lower-cased.
 */
#include <gtest/gtest.h>

#include "platform/web/server/CommandLine.h"

namespace {

TEST(CommandLine, OnlyASlashPortWithANonZeroDecimalOverridesThePort) {
  struct Case {
    std::vector<std::string> arguments;
    std::optional<std::uint16_t> port;
  };
  const Case cases[] = {
      {{}, std::nullopt},
      {{"/port=9090"}, 9090},
      {{"/PORT=9090"}, 9090},
      {{"/Port=09090"}, 9090},
      {{"/port=0"}, std::nullopt},
      {{"/PORT=0"}, std::nullopt},
      {{"/port=00"}, std::nullopt},
      {{"/port=0x"}, std::nullopt},
      {{"/port=abc"}, std::nullopt},
      {{"/port=90x"}, std::nullopt},
      {{"/port=-5"}, std::nullopt},
      {{"/port="}, std::nullopt},
      {{"/port=70000"}, std::nullopt},
      {{"-port=9090"}, std::nullopt},
      {{"port=9090"}, std::nullopt},
      {{"/port"}, std::nullopt},
      {{"/other=1", "/port=8123"}, 8123},
  };
  for (const auto& c : cases) {
    // Labels a failure with the last argument, the one under test, or "(none)".
    const std::string shown = c.arguments.empty() ? "(none)" : c.arguments.back();
    EXPECT_EQ(web::PortOverride(web::ParseCommandLine(c.arguments)), c.port) << shown;
  }
}

TEST(CommandLine, NamesAndValuesAreLowerCased) {
  const auto parameters = web::ParseCommandLine({"/Name=VALUE=X", "plain", "/novalue"});
  // "plain" has no slash and "/novalue" no '=', so neither counts. The value keeps everything
  // after the first '='.
  ASSERT_EQ(parameters.size(), 1u);
  EXPECT_EQ(parameters.at("name"), "value=x");
}

}  // namespace
