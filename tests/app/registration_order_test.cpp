// The units' registrations run ServerModule, MainModule, Main, whatever order the linker put their
// static initialisers in.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <typeindex>
#include <vector>

#include "app/Main.h"
#include "app/MainModule.h"
#include "app/ServerModule.h"
#include "platform/web/session/Registry.h"
#include "tests/web/ClassRegistryTestPeer.h"

namespace {

using Step = web::RegistrationStep;

// Readable in a failure message.
std::vector<std::string> Names(const std::vector<std::type_index>& classes) {
  // Turns each type_index into its implementation-defined name, keeping the order, so a failed
  // EXPECT_EQ prints two readable lists instead of opaque objects.
  std::vector<std::string> names;
  for (const std::type_index& c : classes) names.emplace_back(c.name());
  return names;
}

TEST(RegistrationOrder, TheApplicationsUnitsRegisterServerModuleThenMainModuleThenMain) {
  // app_lib links Main before MainModule before ServerModule: their initialisers arrive the other
  // way round.
  EXPECT_EQ(Names(web::ClassRegistryTestPeer::AppliedOrder(web::Registry())),
            Names({typeid(TUniServerModule), typeid(TUniMainModule), typeid(TMainForm)}));
  // Besides the order, each of the three class slots must have been filled by the time the
  // registry has been applied.
  const web::RegisteredClasses classes = web::Registered();
  EXPECT_TRUE(classes.serverModule && classes.mainModule && classes.mainForm);
}

// One empty type per step gives three distinct type_indexes without linking the real application
// classes.
template <Step>
struct UnitOf {};

TEST(RegistrationOrder, EveryArrivalOrderIsAppliedInTheSameOrder) {
  // units[i] must be the unit of the step whose value is i, because each callback looks its unit
  // up by casting its step to an index.
  const std::vector<std::type_index> units = {typeid(UnitOf<Step::ServerModule>), typeid(UnitOf<Step::MainModule>),
                                              typeid(UnitOf<Step::AppForm>)};
  // Starting sorted, next_permutation visits all 3! = 6 arrival orders before it returns false and
  // ends the loop.
  std::array<Step, 3> arrival = {Step::ServerModule, Step::MainModule, Step::AppForm};
  do {
    web::ClassRegistry registry;
    std::vector<std::string> stored;
    for (Step step : arrival)
      registry.Queue(step, units[static_cast<size_t>(step)], [&stored, &units, step](web::RegisteredClasses&) {
        stored.emplace_back(units[static_cast<size_t>(step)].name());
      });
    EXPECT_TRUE(stored.empty()) << "queued, not yet applied";
    registry.Apply();
    EXPECT_EQ(stored, Names(units));
    EXPECT_EQ(Names(web::ClassRegistryTestPeer::AppliedOrder(registry)), Names(units));
    // A second Apply must run no callback again, so stored still holds exactly three names.
    registry.Apply();
    EXPECT_EQ(stored.size(), 3u) << "each registration runs once";
  } while (std::next_permutation(arrival.begin(), arrival.end()));
}

}  // namespace
