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
    const std::string shown = c.arguments.empty() ? "(none)" : c.arguments.back();
    EXPECT_EQ(web::PortOverride(web::ParseCommandLine(c.arguments)), c.port) << shown;
  }
}

// Port 0 overrides nothing; it asks for a port the system picks (the tests' servers run so).
TEST(CommandLine, OnlyASlashPortOfZeroAsksForAnyPort) {
  struct Case {
    std::vector<std::string> arguments;
    bool any;
  };
  const Case cases[] = {
      {{"/port=0"}, true}, {{"/PORT=0"}, true}, {{}, false},         {{"/port=00"}, false},
      {{"/port="}, false}, {{"port=0"}, false}, {{"/port=9090"}, false}, {{"/port=0x"}, false},
  };
  for (const auto& c : cases) {
    const auto parameters = web::ParseCommandLine(c.arguments);
    EXPECT_EQ(web::AsksForAnyPort(parameters), c.any) << (c.arguments.empty() ? "(none)" : c.arguments.back());
    if (c.any) {
      EXPECT_EQ(web::PortOverride(parameters), std::nullopt);
    }
  }
}

TEST(CommandLine, NamesAndValuesAreLowerCased) {
  const auto parameters = web::ParseCommandLine({"/Name=VALUE=X", "plain", "/novalue"});
  ASSERT_EQ(parameters.size(), 1u);
  EXPECT_EQ(parameters.at("name"), "value=x");
}

}  // namespace
